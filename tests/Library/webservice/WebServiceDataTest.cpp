// WebService's query builder, server addresses, the cached data state and the device codes.
#include "WebServiceFixture.h"

#include "Library/WebService.h"
#include "Library/libFile.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <fstream>

using Library::libFile;
using Library::WebService;
using platform::JSONNode;
using namespace webservice_test;

namespace {

using DataStateTest = WebServiceFixture;

// Checks the parts of WebService that need no failover: query text, language codes, server
// addresses and the data state that goes from a host's reply to the callback, into memory and on
// to a cache file. All of this is static state shared by the process. Init takes effect once per
// process, so tests that give it different servers hold when each runs in a process of its own.
// Tests on a cached state write the file before Init, which is what loads it.
TEST(QueryStringTest, BuildsOrderedPairsEncodedInGetModeOnly)
{
    WebService::QueryString get(WebService::Method::GET);
    EXPECT_TRUE(get.Add("action", "get_list_songs"));
    EXPECT_TRUE(get.Add("name", "Ba Bé & co/ü"));
    EXPECT_TRUE(get.Add("limitStart", JSONNode(20)));
    EXPECT_TRUE(get.Add("record", JSONNode::Parse(R"({"a":[1,"x"]})")));
    EXPECT_FALSE(get.Add("missing", JSONNode()));
    EXPECT_FALSE(get.Add("null", JSONNode::NewNull()));
    EXPECT_FALSE(get.Add("", "value"));
    EXPECT_FALSE(get.Add("action", "again")); // a key is never repeated; the first value stays
    EXPECT_FALSE(get.Add("nothing", static_cast<const char*>(nullptr)));
    EXPECT_EQ(get.Get(), "action=get_list_songs&name=Ba+B%C3%A9+%26+co%2F%C3%BC&limitStart=20"
                         "&record=%7B%22a%22%3A%5B1%2C%22x%22%5D%7D");

    WebService::QueryString post(WebService::Method::POST);
    post.Add("name", "Ba Bé & co");
    post.Add("n", JSONNode(7));
    EXPECT_EQ(post.Get(), "name=Ba Bé & co&n=7");
    EXPECT_EQ(WebService::QueryString().Get(), "");
}

TEST(WebServiceCodesTest, DeviceLanguageMapsToTheServersCountryAndLanguage)
{
    struct Case {
        const char* language;
        const char* country;
        const char* code;
    };
    // The codes are the ones the server expects and not in every case the ISO ones: Estonian gives
    // "ee" where ISO 639-1 has "et", and Dutch is paired with BE. A name without an entry, such as
    // "Klingon", falls back to US and en, just as "Unknown" does.
    const std::vector<Case> cases{
        {"English", "US", "en"},
        {"Vietnamese", "VN", "vi"},
        {"Dutch", "BE", "nl"},
        {"Serbo-Croatian", "SP", "sr"},
        {"Estonian", "EE", "ee"},
        {"Norwegian", "NO", "nb"},
        {"Basque", "ES", "eu"},
        {"Catalan", "ES", "ca"},
        {"Spanish", "ES", "es"},
        {"Chinese", "CN", "zh"},
        {"Chinese (Simplified)", "CN", "zh"},
        {"Chinese (Traditional)", "CN", "zh"},
        {"Portuguese", "PT", "pt"},
        {"Hebrew", "IL", "he"},
        {"Ukrainian", "UA", "uk"},
        {"Greek", "GR", "el"},
        {"Unknown", "US", "en"},
        {"Klingon", "US", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The device language is global and read anew by the lookups, so a change shows at once.
        platform::Device::SetSystemLanguage(c.language);
        EXPECT_EQ(WebService::GetCountryCode(), c.country);
        EXPECT_EQ(WebService::GetLanguageCode(), c.code);
    }
    // A language added to one table needs an entry in the other as well, and both counts here have
    // to follow.
    EXPECT_EQ(WebService::COUTRY_CODES.size(), 43u);
    EXPECT_EQ(WebService::LANGUAGE_CODES.size(), 43u);
}

TEST(WebServiceServersTest, AddressesFollowTheServerListTheRootFolderAndTheStoreFolder)
{
    // The value before Init, so this check has to stay first.
    EXPECT_EQ(WebService::getRootFolderServer(), "foldername");
    WebService::Init("zuzavaravud", std::vector<WebService::HttpServerInfo>{
                                        {0, "http://a.test/sv2/api/", "sv2"},
                                        {1, "http://b.test/sv1/api/", "sv1"},
                                    });
    WebService::Init("other", std::nullopt); // once per process
    EXPECT_EQ(WebService::getRootFolderServer(), "zuzavaravud");
    EXPECT_EQ(WebService::UrlServer, "http://a.test/sv2/api/");
    EXPECT_EQ(WebService::getServerUutien(), "http://a.test/sv2/api/");
    // An address is the server, then folderStore if one is set, then the root folder and a closing
    // slash.
    EXPECT_EQ(WebService::getUrlServer(""), "http://a.test/sv2/api/zuzavaravud/");
    EXPECT_EQ(WebService::getUrlServer("http://b.test/sv1/api/"), "http://b.test/sv1/api/zuzavaravud/");
    EXPECT_EQ(WebService::getServer("")->name, "sv2");
    EXPECT_EQ(WebService::getServer("http://b.test/sv1/api/")->index, 1);
    // An address that is not in the list gives an empty result, not the current server.
    EXPECT_FALSE(WebService::getServer("http://c.test/api/"));

    WebService::setServer("");
    EXPECT_EQ(WebService::UrlServer, "http://a.test/sv2/api/");
    WebService::setServer("http://b.test/sv1/api/");
    EXPECT_EQ(WebService::getServer("")->name, "sv1");
    EXPECT_EQ(WebService::getServerUutien(), "http://a.test/sv2/api/"); // the preferred one stays

    // The empty argument means two things. After the switch to sv1, getServer("") gives the
    // current server, sv1, while getUrlServer("") still builds on the preferred one, a.test.
    WebService::folderStore = "store";
    EXPECT_EQ(WebService::getUrlServer(""), "http://a.test/sv2/api/store/zuzavaravud/");
    // folderStore is static and would otherwise slip into addresses built later in this process.
    WebService::folderStore.clear();
}

TEST(WebServiceServersTest, WithoutAListTheConfiguredServersAreUsed)
{
    Library::LibrarySettings settings;
    settings.rootFolderServer = "zuzavaravud";
    settings.urlServers = {{0, "http://x.test/sv2/api/", "sv2"}, {1, "http://y.test/sv1/api/", "sv1"}};
    // Has to come before Init(), which without arguments takes the root folder and the servers
    // from these settings.
    Library::LibrarySettings::Configure(settings);
    WebService::Init();
    ASSERT_EQ(WebService::UrlServers.size(), 2u);
    EXPECT_EQ(WebService::UrlServers[0].name, "sv2");
    EXPECT_EQ(WebService::UrlServers[1].server, "http://y.test/sv1/api/");
    EXPECT_EQ(WebService::getUrlServer(""), "http://x.test/sv2/api/zuzavaravud/");
}

TEST_F(DataStateTest, AFetchedStateIsKeptAndWrittenToTheCacheFile)
{
    InitServers();
    EXPECT_EQ(WebService::fileSaveData, Library::Md5::Hash("datastate.dat"));
    // Holds the reply back, so that the second fetch below is sure to meet one in flight.
    Gate& gate = api.NewGate();
    api.reply(
        "sv2",
        {200, R"({"data":{"showRateApp":true,"approval":{"isApproval":false,"versionCode":19}}})", &gate});
    int calls = 0;
    bool ok = false;
    JSONNode given;
    JSONNode keys = JSONNode::NewObject();
    keys.Add("countPlayApp", 3);
    keys.Add("LanguageApp", "vi");
    keys.Add("skipped", JSONNode::NewNull());
    WebService::requestDataStateFromServer(keys, [&](bool success, const JSONNode& state) {
        ++calls;
        ok = success;
        given = state;
    });
    EXPECT_TRUE(WebService::isGetDataState);
    // A second fetch while one is in flight does nothing and calls nothing.
    int ignored = 0;
    WebService::requestDataStateFromServer(keys, [&](bool, const JSONNode&) { ++ignored; });
    // Waits until the request has reached the host, so the hit count of 1 further down covers a
    // request that was really sent.
    ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv2") == 1; }));
    gate.open();
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(WebService::isGetDataState);
    EXPECT_TRUE(WebService::isGetDataStateSuccess);
    EXPECT_EQ(given.Get("showRateApp"), true);
    EXPECT_EQ(WebService::getDataState("showRateApp"), true);
    // A key the server did not send reads as none, not as a default value.
    EXPECT_TRUE(WebService::getDataState("numSaveMe").IsNone());

    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 1u);
    // The caller's keys follow the action in the order they were added; the leading "&" shows that
    // other pairs come before it.
    EXPECT_NE(hits[0].query.find("&action=get_data_state&countPlayApp=3&LanguageApp=vi"), std::string::npos);
    EXPECT_EQ(hits[0].query.find("skipped"), std::string::npos);

    // What is stored is the content of "data", without the object around it and with its keys in
    // the order sent.
    JSONNode file = libFile::LoadFileJson(WebService::fileSaveData);
    EXPECT_EQ(file.ToString(), R"({"showRateApp":true,"approval":{"isApproval":false,"versionCode":19}})");

    // One successful fetch per run.
    WebService::requestDataStateFromServer(keys, [&](bool, const JSONNode&) { ++ignored; });
    // Gives a request started by mistake twenty frames to show up before the counts are compared.
    for (int i = 0; i < 20; ++i)
        Frame(0);
    EXPECT_EQ(ignored, 0);
    EXPECT_EQ(api.HitCount("sv2"), 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(DataStateTest, InitReadsTheCachedStateAndAFailedFetchKeepsIt)
{
    JSONNode cached = JSONNode::Parse(R"({"numSaveMe":2,"notifications":{"isLocalPush":true}})");
    ASSERT_TRUE(libFile::SaveFileJson(WebService::fileSaveData, cached));
    InitServers();
    EXPECT_EQ(WebService::getDataState("numSaveMe"), 2);
    EXPECT_TRUE(WebService::getDataState("notifications").Get("isLocalPush").AsBool());

    struct Case {
        const char* name;
        Reply sv2, sv1;
    };
    // The first case is a successful request, since a JSON object counts as one, and the fetch
    // turns it down because "data" is an array. In the second neither host returns an object.
    const std::vector<Case> cases{
        {"no \"data\" object", {200, R"({"data":[1]})"}, {200, R"({"result":1})"}},
        {"servers failing", {500, "oops"}, {200, "[]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api.reply("sv2", c.sv2);
        api.reply("sv1", c.sv1);
        int calls = 0;
        // Starts as true, so the false checked below must come from the callback.
        bool ok = true;
        JSONNode given;
        WebService::requestDataStateFromServer(JSONNode::NewObject(),
                                               [&](bool success, const JSONNode& state) {
                                                   ++calls;
                                                   ok = success;
                                                   given = state;
                                               });
        ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(WebService::isGetDataState);
        // A failed fetch leaves this flag unset, which is what lets the next case fetch again in
        // the same run.
        EXPECT_FALSE(WebService::isGetDataStateSuccess);
        // Even on failure the callback is handed the state that was kept, not an empty one.
        EXPECT_EQ(given.Get("numSaveMe"), 2);
        EXPECT_EQ(WebService::getDataState("numSaveMe"), 2);
        EXPECT_EQ(libFile::LoadFileJson(WebService::fileSaveData).ToString(), cached.ToString());
    }
}

TEST_F(DataStateTest, AnUnreadableCacheFileLeavesTheStateEmpty)
{
    // Written before InitServers(), so that Init is what meets the bad content.
    std::ofstream(libFile::PathOf(WebService::fileSaveData), std::ios::binary) << "not a cipher text at all";
    InitServers();
    // The state becomes an empty object and not none, so lookups still work and simply find
    // nothing.
    EXPECT_TRUE(WebService::_dataStateApp.IsObject());
    EXPECT_EQ(WebService::_dataStateApp.Count(), 0);
    EXPECT_TRUE(WebService::getDataState("approval").IsNone());
}

TEST_F(DataStateTest, SetAndSaveWriteTheCacheFile)
{
    InitServers();
    // A single change goes to the file at once, without a call to saveDataState().
    WebService::setDataState("showRateApp", JSONNode(false));
    EXPECT_EQ(libFile::LoadFileJson(WebService::fileSaveData).ToString(), R"({"showRateApp":false})");

    WebService::saveDataState(JSONNode::Parse("[1,2]")); // not an object: nothing changes
    EXPECT_EQ(WebService::getDataState("showRateApp"), false);
    // Replaces the whole state and merges nothing, so showRateApp is gone afterwards.
    WebService::saveDataState(JSONNode::Parse(R"({"numSaveMe":"4"})"));
    EXPECT_TRUE(WebService::getDataState("showRateApp").IsNone());
    // The value stays the text "4" in memory and in the file; AsInt() converts it on reading.
    EXPECT_EQ(WebService::getDataState("numSaveMe").AsInt(), 4);
    EXPECT_EQ(libFile::LoadFileJson(WebService::fileSaveData).ToString(), R"({"numSaveMe":"4"})");
}

} // namespace
