// Connections that hold the services: headers trickled a byte at a time, more clients than the
// services serve at once, and the worker threads a burst leaves behind.
#include "tools/services/ServicesHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace services;
using namespace services::test;

namespace {

using Clock = std::chrono::steady_clock;

// True once the services have closed the connection (a read gives its end), within the wait.
bool closedWithin(int fd, std::chrono::milliseconds wait)
{
    const auto until = Clock::now() + wait;
    char byte;
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0)
            return true;
    }
    return false;
}

std::vector<int> openHeldConnections(int port, int count, const std::string& firstBytes)
{
    std::vector<int> held;
    for (int i = 0; i < count; ++i) {
        const int fd = connectLoopback(port);
        EXPECT_GE(fd, 0);
        if (fd < 0)
            break;
        send(fd, firstBytes.data(), firstBytes.size(), MSG_NOSIGNAL);
        held.push_back(fd);
    }
    return held;
}

} // namespace

TEST(ServicesConnections, HeadersTrickledAByteAtATimeAreCutAtTheirDeadline)
{
    ServicesHarness services({"--header-seconds", "2"});
    std::vector<int> held =
        openHeldConnections(services.port(), 20, "GET /__admin/health HTTP/1.1\r\nX-Slow: ");
    // Each byte comes well within the read time-out, so only a deadline over the whole headers ends them.
    const auto start = Clock::now();
    std::vector<bool> open(held.size(), true);
    size_t stillOpen = held.size();
    while (stillOpen > 0 && Clock::now() - start < std::chrono::seconds(6)) {
        for (size_t i = 0; i < held.size(); ++i) {
            if (!open[i])
                continue;
            if (send(held[i], "a", 1, MSG_NOSIGNAL) != 1 ||
                closedWithin(held[i], std::chrono::milliseconds(20))) {
                open[i] = false;
                --stillOpen;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(stillOpen, 0u) << "trickling clients kept their connections past the header deadline";
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500)) << "cut before the deadline";
    for (int fd : held)
        close(fd);
    EXPECT_EQ(services.get("/__admin/health").status, 200);
}

TEST(ServicesConnections, PastTheCapANewClientIsRefusedAtOnceAndServedOnceTheHeldOnesTimeOut)
{
    // A held connection that sends nothing more is cut when a read has waited the library's read
    // time-out (5 s), before its header deadline: the refused client must ask within that.
    constexpr int kCap = 40;
    constexpr auto kSilenceCut = std::chrono::seconds(5);
    ServicesHarness services({"--max-connections", std::to_string(kCap), "--header-seconds", "10"});
    const int threadsBefore = procStatus(services.pid(), "Threads");
    const auto opened = Clock::now();
    std::vector<int> held = openHeldConnections(services.port(), kCap, "GET /__admin/health HTTP/1.1\r\n");
    // The cap is full once every held connection has its worker; on a loaded machine the accepting
    // thread may take a while to get there, and a client asking before would be served, not refused.
    int threads = threadsBefore;
    while (threads < threadsBefore + kCap && Clock::now() - opened < kSilenceCut / 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        threads = procStatus(services.pid(), "Threads");
    }
    ASSERT_GE(threads, threadsBefore + kCap) << "the held connections were not all admitted";
    const auto asked = Clock::now();
    HttpReply busy = services.get("/__admin/health", {}, 5);
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(3));
    ASSERT_LT(Clock::now() - opened, kSilenceCut) << "the held connections may have been cut already";
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.json()["error"], "busy");

    // The held connections never finish their headers; once they are cut, health is served again.
    bool served = false;
    while (!served && Clock::now() - opened < kSilenceCut * 4) {
        served = services.get("/__admin/health", {}, 5).status == 200;
        if (!served)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(served);
    EXPECT_GE(Clock::now() - opened, kSilenceCut - std::chrono::milliseconds(500))
        << "served before the held connections were cut: the cap did not hold them";
    for (int fd : held)
        close(fd);
    // However the refusals fell into its once-a-second lines, the log counts them.
    const std::string log = services.stderrText();
    EXPECT_NE(log.find("connections: 40 are open, the most served at once"), std::string::npos) << log;
}

