#pragma once

#include <cstdint>
#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace GUIScripts {

/// The menu's share buttons and the maker's pages (on "Canvas/Social"), opened through the browser
/// service with the best score (read at its first step) in the share texts. The endpoints, the
/// store page base and the maker's site are build settings ([share]). Each value in a link's query
/// is percent-encoded; a link whose host is not its setting's, or that names a user before the
/// host, is not opened (the log says why).
class SocialPanel : public gloam::Component {
private:
  std::int32_t bestscore = 0;

public:
  /// Opens the VK share of the store page.
  void VKShare();
  /// Opens the Facebook share of the store page.
  void FacebookShare();
  /// Opens the Google+ share of the store page.
  void GooglePlusShare();
  /// Opens a Twitter post with the best score and the store page.
  void TwitterShare();
  /// Opens the maker's site.
  void OpenSite();
  /// Opens the game's privacy policy on the maker's site.
  void OpenPrivacyPolicy();

  /// Scene data: the six bindable calls.
  static void Reflect(gloam::TypeBuilder<SocialPanel>& t);

protected:
  void Start() override;

private:
  static std::string StorePage();
  std::string VKLink() const;
  std::string FacebookLink() const;
  std::string GooglePlusLink() const;
  std::string TwitterLink() const;
  std::string SiteLink() const;
  std::string PrivacyPolicyLink() const;
};

}  // namespace GUIScripts
