// WebService requests against loopback API hosts: the address and query of an attempt, the API key
// header, failover between the hosts, time-outs, requests held to one host and cancelling.
#include "WebServiceFixture.h"

#include "Library/WebService.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

using Library::WebService;
using platform::JSONNode;
using namespace webservice_test;

namespace {

using RequestTest = WebServiceFixture;

// The pairs of a sent query, decoded, in their order.
std::vector<std::pair<std::string, std::string>> pairsOf(const std::string& query)
{
    // "a=1&b=2" gives the pieces [0,3) and [4,7). After the last piece start is past the end,
    // which stops the loop, and a trailing "&" adds no pair.
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t eq = pair.find('=');
        // The value is decoded but the key is kept as sent, so a key that came encoded would not
        // match its plain name.
        pairs.emplace_back(pair.substr(0, eq), platform::Http::FormDecode(pair.substr(eq + 1)));
        start = end + 1;
    }
    return pairs;
}

// Keeps order and repeats, so comparing the whole list also catches a pair that moved or was sent
// twice.
std::vector<std::string> keysOf(const std::string& query)
{
    std::vector<std::string> keys;
    for (const auto& [k, v] : pairsOf(query))
        keys.push_back(k);
    return keys;
}

// Returns the first match. The marker for an absent key differs from an empty value, so a failed
// check tells the two apart.
std::string valueOf(const std::string& query, const std::string& key)
{
    for (const auto& [k, v] : pairsOf(query))
        if (k == key)
            return v;
    return "<missing>";
}

TEST_F(RequestTest, AttemptAddressCarriesTheDeviceBlockThenTheCallersQueryAndTheApiKey)
{
    InitServers();
    api.reply("sv2", {200, R"({"list_data":[]})"});
    Heard heard;
    WebService::requestToServer("action=get_list_songs&limitStart=0", WebService::Method::GET,
                                heard.listener());
    ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));

    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "GET");
    EXPECT_EQ(hits[0].path, "/sv2/api/zuzavaravud/index.php");
    EXPECT_EQ(hits[0].apiKey, kApiKey);
    // The device pairs come first in a fixed order, and the caller's query follows them unchanged.
    const std::vector<std::string> expected{"platform",   "versionCode",       "deviceid",       "devicename",
                                            "resolution", "CountryCodeDevice", "LanguageDevice", "bundleID",
                                            "action",     "limitStart"};
    EXPECT_EQ(keysOf(hits[0].query), expected);
    const std::string& q = hits[0].query;
    EXPECT_EQ(valueOf(q, "platform"), "android");
    EXPECT_EQ(valueOf(q, "versionCode"), std::to_string(TAMBREL_VERSION_CODE));
    EXPECT_EQ(valueOf(q, "deviceid"), platform::Device::DeviceUniqueIdentifier());
    EXPECT_EQ(valueOf(q, "devicename"), platform::Device::DeviceName());
    EXPECT_EQ(valueOf(q, "resolution"), "1080x1920");
    EXPECT_EQ(valueOf(q, "CountryCodeDevice"), "VN");
    EXPECT_EQ(valueOf(q, "LanguageDevice"), "vi");
    EXPECT_EQ(valueOf(q, "bundleID"), "com.tambrel.game");
    EXPECT_EQ(valueOf(q, "action"), "get_list_songs");

    ASSERT_EQ(heard.results.size(), 1u);
    const auto& r = heard.results[0];
    EXPECT_FALSE(r.hasError());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.reponse, R"({"list_data":[]})");
    EXPECT_TRUE(r.data.Get("list_data").IsArray());
    ASSERT_TRUE(r.requestId);
    // The result carries the handle of the attempt that produced it, and that handle still gives
    // access to the finished exchange.
    EXPECT_TRUE(r.requestId->isCompleted());
    ASSERT_TRUE(r.requestId->uwr);
    // rfind with position 0 can match at the start of the text and nowhere else, so this is a test
    // for a prefix.
    EXPECT_EQ(r.requestId->uwr->url().rfind(api.base("sv2"), 0), 0u);
    // The logged address has the caller's query without the device pairs, so it differs from the
    // one that was sent.
    EXPECT_TRUE(platform::Log::Contains("Request success: " + api.base("sv2") +
                                        "zuzavaravud/index.php?action=get_list_songs&limitStart=0"));
}

