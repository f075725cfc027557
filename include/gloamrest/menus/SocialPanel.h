#pragma once

#include <cstdint>
#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace GUIScripts {

// The menu's share buttons and the maker's pages, opened in the system's
// browser with the best score in the share texts. The endpoints, the store
// page base and the maker's site are build settings ([share]).
class SocialPanel : public gloam::Component {
private:
  std::int32_t bestscore = 0;

public:
  void VKShare();
  void FacebookShare();
  void GooglePlusShare();
  void TwitterShare();
  void OpenSite();
  void OpenPrivacyPolicy();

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
