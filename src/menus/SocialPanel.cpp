#include <gloamrest/menus/SocialPanel.h>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace GUIScripts {
namespace {

const gloam::ShareSettings& Links() { return gloam::Application::settings().share; }

// "I am playing gloamrest! My best score: "
constexpr const char* kPlayingText = "Я играю в gloamrest! Мой лучший счет: ";

}  // namespace

void SocialPanel::Start() { bestscore = gloam::Prefs::GetInt(keys::Score); }

std::string SocialPanel::StorePage() { return Links().storePageBase + "/store/apps/details?id=com.tallowmere.gloamrest"; }

// The texts go out as they are: nothing is percent-encoded.
std::string SocialPanel::VKLink() const {
  return StorePage() + "&title=Присоединяйся!&description=" + kPlayingText + std::to_string(bestscore);
}

std::string SocialPanel::FacebookLink() const { return Links().facebook + "/sharer/sharer.php?u=" + StorePage(); }

std::string SocialPanel::GooglePlusLink() const { return Links().googlePlus + "/share?url=" + StorePage(); }

std::string SocialPanel::TwitterLink() const {
  return Links().twitter + "/share?text=" + kPlayingText + std::to_string(bestscore) + "&url=" + StorePage() +
         "&hashtags=gloamrest,tallowmere,mobileGame";
}

std::string SocialPanel::SiteLink() const { return Links().makerSite; }

std::string SocialPanel::PrivacyPolicyLink() const { return Links().makerSite + "/privacy-policy/gloamrest"; }

void SocialPanel::VKShare() { gloam::Application::OpenURL(VKLink()); }
void SocialPanel::FacebookShare() { gloam::Application::OpenURL(FacebookLink()); }
void SocialPanel::GooglePlusShare() { gloam::Application::OpenURL(GooglePlusLink()); }
void SocialPanel::TwitterShare() { gloam::Application::OpenURL(TwitterLink()); }
void SocialPanel::OpenSite() { gloam::Application::OpenURL(SiteLink()); }
void SocialPanel::OpenPrivacyPolicy() { gloam::Application::OpenURL(PrivacyPolicyLink()); }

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
