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
    // The held headers' deadline is long enough that a busy machine cannot cut them before the refused
    // client asks, and the refusal, well under it, is plainly not a wait for it.
    ServicesHarness services({"--max-connections", "40", "--header-seconds", "6"});
    std::vector<int> held = openHeldConnections(services.port(), 40, "GET /__admin/health HTTP/1.1\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto asked = Clock::now();
    HttpReply busy = services.get("/__admin/health", {}, 5);
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(3));
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.json()["error"], "busy");

    // The held connections never finish their headers; once they are cut, health is served again.
    bool served = false;
    for (int i = 0; i < 120 && !served; ++i) {
        served = services.get("/__admin/health", {}, 5).status == 200;
        if (!served)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(served);
    for (int fd : held)
        close(fd);
    // However the refusals fell into its once-a-second lines, the log counts them.
    const std::string log = services.stderrText();
    EXPECT_NE(log.find("connections: 40 are open, the most served at once"), std::string::npos) << log;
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