TEST_F(RequestTest, PostSendsTheFormBodyWithTheKeyHeader)
{
    InitServers();
    api.reply("sv2", {200, R"({"result":1})"});
    Heard heard;
    // The last arguments set the time-out and the host change to 10 s each and hold the request to
    // the preferred host, sv2.
    WebService::requestToServer("action=update_jewel", WebService::Method::POST, heard.listener(), {},
                                {{"jewels", "12"}, {"isPlus", "True"}, {"note", "a b&c"}}, 10, 10,
                                WebService::getServerUutien(), true);
    ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));
    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "POST");
    EXPECT_EQ(hits[0].apiKey, kApiKey);
    // Form fields are encoded here, with a space as "+" and "&" as "%26", unlike the text that
    // QueryString builds in POST mode.
    EXPECT_EQ(hits[0].body, "jewels=12&isPlus=True&note=a+b%26c");
    // The action stays in the address for a POST as well; the body holds the form fields and
    // nothing else.
    EXPECT_EQ(valueOf(hits[0].query, "action"), "update_jewel");
    EXPECT_EQ(heard.results[0].data.Get("result"), 1);
}

// Both hosts answer at once; the second is asked only because the first failed (the clock stands
// still, so its 10 s change-host timer never fires).
TEST_F(RequestTest, FailoverOutcomes)
{
    struct Case {
        const char* name;
        Reply sv2, sv1;
        bool success;
        std::string error;   // expected error ("*" for any platform text)
        std::string reponse; // expected raw body
        int64_t status;
        const char* winner; // server whose exchange produced the result
    };
    // A reply succeeds when it is a JSON object. An array, a string or plain text fails with
    // "unknown_error" even at status 200 and its text is kept, while the body of a 500 or 503 is
    // dropped. When both hosts fail, the listener gets the second one's failure.
    const std::vector<Case> cases{
        {"array from both", {200, "[]"}, {200, "[]"}, false, "unknown_error", "[]", 200, "sv1"},
        {"JSON string from both",
         {200, "\"ok\""},
         {200, "\"ok\""},
         false,
         "unknown_error",
         "\"ok\"",
         200,
         "sv1"},
        {"plain text then object",
         {200, "<html>busy</html>"},
         {200, R"({"who":"sv1"})"},
         true,
         "",
         R"({"who":"sv1"})",
         200,
         "sv1"},
        {"array then object",
         {200, "[]"},
         {200, R"({"who":"sv1"})"},
         true,
         "",
         R"({"who":"sv1"})",
         200,
         "sv1"},
        {"server error then object",
         {500, "oops"},
         {200, R"({"who":"sv1"})"},
         true,
         "",
         R"({"who":"sv1"})",
         200,
         "sv1"},
        {"server error from both", {500, "oops"}, {503, "down"}, false, "*", "", 503, "sv1"},
        {"object from the first",
         {200, R"({"who":"sv2"})"},
         {200, "[]"},
         true,
         "",
         R"({"who":"sv2"})",
         200,
         "sv2"},
    };
    InitServers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api.reply("sv2", c.sv2);
        api.reply("sv1", c.sv1);
        // The server's hits add up over all the cases, so each case compares against the count at
        // its start.
        const int sv1Before = api.HitCount("sv1");
        Heard heard;
        WebService::requestToServer("action=get_data_state", WebService::Method::GET, heard.listener());
        ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));
        for (int i = 0; i < 20; ++i)
            Frame(0); // nothing more arrives
        ASSERT_EQ(heard.results.size(), 1u);
        const auto& r = heard.results[0];
        EXPECT_EQ(!r.hasError(), c.success);
        if (c.error == "*")
            EXPECT_FALSE(r.error.empty());
        else
            EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.reponse, c.reponse);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.data.IsObject(), c.success);
        ASSERT_TRUE(r.requestId);
        EXPECT_EQ(r.requestId->uwr->url().rfind(api.base(c.winner), 0), 0u);
        // The second host is asked once in each case but the last, where the first host's object
        // ends the request.
        EXPECT_EQ(api.HitCount("sv1") - sv1Before, std::string(c.winner) == "sv1" || !c.success ? 1 : 0);
    }
    // A host's failure is logged even when the other host then saves the request.
    EXPECT_TRUE(platform::Log::Contains("Request fail: " + api.base("sv2") +
                                        "zuzavaravud/index.php?action=get_data_state - "));
}

