// ApiServer: a cpp-httplib stand-in for the two API hosts on one loopback port, on a thread of the
// test. Each server root ("sv2", "sv1", ...) answers as the test tells it, and every request is
// recorded; ApiFrames drives the engine's frames and the HTTP client from the test's thread.
#pragma once

#include "platform/core/Time.h"
#include "platform/net/Http.h"
#include "support/FrameLoop.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webservice_test {

// Holds a server handler until the test lets it go (or a generous limit passes, so a failing test
// cannot hang the run).
class Gate {
public:
    void open()
    {
        std::lock_guard lock(mutex);
        isOpen = true;
        cv.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(20), [this] { return isOpen; });
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    bool isOpen = false;
};

struct Hit {
    std::string root;   // "sv2"
    std::string method; // "GET" or "POST"
    std::string path;
    std::string query;  // the raw query text, as sent
    std::string apiKey; // the "x-api-key" header
    std::string body;
};

// What a server root answers: a status and a body, optionally after a gate opens.
struct Reply {
    int status = 200;
    std::string body = "{}";
    Gate* gate = nullptr;
};

class ApiServer {
public:
    ApiServer()
    {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            const std::string root = req.matches[1];
            Reply reply;
            {
                std::lock_guard lock(mutex);
                std::string target = req.target;
                const size_t q = target.find('?');
                hits.push_back(Hit{root, req.method, req.path,
                                   q == std::string::npos ? "" : target.substr(q + 1),
                                   req.get_header_value("x-api-key"), req.body});
                auto found = replies.find(root);
                if (found != replies.end())
                    reply = found->second;
            }
            if (reply.gate)
                reply.gate->wait();
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        };
        server.Get(R"(/(\w+)/api/zuzavaravud/index\.php)", handler);
        server.Post(R"(/(\w+)/api/zuzavaravud/index\.php)", handler);
        // One request a connection, so stopping the server never waits for an idle keep-alive.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~ApiServer()
    {
        for (auto& gate : gates)
            gate->open();
        server.stop();
        thread.join();
    }

    std::string base(const std::string& root) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + root + "/api/";
    }

    void reply(const std::string& root, Reply r)
    {
        std::lock_guard lock(mutex);
        replies[root] = std::move(r);
    }

    // A gate owned by the server, so that handlers still waiting on it at the end are let go.
    Gate& NewGate()
    {
        std::lock_guard lock(mutex);
        gates.push_back(std::make_unique<Gate>());
        return *gates.back();
    }

    std::vector<Hit> Hits()
    {
        std::lock_guard lock(mutex);
        return hits;
    }
    int HitCount(const std::string& root)
    {
        int n = 0;
        for (const Hit& h : Hits())
            n += h.root == root ? 1 : 0;
        return n;
    }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::vector<Hit> hits;
    std::map<std::string, Reply> replies;
    std::vector<std::unique_ptr<Gate>> gates;
};

// One engine frame plus the HTTP client's upkeep. A frame of 0 s lets transfers finish while the
// game clock, and so every timer, stands still.
inline void Frame(double seconds = 0)
{
    testing_support::StepFrame(seconds);
    platform::Http::Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Frames of 0 s until done() holds (false after a generous wall-clock limit).
inline bool RunUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        Frame(0);
    }
    return true;
}

// Moves the game clock on by seconds in steps of 0.1 s, running the client between them.
inline void Advance(double seconds)
{
    for (double t = 0; t < seconds - 1e-9; t += 0.1)
        Frame(0.1);
}

} // namespace webservice_test
