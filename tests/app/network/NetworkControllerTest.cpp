// NetworkController: the song-list request as the servers receive it, form fields, the data-state
// fetch with the app's keys, the store approval and the rate link.
#include "Library/webservice/WebServiceFixture.h"

#include "Library/WebService.h"
#include "app/services/NetworkController.h"
#include "app/store/ConfigApp.h"
#include "app/store/Stored.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

using Library::WebService;
using platform::JSONNode;
using namespace webservice_test;

namespace {

using NetworkControllerTest = WebServiceFixture;

// Splits a query string or form body into its pairs, keeping order and duplicates, so a comparison
// checks the sequence as well as the content. The values are form-decoded and the keys are taken
// as they stand: "a=1&b=2" gives {a,1} then {b,2}, and empty text gives no pairs.
std::vector<std::pair<std::string, std::string>> pairsOf(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('&', start);
        // The last pair has no '&' after it. Taking the end of the text puts start one past the
        // size below, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        const size_t eq = pair.find('=');
        // Only the first '=' splits, so a value may hold more of them. In a piece without one, eq
        // is npos and eq + 1 wraps to 0, so the whole piece becomes both key and value.
        pairs.emplace_back(pair.substr(0, eq), platform::Http::FormDecode(pair.substr(eq + 1)));
        start = end + 1;
    }
    return pairs;
}

// Sends one GET and compares the complete query with the expected list. The device block comes
// first, then the caller's keys in the order they were added, then the stored play counter and
// language.
TEST_F(NetworkControllerTest, SongListRequestReachesTheServerInTheGamesOrder)
{
    InitServers();
    // Both stored values have to be in place before the request is made, since they are expected
    // as its last two pairs.
    Stored::SetDataApp("countPlayApp", JSONNode(5));
    Stored::SetDataSetting("language", JSONNode("vi"));
    api.reply("sv2", {200, R"({"list_data":[],"date":"2024-05-01"})"});
    JSONNode query = JSONNode::NewObject();
    query.Add("action", "get_list_songs");
    query.Add("limitStart", 0);
    query.Add("date_last", "2024-04-01 10:00");
    Heard heard;
    NetworkController::requestToServer(query, WebService::Method::GET, heard.listener());
    // The reply arrives while frames run, so the test pumps them until the listener has heard
    // something. It is an ASSERT because results[0] is read further down.
    ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));

    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].path, "/sv2/api/zuzavaravud/index.php");
    EXPECT_EQ(hits[0].apiKey, kApiKey);
    // A vector of pairs rather than a map, so that a key in the wrong place fails the test just as
    // a wrong value does.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"platform", "android"},
        {"versionCode", std::to_string(ConfigApp::VersionCode)},
        {"deviceid", platform::Device::DeviceUniqueIdentifier()},
        {"devicename", platform::Device::DeviceName()},
        {"resolution", "1080x1920"},
        {"CountryCodeDevice", "VN"},
        {"LanguageDevice", "vi"},
        {"bundleID", ConfigApp::PackageName},
        {"action", "get_list_songs"},
        {"limitStart", "0"},
        {"date_last", "2024-04-01 10:00"},
        {"countPlayApp", "5"},
        {"LanguageApp", "vi"},
    };
    EXPECT_EQ(pairsOf(hits[0].query), expected);
    EXPECT_EQ(heard.results[0].data.Get("date"), "2024-05-01");
}

// Checks the conversion of a JSON body to form fields by itself first, then that a POST carries
// the same fields in the same order in its body.
TEST_F(NetworkControllerTest, FormFieldsCarryTheEntriesTextInOrder)
{
    JSONNode body = JSONNode::NewObject();
    body.Add("jewels", 12);
    // Booleans go out capitalised, as "True" and "False", unlike the JSON spelling. A server
    // comparing the text would notice a change here.
    body.Add("isPlus", true);
    body.Add("isHack", false);
    body.Add("UserName", "Ba Bé");
    // A nested object becomes one field holding its compact JSON text. It is not spread over
    // several fields.
    body.Add("dataMusic", JSONNode::Parse(R"({"IdMusic":"1","star":3})"));
    // A null entry keeps its field with empty text, so the number of fields still equals the
    // number of entries.
    body.Add("Fb_Id", JSONNode::NewNull());
    const WebService::Form expected{
        {"jewels", "12"},
        {"isPlus", "True"},
        {"isHack", "False"},
        {"UserName", "Ba Bé"},
        {"dataMusic", R"({"IdMusic":"1","star":3})"},
        {"Fb_Id", ""},
    };
    EXPECT_EQ(NetworkController::FormFields(body), expected);
    // A default-made node is no object with entries, and it has to give an empty form.
    EXPECT_TRUE(NetworkController::FormFields(JSONNode()).empty());

    InitServers();
    api.reply("sv2", {200, R"({"result":1})"});
    JSONNode query = JSONNode::NewObject();
    query.Add("action", "update_jewel");
    Heard heard;
    NetworkController::requestToServer(query, WebService::Method::POST, heard.listener(), {}, body, 10, 10,
                                       WebService::getServerUutien(), true);
    ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));
    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "POST");
    std::vector<std::pair<std::string, std::string>> sent = pairsOf(hits[0].body);
    // The expected form is copied through its iterators into the type pairsOf returns, so one list
    // serves both halves of the test. Its values are compared after decoding, which covers the
    // accented name and the JSON text too.
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>(expected.begin(), expected.end())));
    // Without a stored counter or language only the caller's keys follow the device block.
    EXPECT_EQ(pairsOf(hits[0].query).back(), (std::pair<std::string, std::string>{"action", "update_jewel"}));
}

