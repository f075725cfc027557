#include "platform/services/DesktopBrowser.h"

#include "platform/services/web/PageBrowser.h"

// The browser build starts no programs: the "desktop's opener" of a profile is
// the page's new tab (under node, which has no page, a link is refused).
namespace gloam {

DesktopBrowser::DesktopBrowser(std::string opener) : opener_(std::move(opener)) {}

DesktopBrowser::~DesktopBrowser() = default;

BrowserOutcome DesktopBrowser::OpenURL(std::string_view address) { return PageBrowser{}.OpenURL(address); }

std::vector<DesktopBrowser::Finished> DesktopBrowser::WaitForOpeners() { return {}; }

void DesktopBrowser::ReapFinished() {}

}  // namespace gloam