TEST_F(RequestTest, AFailingFirstHostStartsTheSecondAtOnce)
{
    InitServers();
    Gate& failLater = api.NewGate();
    // The gate delays the failure, so the test can choose the moment on the game clock at which
    // the first host gives up.
    api.reply("sv2", {500, "oops", &failLater});
    api.reply("sv1", {200, R"({"who":"sv1"})"});
    Heard heard;
    WebService::RequestIdPtr group =
        WebService::requestToServer("action=get_list_songs", WebService::Method::GET, heard.listener());
    ASSERT_TRUE(group && group->isGroup());
    // The arrays have one slot per candidate host, and a host that has not been asked yet has an
    // empty request slot.
    ASSERT_EQ(group->requestIds->size(), 2u);
    ASSERT_TRUE((*group->timers)[1]); // the change-host timer of the second host is armed

    ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv2") == 1; }));
    Advance(2.0); // the first host fails after 2 s of game time
    EXPECT_EQ(api.HitCount("sv1"), 0);
    failLater.open();
    ASSERT_TRUE(RunUntil([&] { return (*group->requestIds)[1] != nullptr; }));
    // RunUntil adds no game time, so the clock still stands near 2 s and the failure, not the
    // timer, started the second host. The limit is absolute and takes a clock that began at 0.
    EXPECT_LT(platform::Time::time, 2.5f); // long before the 10 s host change
    // The timer goes once its host has started, or that host would be asked again at 10 s.
    EXPECT_FALSE((*group->timers)[1]);
    ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));
    EXPECT_EQ(heard.results[0].data.Get("who"), "sv1");
    EXPECT_EQ(api.HitCount("sv1"), 1);
}

TEST_F(RequestTest, ASlowFirstHostThatAnswersAfterTheSecondStartedWinsOnce)
{
    InitServers();
    Gate& first = api.NewGate();
    Gate& second = api.NewGate();
    api.reply("sv2", {200, R"({"who":"sv2"})", &first});
    api.reply("sv1", {200, R"({"who":"sv1"})", &second});
    Heard heard;
    std::vector<WebService::RequestIdPtr> handles;
    // The time-out is 30 s and the host change 10 s. The id callback gets a handle when the
    // request starts and another one when the second host joins.
    WebService::requestToServer(
        "action=get_list_songs", WebService::Method::GET, heard.listener(),
        [&](const WebService::RequestIdPtr& h) { handles.push_back(h); }, {}, 30, 10);
    ASSERT_EQ(handles.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv2") == 1; }));
    // Half a second short of the host change, so the second host must still be untouched.
    Advance(9.5);
    EXPECT_EQ(api.HitCount("sv1"), 0);
    Advance(1.0); // 10 s: the second host is asked beside the first
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_TRUE(handles[1]->requestIds == handles[0]->requestIds); // one request, shared arrays
    ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv1") == 1; }));

    Advance(2.0); // 12 s: the first host answers
    first.open();
    ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));
    // Both attempts were running, and the first success cancels the other one.
    const auto attempts = *handles[0]->requestIds;
    EXPECT_TRUE(attempts[0]->isCompleted());
    EXPECT_TRUE(attempts[1]->isCancelled());
    // Lets the loser's reply go as well; with its attempt cancelled, nothing may reach the
    // listener.
    second.open();
    Advance(40); // past every time-out
    ASSERT_EQ(heard.results.size(), 1u);
    EXPECT_EQ(heard.results[0].data.Get("who"), "sv2");
    EXPECT_EQ(platform::Http::ActiveCount(), 0);
}

