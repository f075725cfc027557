// The share links' settings: defaults, a file that changes them, values refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/services/Browser.h>
#include "TempDir.h"
#include "platform/services/SettingsFile.h"

namespace gloam {
namespace {

using ::testing::HasSubstr;

TEST(ShareSettings, BuiltInsAreWebAddressesAndAFileReplacesThem) {
  const ShareSettings builtIn;
  for (const std::string* address : {&builtIn.storePageBase, &builtIn.facebook, &builtIn.googlePlus,
                                     &builtIn.twitter, &builtIn.makerSite})
    EXPECT_TRUE(IsWebAddress(*address)) << *address;

  testing::TempDir dir;
  testing::WriteFile(dir / "settings.toml", R"([share]
store_page_base = "http://127.0.0.1:8080"
facebook = "https://fb.example"
google_plus = "https://gp.example"
twitter = "https://tw.example"
maker_site = "https://maker.example"
)");
  const ShareSettings s = LoadSettingsFile(dir / "settings.toml").share;
  EXPECT_EQ(s.storePageBase, "http://127.0.0.1:8080");
  EXPECT_EQ(s.facebook, "https://fb.example");
  EXPECT_EQ(s.googlePlus, "https://gp.example");
  EXPECT_EQ(s.twitter, "https://tw.example");
  EXPECT_EQ(s.makerSite, "https://maker.example");

  testing::WriteFile(dir / "settings.toml", "[share]\ntwitter = \"https://tw.example\"\n");
  const ShareSettings one = LoadSettingsFile(dir / "settings.toml").share;
  EXPECT_EQ(one.twitter, "https://tw.example");
  EXPECT_EQ(one.facebook, builtIn.facebook) << "settings the file does not name keep their built-in values";
}

TEST(ShareSettings, OnlySchemeAndHostOfAWebAddressAreTaken) {
  testing::TempDir dir;
  for (const char* value : {"\"file:///etc/passwd\"", "\"javascript:alert(1)\"", "\"twitter.com\"",
                            "\"https://\"", "\"https://twitter.com/\"", "\"https://tw.example/share\"",
                            "\"https://tw.example?x=1\"", "\"https://tw example\"", "\"ftp://tw.example\"",
                            "\"HTTPS://tw.example\"", "\"https://twitter.com@evil.example\"",
                            "\"https://twitter.com:secret@evil.example\"", "\"https://evil.example\\\\@twitter.com\"",
                            "\"https://tw.example:0\"", "\"https://tw.example:99999\"", "\"https://tw.example:\"",
                            "\"https://tw%2eexample\"", "42"}) {
    SCOPED_TRACE(value);
    testing::WriteFile(dir / "settings.toml", std::string("[share]\ntwitter = ") + value + "\n");
    try {
      LoadSettingsFile(dir / "settings.toml");
      ADD_FAILURE() << "taken";
    } catch (const SettingsError& e) {
      EXPECT_THAT(e.what(), HasSubstr("settings.toml:2:"));
      EXPECT_THAT(e.what(), HasSubstr("share.twitter"));
    }
  }
}

TEST(ShareSettings, AUserNameBeforeTheHostIsRefusedForWhatItIs) {
  testing::TempDir dir;
  testing::WriteFile(dir / "settings.toml", "[share]\ntwitter = \"https://twitter.com@evil.example\"\n");
  try {
    LoadSettingsFile(dir / "settings.toml");
    ADD_FAILURE() << "taken";
  } catch (const SettingsError& e) {
    EXPECT_THAT(e.what(), HasSubstr("share.twitter"));
    EXPECT_THAT(e.what(), HasSubstr("must not hold a user name before the host"));
  }
  // A port and an IPv6 literal are part of the host they name.
  for (const char* value : {"http://127.0.0.1:8080", "https://[::1]:8443", "https://tw.example:443"}) {
    testing::WriteFile(dir / "settings.toml", std::string("[share]\ntwitter = \"") + value + "\"\n");
    EXPECT_EQ(LoadSettingsFile(dir / "settings.toml").share.twitter, value);
  }
}

TEST(ShareSettings, AreShownAndSetLikeEveryOtherSetting) {
  testing::TempDir dir;
  SetSettingInFile(dir / "settings.toml", "share.maker_site", "https://maker.example");
  EXPECT_EQ(LoadSettingsFile(dir / "settings.toml").share.makerSite, "https://maker.example");
  EXPECT_THROW(SetSettingInFile(dir / "settings.toml", "share.maker_site", "https://maker.example/x"), SettingsError);
  EXPECT_EQ(LoadSettingsFile(dir / "settings.toml").share.makerSite, "https://maker.example") << "left as it was";

  const auto described = DescribeSettings(Settings{});
  bool shown = false;
  for (const auto& [name, value] : described)
    if (name == "share.store_page_base") shown = value == "\"https://play.google.com\"";
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace gloam
