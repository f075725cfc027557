/*
 * Turns a text of timed mouse events into a list sorted by frame, or throws a DesktopError that
 * tells the user what to change. Load reads the file and hands its text to Parse, which checks it
 * line by line and stops at the first bad one. ForDue then walks the sorted events with an index
 * that only moves forward, so a script plays through once.
 */
#include "InputScript.h"

#include <algorithm>
#include <sstream>

#include <gloamrest/engine/device/InputFile.h>

#include "DesktopOptions.h"

namespace gloamrest::desktop {

InputScript InputScript::Load(const std::string& path) {
  // The program's one reader of outside files: a FIFO, a device or a folder is refused before a
  // byte is read, and a file past the size cap is not read whole.
  gloam::InputFile read = gloam::ReadInputFile(path);
  switch (read.status) {
    case gloam::InputFile::Status::Read: return Parse(read.text, path);
    case gloam::InputFile::Status::Missing:
      throw DesktopError("--script " + path + " " + read.problem + "; check the path");
    case gloam::InputFile::Status::NotRegular:
    case gloam::InputFile::Status::TooLarge:
      throw DesktopError("--script " + path + " " + read.problem +
                         "; give a script file of timed mouse events (see the README)");
    case gloam::InputFile::Status::Unreadable: break;
  }
  // Reached only by the break for Unreadable; the other statuses have returned or thrown inside
  // the switch.
  throw DesktopError("--script " + path + " " + read.problem + "; check that it is readable");
}

InputScript InputScript::Parse(const std::string& text, const std::string& fileName) {
  InputScript script;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines are counted too, so the number in an error matches the line in the
    // file.
    ++number;
    // Skipping \r here lets an empty line with a Windows line ending count as blank.
    const auto start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line);
    long frame = 0;
    std::string kind;
    int x = 0;
    int y = 0;
    std::string extra;
    auto fail = [&](const std::string& what) {
      return DesktopError(fileName + ":" + std::to_string(number) + ": " + what +
                          "; each line is `FRAME press|move|release X Y` (frames from 1, window pixels)");
    };
    // A fifth word is an error as well: `10 press 400 360 5` is refused, not cut short.
    if (!(words >> frame >> kind >> x >> y) || (words >> extra)) throw fail("cannot read '" + line + "'");
    if (frame < 1) throw fail("the frame must be 1 or more");
    if (x < 0 || y < 0) throw fail("x and y must not be negative");
    Event::Kind k;
    if (kind == "press")
      k = Event::Kind::Press;
    else if (kind == "move")
      k = Event::Kind::Move;
    else if (kind == "release")
      k = Event::Kind::Release;
    else
      throw fail("unknown event '" + kind + "'");
    script.events_.push_back({k, frame, x, y});
  }
  // ForDue stops at the first event later than the asked frame, so the list must be in frame
  // order. The sort is stable because a press and a release on the same frame must keep their file
  // order.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return script;
}

}  // namespace gloamrest::desktop