TEST_F(RequestTest, TheSecondHostFailingWhileTheFirstWaitsChangesNothingUntilTheFirstEnds)
{
    InitServers();
    Gate& first = api.NewGate();
    api.reply("sv2", {200, R"({"who":"sv2"})", &first});
    api.reply("sv1", {500, "oops"});
    Heard heard;
    // The host change comes at 1 s, so the second host is asked while the gate still holds the
    // first.
    WebService::requestToServer("action=get_list_songs", WebService::Method::GET, heard.listener(), {}, {},
                                30, 1);
    ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv2") == 1; }));
    Advance(1.0);
    // The log is the one place where this failure shows, because the listener stays silent while
    // another attempt is running.
    ASSERT_TRUE(RunUntil([&] { return platform::Log::Contains("Request fail: " + api.base("sv1")); }));
    for (int i = 0; i < 20; ++i)
        Frame(0);
    // A failure is handed on when no attempt is left that could still succeed.
    EXPECT_TRUE(heard.results.empty());
    first.open();
    ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));
    EXPECT_EQ(heard.results[0].data.Get("who"), "sv2");
}

TEST_F(RequestTest, ATimedOutAttemptCountsAsFailedAndTheLastFailureReachesTheListener)
{
    InitServers();
    Gate& never = api.NewGate();
    api.reply("sv2", {200, "{}", &never});
    api.reply("sv1", {200, "{}", &never});
    Heard heard;
    // The time-out is 3 s and the host change 1 s.
    WebService::requestToServer("action=get_list_songs", WebService::Method::GET, heard.listener(), {}, {}, 3,
                                1);
    ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv2") == 1; }));
    Advance(3.5); // sv2 timed out at 3 s, sv1 (asked at 1 s) still waits
    EXPECT_TRUE(heard.results.empty());
    EXPECT_TRUE(platform::Log::Contains(" - timeout_error"));
    // An attempt's time-out runs from its own start: sv1 was asked at 1 s and ends at 4 s, which
    // this step, up to 4.5 s, passes.
    Advance(1.0);
    ASSERT_EQ(heard.results.size(), 1u);
    const auto& r = heard.results[0];
    EXPECT_EQ(r.error, "timeout_error");
    // The 408 and its text are made on the client's side, as neither host sent an answer. A
    // timed-out result also carries no request handle, so a listener has to check for that.
    EXPECT_EQ(r.status, 408);
    EXPECT_EQ(r.reponse, "Time out");
    EXPECT_FALSE(r.requestId);
    EXPECT_EQ(platform::Http::ActiveCount(), 0); // the timed-out exchanges were aborted
}

TEST_F(RequestTest, ARequestWithOneCandidateEndsWithItsOwnFailure)
{
    struct Case {
        const char* name;
        bool hold;        // isNotChangeHost with a configured host
        const char* root; // the chosen host
        Reply reply;
        std::string error;
        int64_t status;
    };
    // Two ways to end up with one candidate: the hold flag on a configured host, or an address
    // that is not in the server list, which gets no other host even without the flag.
    const std::vector<Case> cases{
        {"held, server error", true, "sv2", {500, "oops"}, "*", 500},
        {"held, time-out", true, "sv2", {200, "{}", nullptr}, "timeout_error", 408},
        {"unknown host, array", false, "other", {200, "[]"}, "unknown_error", 200},
    };
    InitServers();
    Gate& never = api.NewGate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply = c.reply;
        // The table is built before this gate exists, so the time-out case gets it here, on a copy
        // of its reply.
        if (c.error == "timeout_error")
            reply.gate = &never;
        api.reply(c.root, reply);
        // The other host stands ready with a good answer, so an unwanted switch would turn the
        // expected failure into a success.
        api.reply("sv1", {200, R"({"who":"sv1"})"});
        const int sv1Before = api.HitCount("sv1");
        Heard heard;
        WebService::RequestIdPtr group =
            WebService::requestToServer("action=update_jewel", WebService::Method::GET, heard.listener(), {},
                                        {}, 2, 0.5, api.base(c.root), c.hold);
        EXPECT_EQ(group->requestIds->size(), 1u);
        ASSERT_TRUE(RunUntil([&] { return api.HitCount(c.root) > 0; }));
        // Passes both the 0.5 s host change and the 2 s time-out.
        Advance(2.5);
        ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));
        // Leaves time for a second result, which must not come.
        Advance(1.0);
        ASSERT_EQ(heard.results.size(), 1u);
        if (c.error == "*")
            EXPECT_FALSE(heard.results[0].error.empty());
        else
            EXPECT_EQ(heard.results[0].error, c.error);
        EXPECT_EQ(heard.results[0].status, c.status);
        EXPECT_EQ(api.HitCount("sv1"), sv1Before);
    }
}

