#include "platform/services/web/PageBrowser.h"

#include <string>

#include <emscripten.h>

namespace {

// 1 when the browser took the link; a blocked pop-up gives no window.
EM_JS(int, gloam_open_tab, (const char* address), {
  if (typeof window === 'undefined') return -1;
  var opened = window.open(UTF8ToString(address), '_blank', 'noopener,noreferrer');
  // With noopener the browser returns null even when it opened the tab.
  return opened === null || opened ? 1 : 0;
});

}  // namespace

namespace gloam {

BrowserOutcome PageBrowser::OpenURL(std::string_view address) {
  if (!IsWebAddress(address)) return {false, "'" + std::string(address) + "' is not a web address (http or https)"};
  const int opened = gloam_open_tab(std::string(address).c_str());
  if (opened < 0) return {false, "there is no page here to open a tab from"};
  if (opened == 0) return {false, "the browser blocked the new tab; allow pop-ups for this page"};
  return {true, {}};
}

}  // namespace gloam
