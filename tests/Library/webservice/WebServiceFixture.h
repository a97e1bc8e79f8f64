// WebServiceFixture: a fresh data folder, known device facts and WebService set up on the two
// loopback API hosts of an ApiServer.
#pragma once

#include "ApiServer.h"
#include "Library/LibrarySettings.h"
#include "Library/WebService.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace webservice_test {

// Gives a WebService test its own data folder, fixed device facts and two loopback hosts. SetUp
// configures the settings but leaves Init to InitServers(), so a test can put a cache file in
// place first. A Heard passes its listener to a request and keeps the results in order of arrival.
inline constexpr const char* kApiKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

class WebServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // Two random numbers keep test processes that run side by side out of each other's folder.
        dataDir = std::filesystem::temp_directory_path() /
                  ("tambrel-webservice-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dataDir);
        platform::Device::SetDataPath(dataDir.string());
        platform::Device::SetSystemLanguage("Vietnamese");
        platform::Device::SetScreenSize(1080, 1920);
        Library::LibrarySettings settings;
        settings.apiKey = kApiKey;
        settings.versionCode = TAMBREL_VERSION_CODE;
        settings.packageName = "com.tambrel.game";
        Library::LibrarySettings::Configure(settings);
        platform::Log::SetQuiet(true);
        platform::Log::StartCapture();
    }

    void TearDown() override
    {
        platform::Log::StopCapture();
        std::error_code ignored;
        // With an error code a folder that can't be removed does not throw out of TearDown.
        std::filesystem::remove_all(dataDir, ignored);
    }

    // Init on the two hosts, "sv2" first, as start-up does.
    void InitServers()
    {
        Library::WebService::Init("zuzavaravud", std::vector<Library::WebService::HttpServerInfo>{
                                                     {0, api.base("sv2"), "sv2"},
                                                     {1, api.base("sv1"), "sv1"},
                                                 });
    }

    ApiServer api;
    std::filesystem::path dataDir;
};

// Collects what a request's listener hears.
struct Heard {
    std::vector<Library::WebService::ResultNetwork> results;
    Library::WebService::Listener listener()
    {
        // Captures this, so the Heard must stay in place until the request has ended.
        return [this](const Library::WebService::ResultNetwork& r) { results.push_back(r); };
    }
};

} // namespace webservice_test
