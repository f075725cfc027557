/*
 * Tests reading settings from a TOML file, writing them back one at a time and describing them as
 * text. Nearly all tests write a small file in a temporary directory, load it and compare the
 * Settings or the text of the SettingsError. Reading starts from base values and replaces only
 * what the file names, while anything unknown, mistyped or out of range is an error that gives the
 * file, the place and the setting. Writing goes through the same checks, so a refused value leaves
 * the file byte for byte as it was.
 */
#include "platform/services/SettingsFile.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "TempDir.h"

namespace gloam {
namespace {

using gloam::testing::MessageOf;

using ::testing::HasSubstr;
namespace fs = std::filesystem;


class SettingsFileTest : public ::testing::Test {
protected:
  // Replaces the whole file before reading, so a test may call it several times without traces of
  // the earlier text.
  Settings Load(const std::string& text) {
    testing::WriteFile(file, text);
    return LoadSettingsFile(file);
  }

  // Must stay above file, whose initialiser uses it; members are initialised in the order they are
  // declared.
  testing::TempDir dir;
  fs::path file = dir / "settings.toml";
};

TEST_F(SettingsFileTest, EverySettingOverridesTheBuiltInValue) {
  // The empty sections at the end are there on purpose: a known section without settings is
  // accepted.
  const Settings s = Load(R"(
[secure_prefs]
salt = "abcdefgh"
key = "0011223344556677"
iv = "8899AABBCCDDEEFF"

[time]
ntp_servers = ["127.0.0.1", "localhost"]
ntp_port = 1123
http_host = "127.0.0.1"
http_port = 8080
daytime_host = "::1"
daytime_port = 1313
http_timeout_ms = 250

[ads]
interstitial_unit_id = "ca-app-pub-1/2"
rewarded_unit_id = "ca-app-pub-1/3"

[share]
[store]
)");
  EXPECT_EQ(s.securePrefs.salt, "abcdefgh");
  // Each pair of hex digits makes one byte, so "0011..." starts with 0x00, 0x11.
  EXPECT_EQ(s.securePrefs.key, (std::array<std::uint8_t, 8>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                                                            0x66, 0x77}));
  // The file has these digits in upper case, which is read the same way.
  EXPECT_EQ(s.securePrefs.iv, (std::array<std::uint8_t, 8>{0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd,
                                                           0xee, 0xff}));
  EXPECT_EQ(s.time.ntpServers, (std::vector<std::string>{"127.0.0.1", "localhost"}));
  EXPECT_EQ(s.time.ntpPort, 1123);
  EXPECT_EQ(s.time.httpHost, "127.0.0.1");
  EXPECT_EQ(s.time.httpPort, 8080);
  // An IPv6 address passes as a host, colons included.
  EXPECT_EQ(s.time.daytimeHost, "::1");
  EXPECT_EQ(s.time.daytimePort, 1313);
  EXPECT_EQ(s.time.httpTimeoutMs, 250);
  EXPECT_EQ(s.ads.interstitialUnitId, "ca-app-pub-1/2");
  EXPECT_EQ(s.ads.rewardedUnitId, "ca-app-pub-1/3");
}

TEST_F(SettingsFileTest, UnnamedSettingsKeepTheBaseValues) {
  Settings base;
  base.time.httpHost = "from-base";
  base.securePrefs.salt = "basesalt";
  testing::WriteFile(file, "[time]\nntp_port = 9\n");
  // Three layers meet here: the port comes from the file, the host and salt from base, and the
  // servers from the built-in values that base never changed.
  const Settings s = LoadSettingsFile(file, base);
  EXPECT_EQ(s.time.ntpPort, 9);
  EXPECT_EQ(s.time.httpHost, "from-base");
  EXPECT_EQ(s.securePrefs.salt, "basesalt");
  EXPECT_EQ(s.time.ntpServers, Settings{}.time.ntpServers);

  // A file with nothing but a comment is valid and gives the built-in settings.
  const Settings empty = Load("# nothing set\n");
  EXPECT_EQ(empty.time.httpPort, Settings{}.time.httpPort);
  EXPECT_EQ(empty.securePrefs.key, Settings{}.securePrefs.key);
}

TEST_F(SettingsFileTest, SaltCountsCharactersNotBytes) {
  // The first two bytes are one character in UTF-8, so this salt has 8 characters in 9 bytes. The
  // literal is split because the b that follows is a hex digit and would be read as part of the
  // escape.
  EXPECT_EQ(Load("[secure_prefs]\nsalt = \"\xC3\xA9" "bcdefgh\"\n").securePrefs.salt,
            "\xC3\xA9" "bcdefgh");
}

TEST_F(SettingsFileTest, BadFilesNameTheFileThePlaceAndTheSetting) {
  struct Case {
    const char* text;
    // Both parts must appear in the message: usually the setting's name and then the rule it
    // broke.
    const char* mustContain[2];
  };
  const std::vector<Case> cases{
      {"[secure_prefs]\nkey = \"0011\"\n", {"secure_prefs.key", "must be 16 hex digits"}},
      {"[secure_prefs]\nkey = \"00112233445566zz\"\n", {"secure_prefs.key", "16 hex digits"}},
      {"[secure_prefs]\nkey = 1234567890123456\n", {"secure_prefs.key", "text in double quotes"}},
      {"[secure_prefs]\niv = \"001122334455667788\"\n", {"secure_prefs.iv", "16 hex digits"}},
      {"[secure_prefs]\nsalt = \"short\"\n", {"secure_prefs.salt", "must be 8 characters (it has 5)"}},
      {"[secure_prefs]\nsalt = \"nine chars\"\n", {"secure_prefs.salt", "8 characters"}},
      {"[secure_prefs]\nsalt = 12345678\n", {"secure_prefs.salt", "text"}},
      {"[time]\nntp_port = 0\n", {"time.ntp_port", "from 1 to 65535"}},
      {"[time]\nhttp_port = 65536\n", {"time.http_port", "from 1 to 65535"}},
      {"[time]\ndaytime_port = \"13\"\n", {"time.daytime_port", "whole number"}},
      {"[time]\nntp_port = 12.5\n", {"time.ntp_port", "whole number"}},
      {"[time]\nhttp_timeout_ms = 0\n", {"time.http_timeout_ms", "from 1 to 600000"}},
      {"[time]\nhttp_timeout_ms = 600001\n", {"time.http_timeout_ms", "from 1 to 600000"}},
      {"[time]\nntp_servers = []\n", {"time.ntp_servers", "at least one host"}},
      {"[time]\nntp_servers = \"pool.ntp.org\"\n", {"time.ntp_servers", "list"}},
      {"[time]\nntp_servers = [\"a\", 5]\n", {"time.ntp_servers", "entry 2"}},
      {"[time]\nntp_servers = [\"a\", \"b c\"]\n", {"time.ntp_servers", "entry 2"}},
      {"[time]\nhttp_host = \"\"\n", {"time.http_host", "host name"}},
      {"[time]\ndaytime_host = 13\n", {"time.daytime_host", "text"}},
      {"[time]\nntp_prot = 123\n", {"unknown setting `time.ntp_prot`", "ntp_port"}},
      {"[time.extra]\nx = 1\n", {"unknown setting `time.extra`", "the settings of [time]"}},
      {"[ads]\nunit = \"x\"\n", {"unknown setting `ads.unit`", "the settings of [ads] are interstitial_unit_id"}},
      {"[ads]\nrewarded_unit_id = \"\"\n", {"ads.rewarded_unit_id", "ad unit identifier"}},
      {"[ads]\ninterstitial_unit_id = \"a b\"\n", {"ads.interstitial_unit_id", "without spaces"}},
      {"[ads]\ninterstitial_unit_id = 7\n", {"ads.interstitial_unit_id", "text"}},
      {"[timing]\n", {"unknown section [timing]", "[secure_prefs], [time], [ads], [share], [store]"}},
      {"salt = \"abcdefgh\"\n", {"unknown setting `salt` outside any section", "[secure_prefs]"}},
      {"time = 5\n", {"`time` must be a section", "[time]"}},
      {"[time]\nntp_port = 1\nntp_port = 2\n", {"not valid TOML", ":3:"}},
      {"[time\nntp_port = 1\n", {"not valid TOML", ":1:"}},
      {"[time]\nhttp_host = \"unterminated\n", {"not valid TOML", ":2:"}},
      {"[time]\nhttp_host = \"\xFF\"\n", {"not valid TOML", ":2:"}},
  };
  for (const Case& c : cases) {
    // Names the text of the failing case, since all cases share the checks below.
    SCOPED_TRACE(c.text);
    testing::WriteFile(file, c.text);
    const std::string message = MessageOf<SettingsError>([&] { LoadSettingsFile(file); });
    // The colon after the path begins the place, or the reason when there is no place to give.
    EXPECT_THAT(message, HasSubstr(file.string() + ":"));
    for (const char* part : c.mustContain) EXPECT_THAT(message, HasSubstr(part));
  }
}

TEST_F(SettingsFileTest, ValueErrorsPointAtTheLineOfTheValue) {
  testing::WriteFile(file, "[time]\nntp_port = 123\n\nhttp_port = 0\n");
  EXPECT_THAT(MessageOf<SettingsError>([&] { LoadSettingsFile(file); }),
              HasSubstr(file.string() + ":4:13: setting `time.http_port`"));
}

TEST_F(SettingsFileTest, AMissingFileIsAnErrorUnlessOptional) {
  // Nothing has been written in this test yet, so the path does not exist.
  EXPECT_THAT(MessageOf<SettingsError>([&] { LoadSettingsFile(file); }),
              HasSubstr("\"" + file.string() + "\" does not exist"));
  Settings base;
  base.time.ntpPort = 4242;
  // Without a file the base values come back unchanged.
  EXPECT_EQ(LoadSettingsFileIfPresent(file, base).time.ntpPort, 4242);

  testing::WriteFile(file, "[time]\nntp_port = 7\n");
  EXPECT_EQ(LoadSettingsFileIfPresent(file, base).time.ntpPort, 7);
  testing::WriteFile(file, "[time]\nntp_port = -7\n");
  // Optional excuses only a missing file; one that is there must still be valid.
  EXPECT_THROW(LoadSettingsFileIfPresent(file, base), SettingsError);
}

TEST_F(SettingsFileTest, AFolderIsNotASettingsFile) {
  // A folder exists, so the optional form does not treat it as missing either.
  EXPECT_THAT(MessageOf<SettingsError>([&] { LoadSettingsFile(dir.path()); }), HasSubstr("is a folder"));
  EXPECT_THROW(LoadSettingsFileIfPresent(dir.path()), SettingsError);
}

TEST_F(SettingsFileTest, DescribedSettingsReadBackAsTheSameSettings) {
  Settings custom;
  // Exactly 8 characters, among them a quote and a backslash, which the description has to escape
  // to be readable as TOML.
  custom.securePrefs.salt = "q\"uote\\d";
  custom.securePrefs.key = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01, 0x02, 0x03};
  custom.time.ntpServers = {"a.example", "b.example"};
  custom.time.httpTimeoutMs = 99;
  custom.ads.rewardedUnitId = "ca-app-pub-9/\"8\"";

