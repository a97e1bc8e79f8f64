// StoreFixture: a fresh data folder and assets folder per test, and helpers that read and write the
// enciphered files the way the game stores them.
#pragma once

#include "Library/Crypto.h"
#include "Library/libFile.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/json/JSONNode.h"
#include "platform/json/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// Gives a test its own folder with "data" and "assets" inside, points the platform layer at them,
// resets Settings and captures the log; TearDown undoes the paths and the capture and deletes the
// folder. readFile and writeFile go through libFile and its cipher, while readRaw and writeRaw
// touch the plain bytes. The stores' own static state is not reset here, so a test that loads
// twice must clear it itself.
class StoreFixture : public ::testing::Test {
protected:
    std::filesystem::path root;

    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart, and the test name
        // separates tests within one process.
        root = std::filesystem::temp_directory_path() /
               ("tambrel-stores-" + std::to_string(getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Process ids are reused, so a run that died before TearDown may have left a folder of
        // this name.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "assets");
        platform::Settings::Reset();
        platform::Device::SetDataPath((root / "data").string());
        platform::Resources::SetAssetsPath((root / "assets").string());
        platform::Log::SetQuiet(true);
        platform::Log::StartCapture();
    }
    void TearDown() override
    {
        platform::Log::StopCapture();
        platform::Device::SetDataPath("");
        platform::Resources::SetAssetsPath("");
        std::filesystem::remove_all(root);
    }

    std::filesystem::path dataFile(const std::string& name) const { return root / "data" / name; }
    bool exists(const std::string& name) const { return std::filesystem::exists(dataFile(name)); }

    // The deciphered content of a data file, none when unreadable.
    platform::JSONNode readFile(const std::string& name) const
    {
        return Library::libFile::LoadFileJson(name);
    }
    void writeFile(const std::string& name, const std::string& json) const
    {
        // A failed ASSERT returns only from this helper: the test is marked as failed but goes on.
        ASSERT_TRUE(Library::libFile::SaveFileJson(name, platform::JSONNode::Parse(json)));
    }
    void writeRaw(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the caller goes on.
        std::ofstream(dataFile(name), std::ios::binary) << bytes;
    }
    std::string readRaw(const std::string& name) const
    {
        std::ifstream in(dataFile(name), std::ios::binary);
        // A missing file gives an empty string, the same as an empty one; use exists to tell them
        // apart.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeAsset(const std::string& name, const std::string& text) const
    {
        // The name may hold a folder, as "Data/data" does, and the stream would not create it.
        std::filesystem::create_directories((root / "assets" / name).parent_path());
        std::ofstream(root / "assets" / name, std::ios::binary) << text;
    }
};