// Asks for the data state three times: twice in a row, and once more after the answer. One request
// may reach the server, and one of the two callbacks may run.
TEST_F(NetworkControllerTest, DataStateFetchSendsTheAppKeysAndReportsTheEnd)
{
    InitServers();
    Stored::SetDataApp("countPlayApp", JSONNode(2));
    Stored::SetDataSetting("language", JSONNode("en"));
    api.reply("sv2", {200, R"({"data":{"showRateApp":true}})"});
    int done = 0;
    NetworkController::requestDataStateFromServer([&] { ++done; });
    NetworkController::requestDataStateFromServer([&] { ++done; }); // in flight: ignored
    ASSERT_TRUE(RunUntil([&] { return done > 0; }));
    // The wait above ends at the first callback. These extra frames give a second callback or
    // request the time to show up before the counts are checked.
    for (int i = 0; i < 10; ++i)
        Frame(0);
    EXPECT_EQ(done, 1);
    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 1u);
    auto pairs = pairsOf(hits[0].query);
    ASSERT_GE(pairs.size(), 3u);
    // Takes the last three pairs, which lie behind the device block. The ASSERT on the size comes
    // first because end() - 3 is invalid on a shorter list.
    const std::vector<std::pair<std::string, std::string>> tail(pairs.end() - 3, pairs.end());
    EXPECT_EQ(tail, (std::vector<std::pair<std::string, std::string>>{
                        {"action", "get_data_state"}, {"countPlayApp", "2"}, {"LanguageApp", "en"}}));
    // The entry inside the reply's "data" object can be read by its own name once the fetch is
    // over.
    EXPECT_EQ(WebService::getDataState("showRateApp"), true);
    NetworkController::requestDataStateFromServer(); // done for this run, and no callback needed
    for (int i = 0; i < 10; ++i)
        Frame(0);
    EXPECT_EQ(api.HitCount("sv2"), 1);
}

// Runs CheckApproval over a table of server entries, platforms and build versions. The function
// reads static state, so each case sets all of its inputs itself.
TEST(NetworkControllerApprovalTest, ApprovalFollowsTheServersEntryAndThePlatform)
{
    struct Case {
        const char* name;
        const char* approval; // JSON of the "approval" entry; nullptr for none
        bool ios;
        int versionCode; // the build's
        bool expected;
    };
    // With no entry the platform decides: true on Android, false on iOS. With an entry, the answer
    // is false only if isApproval is the JSON boolean false and versionCode equals the build's.
    // The text "19" counts as 19, so build 19 gets false and build 18 gets true; 19.5, "19a" or a
    // missing code match no build and give true.
    const std::vector<Case> cases{
        {"no entry, Android", nullptr, false, 19, true},
        {"no entry, iOS", nullptr, true, 19, false},
        {"not approved, this build", R"({"isApproval":false,"versionCode":19})", false, 19, false},
        {"not approved, this build on iOS", R"({"isApproval":false,"versionCode":19})", true, 19, false},
        {"not approved, version as text", R"({"isApproval":false,"versionCode":"19"})", false, 19, false},
        {"not approved, another build", R"({"isApproval":false,"versionCode":19})", false, 18, true},
        {"approved", R"({"isApproval":true,"versionCode":19})", true, 19, true},
        {"text false is not the boolean", R"({"isApproval":"false","versionCode":19})", false, 19, true},
        {"number 0 is not the boolean", R"({"isApproval":0,"versionCode":19})", false, 19, true},
        {"no version code", R"({"isApproval":false})", false, 19, true},
        {"fractional version code", R"({"isApproval":false,"versionCode":19.5})", false, 19, true},
        {"version code not a number", R"({"isApproval":false,"versionCode":"19a"})", false, 19, true},
        {"entry not an object", "[false]", false, 19, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, otherwise the approval entry of the case before would
        // still be there for a case that has none.
        WebService::_dataStateApp = JSONNode::NewObject();
        if (c.approval)
            WebService::_dataStateApp.Add("approval", JSONNode::Parse(c.approval));
        WebService::isIOS = c.ios;
        ConfigApp::VersionCode = c.versionCode;
        EXPECT_EQ(NetworkController::CheckApproval(), c.expected);
    }
}

// The store address is tried with and without its trailing slash, and both have to give the same
// link with a single slash before "store/apps".
TEST(NetworkControllerRateTest, RateAppOpensTheStoreListing)
{
    platform::Device::SetHeadless(true);
    // Recording keeps the opened addresses in a list, which is how the test sees what RateApp
    // asked for.
    platform::Device::SetRecordOpenURL(true);
    ConfigApp::PackageName = "com.tambrel.game";
    for (const std::string base : {"https://store.test", "https://store.test/"}) {
        ConfigApp::StoreListingUrl = base;
        NetworkController::RateApp();
        // back() on an empty vector is undefined, so the test stops here if nothing was opened.
        ASSERT_FALSE(platform::Device::OpenedURLs().empty());
        EXPECT_EQ(platform::Device::OpenedURLs().back(),
                  "https://store.test/store/apps/details?id=com.tambrel.game");
    }
}

} // namespace