namespace {

// A client that declares a body and sends it at its own pace; it notes when the services answered
// or closed, and what they answered.
struct PacedBody {
    const char* what;
    size_t declared;                           // Content-Length
    size_t bytesPerTick;                       // sent every 100 ms until the whole body is sent
    bool servedWhole;                          // the services answer the request itself
    std::chrono::milliseconds soonest, latest; // when the services end it, from the end of the headers
};

struct PacedOutcome {
    std::chrono::milliseconds ended{0};
    std::string reply;
};

PacedOutcome sendPaced(int port, const PacedBody& c)
{
    PacedOutcome out;
    const int fd = connectLoopback(port);
    if (fd < 0)
        return out;
    const std::string headers = "POST /sv2/api/zuzavaravud/index.php?" + ServicesHarness::deviceQuery() +
                                "&action=get_data_state HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "x-api-key: " +
                                std::string(kTestApiKey) +
                                "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " +
                                std::to_string(c.declared) + "\r\n\r\nx=";
    send(fd, headers.data(), headers.size(), MSG_NOSIGNAL);
    const auto start = Clock::now();
    size_t sent = 2;
    const std::string tick(c.bytesPerTick, 'a');
    while (Clock::now() - start < std::chrono::seconds(20)) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0)
            break;
        if (sent < c.declared) {
            const size_t n = std::min(tick.size(), c.declared - sent);
            if (send(fd, tick.data(), n, MSG_NOSIGNAL) != static_cast<ssize_t>(n))
                break;
            sent += n;
        }
    }
    out.ended = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    out.reply = readHttpReply(fd);
    close(fd);
    return out;
}

} // namespace

TEST(ServicesConnections, ABodyIsCutWhenItComesTooSlowlyOrTakesTooLongWhateverItDeclares)
{
    using std::chrono::milliseconds;
    ServicesHarness services(
        {"--body-seconds", "5", "--body-grace-seconds", "2", "--min-body-bytes-per-second", "1000"});
    const std::vector<PacedBody> cases = {
        // A byte every 100 ms, 8 MB declared: far below the least rate, cut as the grace ends.
        {"trickled", 8'000'000, 1, false, milliseconds(1500), milliseconds(4000)},
        // Twice the least rate, but a body that would take over an hour: cut at the whole-body deadline.
        {"endless", 8'000'000, 200, false, milliseconds(4500), milliseconds(8000)},
        // A slow but honest client: 6 KB in about 3 s, longer than the grace, above the least rate.
        {"slow and whole", 6'000, 200, true, milliseconds(2000), milliseconds(5000)},
        // A small body must be whole within the grace: in 1.5 s it is served, over 3 s it is cut.
        {"small within the grace", 300, 20, true, milliseconds(1000), milliseconds(2500)},
        {"small past the grace", 300, 10, false, milliseconds(1500), milliseconds(3000)},
    };
    std::vector<std::future<PacedOutcome>> running;
    for (const PacedBody& c : cases)
        running.push_back(
            std::async(std::launch::async, [&services, c] { return sendPaced(services.port(), c); }));
    for (size_t i = 0; i < cases.size(); ++i) {
        const PacedBody& c = cases[i];
        const PacedOutcome out = running[i].get();
        EXPECT_GE(out.ended, c.soonest) << c.what;
        EXPECT_LE(out.ended, c.latest) << c.what;
        if (c.servedWhole)
            EXPECT_EQ(out.reply.rfind("HTTP/1.1 200", 0), 0u) << c.what << ": " << out.reply;
        else
            EXPECT_EQ(out.reply.rfind("HTTP/1.1 200", 0), std::string::npos) << c.what << ": " << out.reply;
    }
    EXPECT_EQ(services.get("/__admin/health").status, 200);
}

TEST(ServicesConnections, TheWorkersOfABurstEndOnceItIsOver)
{
    ServicesHarness services({"--idle-worker-seconds", "1"});
    const int before = procStatus(services.pid(), "Threads");
    std::vector<int> held = openHeldConnections(services.port(), 200, "GET /__admin/health HTTP/1.1\r\n");
    int during = 0;
    for (int i = 0; i < 50 && during < 200; ++i) {
        during = procStatus(services.pid(), "Threads");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(during, 200) << "each held connection has a worker";
    for (int fd : held)
        close(fd);
    int after = during;
    for (int i = 0; i < 100 && after > before + 8; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        after = procStatus(services.pid(), "Threads");
    }
    EXPECT_LE(after, before + 8) << "threads before the burst: " << before << ", during: " << during;
    EXPECT_EQ(services.get("/__admin/health").status, 200);
}
