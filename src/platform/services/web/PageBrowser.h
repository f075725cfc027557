#pragma once

#include <gloamrest/services/Browser.h>

namespace gloam {

// The page's link opener: a new tab, without a way back into the game's page.
class PageBrowser final : public Browser {
public:
  BrowserOutcome OpenURL(std::string_view address) override;
};

}  // namespace gloam
