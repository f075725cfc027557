#include <iostream>

#include "DesktopApp.h"
#include "DesktopOptions.h"

int main(int argc, char** argv) {
  using namespace gloamrest::desktop;
  DesktopOptions options;
  if (auto exit = ParseDesktopOptions(argc, argv, options)) return *exit;
  // Checked before anything is opened, so that nothing is written without a window.
  if (!DesktopApp::HasDisplay()) {
    std::cerr << kNoDisplay << "\n";
    return kNoDisplayExit;
  }
  try {
    DesktopApp app(std::move(options));
    return app.Run();
  } catch (const std::exception& e) {
    std::cerr << "gloamrest-desktop: " << e.what() << "\n";
    return 1;
  }
}