TEST_F(RequestTest, ChosenConfiguredHostComesFirstAndTheListWraps)
{
    InitServers();
    // The array makes the chosen host fail, which sends the request on. As sv1 is the last in the
    // list, the next candidate is the first one, sv2.
    api.reply("sv1", {200, "[]"});
    api.reply("sv2", {200, R"({"who":"sv2"})"});
    Heard heard;
    WebService::requestToServer("action=get_list_songs", WebService::Method::GET, heard.listener(), {}, {},
                                30, 10, api.base("sv1"));
    ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));
    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].root, "sv1");
    EXPECT_EQ(hits[1].root, "sv2");
    EXPECT_EQ(heard.results[0].data.Get("who"), "sv2");
}

TEST_F(RequestTest, SequenceModeAsksTheNextHostOnlyAfterAFailure)
{
    InitServers();
    Gate& first = api.NewGate();
    api.reply("sv2", {500, "oops", &first});
    api.reply("sv1", {200, R"({"who":"sv1"})"});
    Heard heard;
    // The last argument turns on sequence mode. The empty address still starts at sv2, and the
    // host change is set to 1 s to show that it has no effect here.
    WebService::requestToServer("action=get_list_songs", WebService::Method::GET, heard.listener(), {}, {},
                                60, 1, "", false, true);
    ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv2") == 1; }));
    // Five times the host change; outside sequence mode sv1 would have been asked after 1 s.
    Advance(5.0);
    EXPECT_EQ(api.HitCount("sv1"), 0);
    first.open();
    ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));
    EXPECT_EQ(heard.results[0].data.Get("who"), "sv1");
}

TEST_F(RequestTest, CancellingAnyGroupHandleStopsEveryAttemptAndTimer)
{
    struct Case {
        const char* name;
        int handle;       // which group handle cancels: 0 the returned one, 1 the latest from callBackId
        bool bothStarted; // cancel after the second host was asked
    };
    const std::vector<Case> cases{
        {"first handle, before the host change", 0, false},
        {"first handle, both hosts asked", 0, true},
        {"latest handle, both hosts asked", 1, true},
    };
    InitServers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An opened gate stays open, so each case needs two new ones.
        Gate& gate2 = api.NewGate();
        Gate& gate1 = api.NewGate();
        api.reply("sv2", {200, R"({"who":"sv2"})", &gate2});
        api.reply("sv1", {200, R"({"who":"sv1"})", &gate1});
        const int sv1Before = api.HitCount("sv1");
        const int sv2Before = api.HitCount("sv2");
        Heard heard;
        std::vector<WebService::RequestIdPtr> handles;
        // The id callback runs before requestToServer returns, so handles[0] comes from the
        // callback and the returned handle is stored after it. Once the second host has started,
        // back() is the handle the callback got last.
        handles.push_back(WebService::requestToServer(
            "action=get_top_leaderboard", WebService::Method::GET, heard.listener(),
            [&](const WebService::RequestIdPtr& h) { handles.push_back(h); }, {}, 5, 1));
        ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv2") == sv2Before + 1; }));
        if (c.bothStarted) {
            // Reaches the 1 s host change but stays well inside the 5 s time-out.
            Advance(1.0);
            ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv1") == sv1Before + 1; }));
        }
        WebService::networkCancel(c.handle == 0 ? handles[0] : handles.back());
        // The handles share one array, so the first one shows the second host's attempt too. A
        // slot is empty when its host was never asked.
        for (const auto& attempt : *handles[0]->requestIds)
            if (attempt)
                EXPECT_TRUE(attempt->isCancelled());
        // Lets the held replies go after the cancel, so an attempt that had survived would now
        // reach the listener.
        gate2.open();
        gate1.open();
        Advance(8.0); // past the host change and every time-out
        EXPECT_TRUE(heard.results.empty());
        // Without a second start the count stays as it was, which shows that the cancel also
        // stopped the change-host timer.
        EXPECT_EQ(api.HitCount("sv1"), sv1Before + (c.bothStarted ? 1 : 0));
        EXPECT_EQ(platform::Http::ActiveCount(), 0);
    }
}

