#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace gloam {
class OutputFile;
}

namespace gloamrest::app {

// A file a study writes, through the program's one atomic writer: made
// beside its target and renamed over it once complete, so that a kill at any
// instant leaves the old file or the new one, never a part. Dropped without
// Commit, it leaves the target alone. Throws CommandError (exit 2) naming the
// file when it cannot.
class StudyOutput {
public:
  explicit StudyOutput(std::string file);
  ~StudyOutput();
  StudyOutput(const StudyOutput&) = delete;
  StudyOutput& operator=(const StudyOutput&) = delete;

  void Write(std::string_view text);
  void Commit();

  // Throws CommandError (exit 2) unless a file can be made at `file` and it is
  // none of the profile's own files: checked before the matches, so a bad
  // path fails at once, not after the study.
  static void CheckWritable(const std::string& file, const std::string& option, const std::string& profileDir);

private:
  std::unique_ptr<gloam::OutputFile> out_;
};

// One whole file, written as above.
void WriteStudyFile(const std::string& file, std::string_view text);

}  // namespace gloamrest::app
