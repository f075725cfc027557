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
  /// The DES key, 8 bytes.
  std::array<std::uint8_t, 8> key{0x47, 0x4c, 0x4f, 0x41, 0x4d, 0x4b, 0x45, 0x59};
  /// The DES initialisation vector, 8 bytes.
  std::array<std::uint8_t, 8> iv{0x12, 0x34, 0x56, 0x78, 0x90, 0xab, 0xcd, 0xef};
};

/// `[time]`: where the network time comes from; ports are TCP/UDP ports, the timeout in
/// milliseconds.
struct TimeSettings {
  /// NTP servers, the first one asked (`ntp_servers`).
  std::vector<std::string> ntpServers{"time.google.com", "time.windows.com", "pool.ntp.org"};
  /// UDP port of the NTP servers.
  int ntpPort = 123;
  /// The host of the time page (a page holding the time as a microsecond count).
  std::string httpHost = "nist.time.gov";
  /// TCP port of httpHost.
  int httpPort = 80;
  /// The daytime service (one text line with the time), and its TCP port.
  std::string daytimeHost = "time.nist.gov";
  /// TCP port of daytimeHost.
  int daytimePort = 13;
  int httpTimeoutMs = 5000;  ///< the whole HTTP exchange
};

/// `[share]`: where the share and info links point; each holds a scheme and a host.
struct ShareSettings {
  /// The store's site; the game's store page is this with its path appended.
  std::string storePageBase = "https://play.google.com";
  /// The pages the share buttons open.
  std::string facebook = "https://www.facebook.com";
  /// As facebook.
  std::string googlePlus = "https://plus.google.com";
  /// As facebook.
  std::string twitter = "https://twitter.com";
  /// The maker's site (the site link; the privacy policy is a page under it).
  std::string makerSite = "https://tallowmere.com";
};

/// `[ads]`: the ad network's units the two placements show.
struct AdsSettings {
  /// The unit of the full-screen (interstitial) placement.
  std::string interstitialUnitId = "sandbox-interstitial";
  /// The unit of the rewarded ad.
  std::string rewardedUnitId = "sandbox-rewarded";
};

/// `[profile]`: how a profile is shared: one engine at a time holds it, and another one
/// waits this long (milliseconds) for it before refusing.
struct ProfileSettings {
  int lockWaitMs = 10000;  ///< `lock_wait_ms`
};

/// Every setting of a run (Engine::settings(), Application::settings()).
struct Settings {
  /// `[secure_prefs]`
  SecurePrefsSettings securePrefs;
  /// `[time]`
  TimeSettings time;
  /// `[share]`
  ShareSettings share;
  /// `[ads]`
  AdsSettings ads;
  /// `[profile]`
  ProfileSettings profile;
};

/// A settings file that does not load. The message names the file and the
/// setting and says what is wrong.
class SettingsError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace gloam
