// A study table: any bytes as what `study merge` reads (a match, lives or
// minutes CSV, told by its header). A file that does not read must say so
// with a CommandError (exit 2). What reads is summarised as the merge
// summarises it (text and JSON), and written as a table that reads back and
// writes the same bytes again.
#include <string>

#include "FuzzSupport.h"
#include "app/Command.h"
#include "app/Study.h"

namespace {

using namespace gloamrest::app;

// The table as the study writes it: its header and a line a row.
std::string Written(const StudyCsv& csv, const StudyTally& minutes) {
  if (!csv.minutes.empty()) return MinutesCsv(minutes);
  std::string text = std::string(csv.lives.empty() ? kMatchCsvHeader : kLivesCsvHeader) + "\n";
  for (const StudyRow& r : csv.rows) text += CsvLine(r);
  for (const LifeRow& l : csv.lives) text += CsvLine(l);
  return text;
}

StudyTally Tally(const StudyCsv& csv) {
  StudyTally tally;
  for (const StudyRow& r : csv.rows) tally.Cell(r.cell).Add(r);
  for (const LifeRow& l : csv.lives) tally.Cell(l.cell).Add(l);
  for (const auto& [key, minute] : csv.minutes) tally.Cell(key).Add(minute.first, minute.second);
  return tally;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StudyCsv csv;
  try {
    csv = ReadStudyCsv(std::string(gloamfuzz::Text(data, size)), "fuzz.csv");
  } catch (const CommandError& e) {
    GLOAMFUZZ_CHECK(e.exitCode == 2);
    return 0;
  }
  const StudyTally tally = Tally(csv);
  (void)StudyTable(tally);
  (void)StudyJson(tally).dump();

  const std::string once = Written(csv, tally);
  StudyCsv again;
  try {
    again = ReadStudyCsv(once, "written.csv");
  } catch (const CommandError&) {
    GLOAMFUZZ_CHECK(!"a table the study wrote does not read back");
  }
  GLOAMFUZZ_CHECK(Written(again, Tally(again)) == once);
  return 0;
}