  // Pairs of a full name and a value already written as TOML, so the test can build a file from
  // them without quoting anything itself.
  const auto described = DescribeSettings(custom);
  ASSERT_FALSE(described.empty());
  EXPECT_EQ(described.front().first, "secure_prefs.salt");
  std::string text;
  std::string section;
  // Splits each name at its first dot: time.ntp_port gives the section time and the line "ntp_port
  // = ...".
  for (const auto& [name, value] : described) {
    const std::string thisSection = name.substr(0, name.find('.'));
    // A header is written only when the section changes. This relies on the settings of one
    // section standing together, because TOML does not allow the same section to be opened twice.
    if (thisSection != section) text += "[" + (section = thisSection) + "]\n";
    text += name.substr(name.find('.') + 1) + " = " + value + "\n";
  }
  const Settings back = Load(text);
  EXPECT_EQ(back.securePrefs.salt, custom.securePrefs.salt);
  EXPECT_EQ(back.securePrefs.key, custom.securePrefs.key);
  // Never changed above, so this shows that built-in values are described as well.
  EXPECT_EQ(back.securePrefs.iv, custom.securePrefs.iv);
  EXPECT_EQ(back.time.ntpServers, custom.time.ntpServers);
  EXPECT_EQ(back.time.ntpPort, custom.time.ntpPort);
  EXPECT_EQ(back.time.httpHost, custom.time.httpHost);
  EXPECT_EQ(back.time.httpTimeoutMs, 99);
  EXPECT_EQ(back.ads.rewardedUnitId, custom.ads.rewardedUnitId);
  EXPECT_EQ(back.ads.interstitialUnitId, custom.ads.interstitialUnitId);
}

