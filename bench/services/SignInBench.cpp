// The game's sign-in exchange end to end on loopback: UserController::InsertUser through the web
// client to a tambrel-services in this process and back, score merge and all, frame by frame as
// the game polls it. The services' password hash, at their default cost, is part of every sign-in.
#include "Library/WebService.h"
#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/services/UserController.h"
#include "app/store/ConfigApp.h"
#include "app/store/Stored.h"
#include "platform/App.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "tools/services/Options.h"
#include "tools/services/Server.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const std::string kAssets = std::string(TAMBREL_SOURCE_DIR) + "/assets";

// The services served from a thread of the benchmark.
struct Loopback {
    std::unique_ptr<services::ServicesServer> server;
    std::thread serving;
    int port = -1;
    bool signedUp = false;
    std::string apiKey;
    std::filesystem::path data;

    explicit Loopback(int iterations)
    {
        std::string error;
        auto options = services::parseServicesOptions({"--fixture", kAssets + "/fixture", "--catalogue",
                                                       kAssets + "/Data", "--media", kAssets, "--port", "0",
                                                       "--pbkdf2-iterations", std::to_string(iterations)},
                                                      error);
        apiKey = options->apiKey;
        data = std::filesystem::temp_directory_path() /
               ("tambrel-bench-signin-" + std::to_string(getpid()) + "-" + std::to_string(iterations));
        server = std::make_unique<services::ServicesServer>(*options);
        port = server->bind();
        serving = std::thread([this] { server->run(); });
    }
    ~Loopback()
    {
        server->stop();
        serving.join();
        std::filesystem::remove_all(data);
    }
    // Points the game's client and stores at these services.
    void use()
    {
        platform::Log::SetQuiet(true);
        platform::Device::SetDataPath(data.string());
        Stored::Load();
        LevelData::Load();
        LevelDataAdventure::Load();
        ConfigApp::X_API_KEY = apiKey;
        Library::LibrarySettings::Configure(ConfigApp::ForLibrary());
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        Library::WebService::Init(
            "zuzavaravud", std::vector<Library::WebService::HttpServerInfo>{{0, base + "/sv2/api/", "sv2"},
                                                                            {1, base + "/sv1/api/", "sv1"}});
    }
};

bool exchange(platform::JSONNode user)
{
    bool done = false, ok = false;
    UserController::InsertUser(
        user,
        [&] {
            done = true;
            ok = true;
        },
        [&](const std::map<std::string, std::string>&) { done = true; });
    while (!done)
        platform::App::Step(0);
    return ok;
}

platform::JSONNode account(const char* type)
{
    platform::JSONNode user = platform::JSONNode::NewObject();
    user.Add("UserName", "bench_player");
    user.Add("Pwd", "bench-password-1");
    user.Add("type", type);
    return user;
}

// The services and the game's stores, made once: the benchmark function runs more than once, and the
// game's client keeps the hosts it was first given.
Loopback& loopback()
{
    static std::unique_ptr<Loopback> slot;
    if (!slot) {
        slot = std::make_unique<Loopback>(services::ServicesOptions{}.pbkdf2Iterations);
        // The serving thread may take a moment to listen.
        for (int attempt = 0; attempt < 100 && !slot->signedUp; ++attempt) {
            slot->use();
            slot->signedUp = exchange(account("signup"));
            if (!slot->signedUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    slot->use();
    return *slot;
}

void BM_SignInExchange(benchmark::State& state)
{
    Loopback& services = loopback();
    if (!services.signedUp) {
        state.SkipWithError("the sign-up was refused");
        return;
    }
    const platform::JSONNode user = account("signin");
    for (auto _ : state) {
        // A signed-in device would send its record's id; each round signs in as a fresh device.
        Stored::SaveDataApp("User", platform::JSONNode::NewObject());
        if (!exchange(user)) {
            state.SkipWithError("a sign-in failed");
            break;
        }
    }
}
BENCHMARK(BM_SignInExchange)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
