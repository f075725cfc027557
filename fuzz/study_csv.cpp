// A study CSV: any bytes as what `study merge` reads. A file that does not
// read must say so with a CommandError. What reads is summarised as the merge
// summarises it (text and JSON), and written as a CSV that reads back and
// writes the same bytes again.
#include <sstream>

#include "FuzzSupport.h"
#include "app/Command.h"
#include "app/Study.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gloamrest::app;
  std::vector<StudyRow> rows;
  try {
    std::istringstream in{std::string(gloamfuzz::Text(data, size))};
    rows = ReadCsv(in, "fuzz.csv");
  } catch (const CommandError& e) {
    GLOAMFUZZ_CHECK(e.exitCode == 2);
    return 0;
  }
  SortRows(rows);
  const std::vector<StudyCell> cells = Cells(rows);
  (void)StudyTable(cells);
  (void)StudyJson(cells).dump();

  std::ostringstream once;
  WriteCsv(once, rows);
  std::vector<StudyRow> again;
  try {
    std::istringstream in{once.str()};
    again = ReadCsv(in, "written.csv");
  } catch (const CommandError&) {
    GLOAMFUZZ_CHECK(!"a CSV the study wrote does not read back");
  }
  std::ostringstream twice;
  WriteCsv(twice, again);
  GLOAMFUZZ_CHECK(once.str() == twice.str());
  return 0;
}
