// MediaServer: a media host for the download tests: cpp-httplib on a loopback port and a thread of
// its own, serving files by path under /api/ and /graph/, with a status to answer instead and a gate
// that holds the second half of a body until the test lets it go.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class MediaServer {
public:
    MediaServer()
    {
        server.Get(R"(/(api|graph)/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string body;
            int status = 200;
            bool gated = false;
            {
                std::lock_guard lock(mutex);
                std::string target = req.target.empty() ? req.path : req.target;
                requests.push_back(target);
                auto failing = statuses.find(req.path);
                if (failing != statuses.end())
                    status = failing->second;
                auto file = files.find(req.path);
                if (status == 200 && file == files.end())
                    status = 404;
                if (status == 200) {
                    body = file->second;
                    gated = gatedPaths.count(req.path) > 0;
                }
            }
            res.status = status;
            if (status != 200) {
                res.set_content("missing", "text/plain");
                return;
            }
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [this, body, gated](size_t offset, size_t, httplib::DataSink& sink) {
                                         const size_t half = body.size() / 2;
                                         if (gated && offset < half) {
                                             sink.write(body.data(), half);
                                             return true;
                                         }
                                         if (gated)
                                             waitForGate();
                                         sink.write(body.data() + offset, body.size() - offset);
                                         return true;
                                     });
        });
        // One request a connection, so stopping the server never waits out a kept-alive client.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~MediaServer()
    {
        openGate();
        server.stop();
        thread.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    std::string mediaBase() const { return base() + "api/"; }

    void Put(const std::string& path, std::string body)
    {
        std::lock_guard lock(mutex);
        files[path] = std::move(body);
    }
    void Fail(const std::string& path, int status)
    {
        std::lock_guard lock(mutex);
        statuses[path] = status;
    }
    // The body's second half waits for openGate.
    void Gate(const std::string& path)
    {
        std::lock_guard lock(mutex);
        gatedPaths[path] = true;
    }
    void openGate()
    {
        std::lock_guard lock(mutex);
        gateOpen = true;
        gateChanged.notify_all();
    }

    std::vector<std::string> Requests()
    {
        std::lock_guard lock(mutex);
        return requests;
    }

private:
    void waitForGate()
    {
        std::unique_lock lock(mutex);
        // Bounded, so a failing test cannot hang the run.
        gateChanged.wait_for(lock, std::chrono::seconds(10), [this] { return gateOpen; });
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable gateChanged;
    bool gateOpen = false;
    std::map<std::string, std::string> files;
    std::map<std::string, int> statuses;
    std::map<std::string, bool> gatedPaths;
    std::vector<std::string> requests;
};

} // namespace testing_support