TEST_F(SettingsFileTest, SetSettingInFileWritesOneSettingAndKeepsTheOthers) {
  // The file does not exist yet; this first call creates it.
  SetSettingInFile(file, "time.http_host", "localhost");  // text settings take bare words
  EXPECT_EQ(LoadSettingsFile(file).time.httpHost, "localhost");

  SetSettingInFile(file, "time.ntp_port", "1123");
  // A list is given in TOML form, as bare words are only for text.
  SetSettingInFile(file, "time.ntp_servers", R"(["127.0.0.1"])");
  // A text may also come with its quotes, which do not become part of the value.
  SetSettingInFile(file, "secure_prefs.key", "\"00112233445566ff\"");
  SetSettingInFile(file, "secure_prefs.iv", "1122334455667788");  // digits only, still a text
  const Settings s = LoadSettingsFile(file);
  EXPECT_EQ(s.time.httpHost, "localhost");
  EXPECT_EQ(s.time.ntpPort, 1123);
  EXPECT_EQ(s.time.ntpServers, std::vector<std::string>{"127.0.0.1"});
  // Only the end bytes are compared: the last pair "ff" of the key and, below, the first pair "11"
  // of the iv.
  EXPECT_EQ(s.securePrefs.key.back(), 0xff);
  EXPECT_EQ(s.securePrefs.iv.front(), 0x11);
  EXPECT_EQ(s.securePrefs.salt, Settings{}.securePrefs.salt);
}

