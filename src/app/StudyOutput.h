#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace gloamrest::app {

// A file a study writes: made beside its target under a temporary name and
// renamed over it once complete, so that a kill at any instant leaves the old
// file or the new one, never a part. Dropped without Commit, it leaves the
// target alone. Throws CommandError (exit 2) naming the file when it cannot.
class StudyOutput {
public:
  explicit StudyOutput(std::string file);
  ~StudyOutput();
  StudyOutput(const StudyOutput&) = delete;
  StudyOutput& operator=(const StudyOutput&) = delete;

  void Write(std::string_view text);
  void Commit();

  // Throws CommandError (exit 2) unless a file can be made at `file`: checked
  // before the matches, so a bad path fails at once, not after the study.
  static void CheckWritable(const std::string& file, const std::string& option);

private:
  std::string file_;
  std::string temp_;
  std::FILE* out_ = nullptr;
};

// One whole file, written as above.
void WriteStudyFile(const std::string& file, std::string_view text);

}  // namespace gloamrest::app
