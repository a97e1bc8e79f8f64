// What instances on one database share beyond the players: the request summary and the admin's
// data-state override.
#include "tools/services/ServicesHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <thread>

using namespace services;
using namespace services::test;

namespace {

// Each instance writes its counts and reads the override once a second; this waits for that.
bool within(std::chrono::seconds limit, const std::function<bool()>& done)
{
    // steady_clock does not move when the system time is set, so the limit holds either way.
    const auto until = std::chrono::steady_clock::now() + limit;
    // The condition is tried before the deadline is looked at, so it runs at least once and once
    // more after the last sleep. The limit does not cut short a check under way: a slow request
    // inside done() can carry the wait past it.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Finds the count by action and status together. A missing row gives 0, so a caller polling for a
// count needs no special case before the row first appears.
long long requestsOf(const Json& summary, const std::string& action, int status)
{
    for (const Json& row : summary)
        if (row["action"] == action && row["status"] == status)
            return row["requests"].get<long long>();
    return 0;
}

} // namespace

TEST(ServicesSharedState, TheSummaryCountsEveryInstancesAnswersByActionAndStatus)
{
    ServicesHarness first;
    // The first harness has to exist before this line, since its database address is passed on.
    // Locals are destroyed in reverse order, so the second process goes before the first one's
    // folder.
    ServicesHarness second({"--db", first.database()});
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(first.api("get_data_state").status, 200);
    ASSERT_EQ(second.api("get_list_songs", {{"limitStart", "0"}}).status, 200);
    // No such action exists, so this 400 must turn up under "other" and not under its own name.
    ASSERT_EQ(second.api("drop_tables").status, 400);
    // Refused with 401, yet still counted under its action, in a row apart from the 200 answers.
    ASSERT_EQ(second.get("/sv2/zuzavaravud/index.php?action=get_data_state").status, 401);
    // A request outside index.php has no action of its own; the summary files it under "media".
    ASSERT_EQ(second.get("/api/songs/none.mid").status, 404);

    // The instance asked writes its own counts first; the other's arrive within its second.
    Json summary;
    EXPECT_TRUE(within(std::chrono::seconds(5), [&] {
        // Assigned to the outer variable so that a failure prints the last summary seen.
        summary = first.get("/__admin/summary").json();
        return requestsOf(summary, "get_data_state", 200) == 3 &&
               requestsOf(summary, "get_list_songs", 200) == 1 && requestsOf(summary, "other", 400) == 1 &&
               requestsOf(summary, "get_data_state", 401) == 1 && requestsOf(summary, "media", 404) == 1;
    })) << dumpJson(summary);
    // A time in milliseconds has thirteen digits; one stored in seconds by mistake would fall far
    // below this floor.
    for (const Json& row : summary)
        EXPECT_GT(row["lastMs"].get<long long>(), 1700000000000LL) << dumpJson(row);

    // An action nobody knows is counted as "other" however it is spelled, so the summary stays bounded.
    for (int i = 0; i < 20; ++i)
        second.api("unknown_" + std::to_string(i));
    EXPECT_TRUE(within(std::chrono::seconds(5), [&] {
        summary = second.get("/__admin/summary").json();
        // 21 is the one drop_tables from above plus these twenty.
        return requestsOf(summary, "other", 400) == 21;
    })) << dumpJson(summary);
    // The requests above make five pairs of action and status. Twenty rows for the invented names
    // would break the bound of 8.
    EXPECT_LE(summary.size(), 8u) << dumpJson(summary);

    // Cleared through one instance and read through the other without a wait. The three counts
    // were already in the shared summary, so first has none of them left to write afterwards.
    ASSERT_EQ(second.del("/__admin/summary").status, 200);
    EXPECT_EQ(requestsOf(first.get("/__admin/summary").json(), "get_data_state", 200), 0);
}

TEST(ServicesSharedState, TheSummaryKeepsTheCountsOfAnInstanceThatStops)
{
    ServicesHarness first;
    // Held by pointer so it can be destroyed in mid-test while first keeps running.
    auto second = std::make_unique<ServicesHarness>(std::vector<std::string>{"--db", first.database()});
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(second->api("get_top_leaderboard").status, 200);
    ASSERT_TRUE(second->stop());
    second.reset();
    // Read at once, with no polling: the counts still held in memory must have reached the
    // database before the process ended.
    EXPECT_EQ(requestsOf(first.get("/__admin/summary").json(), "get_top_leaderboard", 200), 5);
}

TEST(ServicesSharedState, ADataStateOverrideReachesEveryInstanceAndItsClearingToo)
{
    ServicesHarness first;
    ServicesHarness second({"--db", first.database()});
    // The answer before any override, kept as the text that clearing must bring back.
    const std::string fromFile = dumpJson(first.api("get_data_state").json());
    auto stateOf = [](ServicesHarness& services) { return dumpJson(services.api("get_data_state").json()); };

    ASSERT_EQ(first.postJson("/__admin/data_state", R"({"numSaveMe": 7})").status, 200);
    EXPECT_EQ(stateOf(first), R"({"data":{"numSaveMe":7}})") << "the instance asked answers it at once";
    EXPECT_TRUE(
        within(std::chrono::seconds(5), [&] { return stateOf(second) == R"({"data":{"numSaveMe":7}})"; }));

    // An instance started later takes it up before its first answer.
    ServicesHarness third({"--db", first.database()});
    EXPECT_EQ(stateOf(third), R"({"data":{"numSaveMe":7}})");

    // Cleared by an instance other than the one that set it, so either may undo the other's
    // override. It answers the old state at once, while the other two are given time to notice.
    ASSERT_EQ(second.del("/__admin/data_state").status, 200);
    EXPECT_EQ(stateOf(second), fromFile);
    EXPECT_TRUE(within(std::chrono::seconds(5),
                       [&] { return stateOf(first) == fromFile && stateOf(third) == fromFile; }));
}
