#include "app/Command.h"
#include "app/Picture.h"
#include "app/StudyPlot.h"
#include "app/TimelinePlot.h"

// The browser build has no cairo: asking it for a picture is refused before
// any match runs, with where to draw one instead.
namespace gloamrest::app {

namespace {

[[noreturn]] void NoPictures(const std::string& file) {
  throw CommandError("cannot draw '" + file + "': pictures (--timeline, --plot) are drawn by the native gloamrest; "
                     "run the same command there",
                     kExitBadInput);
}

}  // namespace

void Picture::CheckFile(const std::string& file) { NoPictures(file); }

void CheckPlotFile(const std::string& file) { NoPictures(file); }

std::vector<std::string> DrawTimeline(const MatchResult&, const std::string& file) { NoPictures(file); }

std::vector<std::string> DrawStudy(const StudyTally&, const std::string& file) { NoPictures(file); }

}  // namespace gloamrest::app
