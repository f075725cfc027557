#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace gloam {

// Build settings: values the game needs that are neither tuning (scene data)
// nor player choices (preference store). Built-in defaults hold every value;
// `settings.toml` in the profile dir overrides them.

/// `[secure_prefs]`: what the secure preferences hash and encrypt with (salt, key and iv;
/// key and iv as 16 hex digits in the file).
struct SecurePrefsSettings {
  std::string salt = "Gl0@mR3s";                      ///< 8 characters
  std::array<std::uint8_t, 8> key{0x47, 0x4c, 0x4f, 0x41, 0x4d, 0x4b, 0x45, 0x59};
  std::array<std::uint8_t, 8> iv{0x12, 0x34, 0x56, 0x78, 0x90, 0xab, 0xcd, 0xef};
};

/// `[time]`: where the network time comes from; ports are TCP/UDP ports, the timeout in
/// milliseconds.
struct TimeSettings {
  std::vector<std::string> ntpServers{"time.google.com", "time.windows.com", "pool.ntp.org"};
  int ntpPort = 123;
  std::string httpHost = "nist.time.gov";
  int httpPort = 80;
  std::string daytimeHost = "time.nist.gov";
  int daytimePort = 13;
  int httpTimeoutMs = 5000;  ///< the whole HTTP exchange
};

/// `[share]`: where the share and info links point; each holds a scheme and a host.
struct ShareSettings {
  std::string storePageBase = "https://play.google.com";
  std::string facebook = "https://www.facebook.com";
  std::string googlePlus = "https://plus.google.com";
  std::string twitter = "https://twitter.com";
  std::string makerSite = "https://tallowmere.com";
};

/// `[ads]`: the ad network's units the two placements show.
struct AdsSettings {
  std::string interstitialUnitId = "sandbox-interstitial";
  std::string rewardedUnitId = "sandbox-rewarded";
};

/// `[profile]`: how a profile is shared: one engine at a time holds it, and another one
/// waits this long (milliseconds) for it before refusing.
struct ProfileSettings {
  int lockWaitMs = 10000;  ///< `lock_wait_ms`
};

/// Every setting of a run (Engine::settings(), Application::settings()).
struct Settings {
  SecurePrefsSettings securePrefs;
  TimeSettings time;
  ShareSettings share;
  AdsSettings ads;
  ProfileSettings profile;
};

/// A settings file that does not load. The message names the file and the
/// setting and says what is wrong.
class SettingsError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace gloam
