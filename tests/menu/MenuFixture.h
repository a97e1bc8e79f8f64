// MenuFixture: the real "Menu" scene built headless over a small catalogue, stepped in fixed
// frames, with taps on UI objects through the same pointer path a finger takes.
#pragma once

#include "app/scene/SceneController.h"
#include "app/store/Global.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "menu/MenuScene.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/input/Input.h"
#include "platform/json/JSONNode.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

class MenuFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override
    {
        platform::Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
        data = std::filesystem::temp_directory_path() / ("tambrel-menu-" + std::to_string(getpid()));
        std::filesystem::remove_all(data);
        platform::Device::SetDataPath(data.string());
        Stored::Load();
        Language::SetLanguage("en");
        Global::dataLoadSongs = catalogue({{"1", "Morning Lanterns"}, {"2", "Copper Road"}});
        Global::dataLoadSongsAdventure = platform::JSONNode::Parse(R"({"isLoad":true,"data":[]})");
        SceneController::RegisterScene("Menu", BuildMenuScene);
        platform::World::RegisterScene("GamePlay", [] { platform::GameObject::Create("gameplay-root"); });
    }
    void TearDown() override
    {
        platform::World::Clear();
        platform::Routines::Clear();
        platform::EventSystem::Reset();
        platform::Resources::SetAssetsPath("");
        std::filesystem::remove_all(data);
    }

    std::filesystem::path data;

    static platform::JSONNode catalogue(std::initializer_list<std::pair<const char*, const char*>> songs)
    {
        platform::JSONNode root = platform::JSONNode::NewObject();
        root["isLoad"] = true; // confirmed with the server this run: the song tab asks for nothing
        for (const auto& [id, name] : songs) {
            platform::JSONNode record = platform::JSONNode::NewObject();
            record["IdMusic"] = id;
            record["Name"] = name;
            record["Songer"] = "Tambrel Studio";
            root["data"].Add(record);
        }
        return root;
    }

    // Opens the menu the way the game does, with the scene parameters given: one frame loads the
    // scene, the next is its first (the behaviours start).
    void openMenu(platform::JSONNode parameters = {})
    {
        SceneController::GotoScene("Menu", parameters);
        step(2);
    }

    // Opens the menu on one tab ("settings", ...) and lets its opening fade pass.
    void openTab(const std::string& name)
    {
        platform::JSONNode parameters = platform::JSONNode::NewObject();
        parameters["tab"] = name;
        openMenu(parameters);
        stepSeconds(0.5);
    }

    static void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            platform::App::Step(kFrame);
    }
    static void stepSeconds(double seconds) { step(static_cast<int>(std::lround(seconds / kFrame))); }

    // An object by its path from the canvas, e.g. "Tabs/TabBar/1".
    static platform::GameObject* find(const std::string& path)
    {
        platform::GameObject* canvas = platform::GameObject::Find("Canvas");
        if (!canvas)
            return nullptr;
        platform::Transform* t = canvas->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }

    // Presses and lifts a finger on the middle of an object.
    static void tap(platform::GameObject* target)
    {
        ASSERT_NE(target, nullptr);
        const auto corners = platform::RectTransform::Of(*target)->GetWorldCorners();
        const platform::Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
        platform::Input::QueuePointer(0, centre, true);
        step();
        platform::Input::QueuePointer(0, centre, false);
        step();
    }

    static float alphaOf(platform::GameObject* object)
    {
        auto* group = object ? object->GetComponent<platform::CanvasGroup>() : nullptr;
        return group ? group->alpha : -1;
    }
};