TEST_F(SettingsFileTest, SetSettingInFileRefusesBadValuesAndLeavesTheFileAlone) {
  testing::WriteFile(file, "[time]\nntp_port = 5\n");
  // The bytes on disk are the reference, so even a changed space or line ending would show.
  const std::string before = testing::ReadFile(file);
  struct Case {
    const char* name;
    const char* value;
    const char* mustContain;
  };
  // Each value breaks a rule that loading has too, such as [1], whose entry 1 is not text. The
  // last name lacks its section, and the answer then lists the full names.
  for (const Case& c : {Case{"time.ntp_port", "70000", "from 1 to 65535"},
                        Case{"time.ntp_port", "abc", "whole number"},
                        Case{"time.ntp_servers", "[1]", "entry 1"},
                        Case{"time.http_host", "two words", "without spaces"},
                        Case{"secure_prefs.iv", "123", "16 hex digits"},
                        Case{"time.nope", "1", "unknown setting `time.nope`"},
                        Case{"ntp_port", "1", "the settings are secure_prefs.salt"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(MessageOf<SettingsError>([&] { SetSettingInFile(file, c.name, c.value); }),
                HasSubstr(c.mustContain));
    // Checked after each refusal, so a case that wrote something is named by its own trace.
    EXPECT_EQ(testing::ReadFile(file), before);
  }

  testing::WriteFile(file, "[time\n");  // a broken file is not built upon
  EXPECT_THAT(MessageOf<SettingsError>([&] { SetSettingInFile(file, "time.ntp_port", "1"); }),
              HasSubstr("not valid TOML"));
  EXPECT_EQ(testing::ReadFile(file), "[time\n");
}

TEST_F(SettingsFileTest, AWrittenSettingsFileIsTheOwnersOnly) {
  // It may hold the secure preferences' key and iv; a file made by hand as 0644, or a lax umask,
  // does not carry over to what the program writes.
  const auto mode = [&] { return fs::status(file).permissions() & fs::perms::mask; };
  // With a umask of 0 nothing is masked away, so the mode seen below is the one the writer chose.
  // The umask belongs to the whole process and is put back before the last checks.
  const mode_t umaskBefore = ::umask(0);
  SetSettingInFile(file, "secure_prefs.key", "00112233445566ff");
  EXPECT_EQ(mode(), fs::perms::owner_read | fs::perms::owner_write);

  // Widens the existing file to 0644; the next write has to narrow it to 0600 again instead of
  // keeping its mode.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  SetSettingInFile(file, "secure_prefs.iv", "1122334455667788");
  ::umask(umaskBefore);
  EXPECT_EQ(mode(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(LoadSettingsFile(file).securePrefs.key.back(), 0xff) << "the earlier setting is kept";
}

}  // namespace
}  // namespace gloam
