#include <gloamrest/roulettes/NtpCooldown.h>

#include <fmt/format.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/roulettes/NetworkTimeFetch.h>
#include <gloamrest/roulettes/StoredDateTime.h>

bool NtpCooldown::IsCanContinue() {
  // An unreadable secure entry falls back to the key's default like an absent one:
  // the minimum, so a tampered entry cannot block the check for good. A text
  // that is not a date-time stops the check, naming the key.
  savedTime = ReadStoredDateTime(storage_.key, storage_.secure).value_or(DateTime::MinValue());
  // An end past the reference plus one cooldown cannot be ours to wait for.
  auto bounded = [&] {
    const DateTime latest = serverTime.AddHours(storage_.hours);
    if (savedTime <= latest) return false;
    savedTime = latest;
    return true;
  };
  try {
    serverTime = GetNetworkTime();
  } catch (...) {
    bounded();  // against the previous reference, which is no new time to store
    throw;
  }
  if (bounded()) Store(savedTime);
  return savedTime < serverTime;
}

std::optional<std::string> NtpCooldown::TimeLeft() {
  // Tested before the advance, so the frame in which the end passes still shows 0:0:0.
  if (!(savedTime > serverTime)) return std::nullopt;
  serverTime = serverTime.AddSeconds(gloam::Time::deltaTime());
  const TimeSpan left = savedTime - serverTime;
  return fmt::format("{}:{}:{}", left.TotalHours(), left.Minutes(), left.Seconds());
}

void NtpCooldown::Save() {
  savedTime = serverTime.AddHours(storage_.hours);
  Store(savedTime);
}

void NtpCooldown::Store(const DateTime& end) {
  const std::string text = end.ToStorageText();
  if (storage_.secure)
    SecurePrefs::SetString(storage_.key, text);
  else
    gloam::Prefs::SetString(storage_.key, text);
}

DateTime NtpCooldown::GetNetworkTime() { return NetworkTimeFetch::Ntp(); }

DateTime NtpCooldown::GetNistTime() { return NetworkTimeFetch::TimePage(); }

DateTime NtpCooldown::GetNistTime1() { return NetworkTimeFetch::Daytime(); }

const std::vector<std::string>& NtpCooldown::NtpServers() { return gloam::Application::settings().time.ntpServers; }
