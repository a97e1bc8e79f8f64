// Shared fixture for the UI tests: a fresh world with one 720×1280 canvas, and helpers that make
// UI objects placed in one call.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace platform::testing {

class UITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        World::Clear();
        Time::Reset();
        EventSystem::Reset();
        Canvas::SetScreenSize(720, 1280);
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    void TearDown() override { World::Clear(); }

    // A child object with a point anchor at `anchor`, pivot at the centre unless given.
    GameObject* make(const char* name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size,
                     Vector2 pivot = {0.5f, 0.5f})
    {
        GameObject* g = GameObject::Create(name, parent ? parent : &canvasObject->transform());
        RectTransform::Of(*g)->Place(anchor, pivot, position, size);
        return g;
    }

    // One frame of the main loop with the given touches (injected straight into the event system).
    void frame(std::vector<Touch> touches = {})
    {
        Time::Advance(1.0 / 60.0);
        EventSystem::ProcessTouches(touches);
        World::RunStart();
        World::RunUpdate();
        World::RunLateUpdate();
        World::FlushDestroyed();
    }
    static Touch touch(TouchPhase phase, Vector2 position, int finger = 0)
    {
        Touch t;
        t.fingerId = finger;
        t.position = position;
        t.phase = phase;
        return t;
    }
    // Down at `from`, `steps` moves to `to` one frame each, up at `to`.
    void dragGesture(Vector2 from, Vector2 to, int steps)
    {
        frame({touch(TouchPhase::Began, from)});
        for (int i = 1; i <= steps; ++i)
            frame({touch(TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / steps))});
        frame({touch(TouchPhase::Ended, to)});
    }
    void tap(Vector2 at)
    {
        frame({touch(TouchPhase::Began, at)});
        frame({touch(TouchPhase::Ended, at)});
    }

    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace platform::testing
