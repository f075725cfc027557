/*
 * Builds share and site links from the [share] settings and opens them. Start reads the best score
 * once for the share texts; each button method then has its link built and passes it to OpenTo
 * along with the setting it starts from. OpenTo compares the two and opens the link only if both
 * name the same server.
 */
#include <gloamrest/menus/SocialPanel.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/services/WebAddress.h>

namespace GUIScripts {
namespace {

const gloam::ShareSettings& Links() { return gloam::Application::settings().share; }

// "I am playing gloamrest! My best score: "
constexpr const char* kPlayingText = "Я играю в gloamrest! Мой лучший счет: ";

std::string Encoded(std::string_view text) { return gloam::PercentEncode(text); }

// A link opens only where its setting points: the same scheme, host and port, and no user name
// before the host ("https://twitter.com@evil.example" goes to evil.example). Settings given in
// code never passed the settings file's checks.
void OpenTo(const std::string& setting, const std::string& link) {
  // An address that fails to parse leaves its optional empty, and the link is then refused with a
  // logged error.
  const std::optional<gloam::WebAddress> base = gloam::ParseWebAddress(setting);
  const std::optional<gloam::WebAddress> target = gloam::ParseWebAddress(link);
  const bool sameServer = base && target && !base->hasUserinfo && !target->hasUserinfo &&
                          base->scheme == target->scheme && base->host == target->host && base->port == target->port;
  if (!sameServer) {
    gloam::Log::Error("link not opened: " + link + " does not go to the host of its [share] setting \"" + setting +
                      "\"; give the setting as scheme and host only, e.g. \"https://twitter.com\"");
    return;
  }
  gloam::Application::OpenURL(link);
}

}  // namespace

void SocialPanel::Start() { bestscore = gloam::Prefs::GetInt(keys::Score); }

std::string SocialPanel::StorePage() {
  // The path brings its own leading slash, so the setting should come without one at its end.
  return Links().storePageBase + "/store/apps/details?id=" + Encoded("com.tallowmere.gloamrest");
}

// Each value in a query is percent-encoded (RFC 3986's unreserved set stays as it is).
std::string SocialPanel::VKLink() const {
  // StorePage already has its question mark, so further values join with an ampersand. The texts
  // need encoding for their spaces, Cyrillic letters and punctuation: a space becomes %20.
  return StorePage() + "&title=" + Encoded("Присоединяйся!") + "&description=" +
         Encoded(kPlayingText + std::to_string(bestscore));
}

std::string SocialPanel::FacebookLink() const {
  // The store address is one value inside another query, so its own ?id= is sent as %3Fid%3D and
  // cannot be taken for part of the outer query.
  return Links().facebook + "/sharer/sharer.php?u=" + Encoded(StorePage());
}

std::string SocialPanel::GooglePlusLink() const { return Links().googlePlus + "/share?url=" + Encoded(StorePage()); }

std::string SocialPanel::TwitterLink() const {
  // The commas between the hashtags are encoded too, as %2C.
  return Links().twitter + "/share?text=" + Encoded(kPlayingText + std::to_string(bestscore)) +
         "&url=" + Encoded(StorePage()) + "&hashtags=" + Encoded("gloamrest,tallowmere,mobileGame");
}

// The link is the setting itself, so OpenTo can refuse it only for failing to parse or for holding
// a user name.
std::string SocialPanel::SiteLink() const { return Links().makerSite; }

std::string SocialPanel::PrivacyPolicyLink() const { return Links().makerSite + "/privacy-policy/gloamrest"; }

void SocialPanel::VKShare() { OpenTo(Links().storePageBase, VKLink()); }
void SocialPanel::FacebookShare() { OpenTo(Links().facebook, FacebookLink()); }
void SocialPanel::GooglePlusShare() { OpenTo(Links().googlePlus, GooglePlusLink()); }
void SocialPanel::TwitterShare() { OpenTo(Links().twitter, TwitterLink()); }
void SocialPanel::OpenSite() { OpenTo(Links().makerSite, SiteLink()); }
void SocialPanel::OpenPrivacyPolicy() { OpenTo(Links().makerSite, PrivacyPolicyLink()); }

void SocialPanel::Reflect(gloam::TypeBuilder<SocialPanel>& t) {
  t.Method("VKShare", &SocialPanel::VKShare)
      .Method("FacebookShare", &SocialPanel::FacebookShare)
      .Method("GooglePlusShare", &SocialPanel::GooglePlusShare)
      .Method("TwitterShare", &SocialPanel::TwitterShare)
      .Method("OpenSite", &SocialPanel::OpenSite)
      .Method("OpenPrivacyPolicy", &SocialPanel::OpenPrivacyPolicy);
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::SocialPanel, "GUIScripts::SocialPanel");