TEST_F(RequestTest, NetworkRequestAloneTimesOutOrReports)
{
    InitServers();
    Gate& never = api.NewGate();
    api.reply("sv2", {200, "{}", &never});
    api.reply("sv1", {404, "missing"});
    Heard slow, missing;
    // Both requests get a time-out of 1 s. The 404 is awaited in frames of 0 s, so the slow one
    // can't time out before the Advance below.
    auto a = WebService::networkRequest(api.base("sv2") + "zuzavaravud/index.php", WebService::Method::GET,
                                        slow.listener(), {}, 1);
    auto b = WebService::networkRequest(api.base("sv1") + "zuzavaravud/index.php", WebService::Method::GET,
                                        missing.listener(), {}, 1);
    ASSERT_TRUE(RunUntil([&] { return !missing.results.empty(); }));
    EXPECT_EQ(missing.results[0].status, 404);
    EXPECT_FALSE(missing.results[0].error.empty());
    // The body "missing" is not passed on for an error status; the listener gets the status and
    // the error text.
    EXPECT_TRUE(missing.results[0].reponse.empty());
    // A lone request has no group, so the result carries the very handle that the call returned.
    EXPECT_EQ(missing.results[0].requestId, b);
    // Either request may have arrived first. Neither was given a key, so the check holds in both
    // orders.
    EXPECT_TRUE(api.Hits()[0].apiKey.empty()); // no key given, no header
    Advance(1.2);
    ASSERT_EQ(slow.results.size(), 1u);
    EXPECT_EQ(slow.results[0].error, "timeout_error");
    EXPECT_TRUE(a->isTimedOut());
}

} // namespace

// A host that takes the request and then sends nothing fails once the stall limit passes, on the
// wall clock, even while the game clock (and so the request's own time-out) stands still.
TEST_F(RequestTest, AHostThatSendsNothingFailsAtTheStallLimit)
{
    InitServers();
    // Starts from the current settings, so the key and the other values from SetUp stay in force.
    Library::LibrarySettings settings = Library::LibrarySettings::Current();
    // Set after InitServers(), so a new limit takes effect without another Init.
    settings.apiStallSeconds = 1;
    Library::LibrarySettings::Configure(settings);
    Gate& never = api.NewGate();
    api.reply("sv2", {200, R"({"who":"sv2"})", &never});
    Heard heard;
    const auto start = std::chrono::steady_clock::now();
    WebService::networkRequest(api.base("sv2") + "zuzavaravud/index.php?action=get_data_state",
                               WebService::Method::GET, heard.listener(), {}, 0);
    ASSERT_TRUE(RunUntil([&] { return !heard.results.empty(); }));
    // Leaves room around the 1 s limit, yet stays below the 20 s after which the gate would let
    // the reply through and RunUntil would give up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(heard.results[0].error.empty());
    // Releases the server's waiting handler now that the result is in.
    never.open();
}
