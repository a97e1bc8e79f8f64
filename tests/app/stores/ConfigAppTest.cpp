// ConfigApp: built-in values, and settings that replace only what they name.
#include "app/store/ConfigApp.h"

#include "platform/json/Settings.h"

#include <gtest/gtest.h>

using platform::JSONNode;
using platform::Settings;

// Loads the static ConfigApp fields from platform Settings and compares them with the built-in
// values. Each test first resets Settings, sets the keys it needs and then calls Load, since the
// fields take their values at that call. A key that is absent, or a server list of the wrong
// shape, leaves the built-in value in place.
TEST(ConfigAppTest, BuiltInValues)
{
    Settings::Reset();
    ConfigApp::Load();
    EXPECT_EQ(ConfigApp::VersionCode, TAMBREL_VERSION_CODE);
    EXPECT_EQ(ConfigApp::VersionName, TAMBREL_VERSION);
    EXPECT_EQ(ConfigApp::VersionData, 4);
    EXPECT_EQ(ConfigApp::AppName, "Tambrel");
    EXPECT_EQ(ConfigApp::rootFolderServer, "zuzavaravud");
    ASSERT_EQ(ConfigApp::UrlServers.size(), 2u);
    EXPECT_EQ(ConfigApp::UrlServers[0].name, "sv2");
    EXPECT_EQ(ConfigApp::UrlServers[0].index, 0);
    EXPECT_EQ(ConfigApp::UrlServers[1].name, "sv1");
    EXPECT_EQ(ConfigApp::UrlServers[1].index, 1);
}

TEST(ConfigAppTest, SettingsReplaceOnlyTheKeysTheyHold)
{
    Settings::Reset();
    Settings::Set("MediaBaseUrl", "file:///songs/");
    Settings::Set("VersionData", 5);
    Settings::Set("VersionCode", 20); // the build's version is no setting
    // The list is replaced as a whole, so both entries are given with index, name and server.
    Settings::Set("UrlServers", JSONNode::Parse(R"([{"index":0,"name":"sv2","server":"http://a/"},)"
                                                R"({"index":1,"name":"sv1","server":"http://b/"}])"));
    Settings::Set("AppIdUnityAds_iOS", "unity-ios");
    ConfigApp::Load();
    EXPECT_EQ(ConfigApp::MediaBaseUrl, "file:///songs/");
    EXPECT_EQ(ConfigApp::VersionData, 5);
    EXPECT_EQ(ConfigApp::VersionCode, TAMBREL_VERSION_CODE);
    EXPECT_EQ(ConfigApp::UrlServers[1].server, "http://b/");
    EXPECT_EQ(ConfigApp::AppIdUnityAds_iOS, "unity-ios");
    EXPECT_EQ(ConfigApp::AdsUrlServer, ""); // no address is built in
    // Settings holds no AppName here, so the built-in one stays.
    EXPECT_EQ(ConfigApp::AppName, "Tambrel");
}

TEST(ConfigAppTest, MalformedServerListKeepsTheBuiltInOne)
{
    Settings::Reset();
    // The only entry has a name but no index or server. The list is refused whole, not merged, so
    // the count stays 2 instead of dropping to 1.
    Settings::Set("UrlServers", JSONNode::Parse(R"([{"name":"sv2"}])"));
    ConfigApp::Load();
    ASSERT_EQ(ConfigApp::UrlServers.size(), 2u);
    EXPECT_EQ(ConfigApp::UrlServers[0].name, "sv2");
    EXPECT_EQ(ConfigApp::UrlServers[0].server, "");
}
