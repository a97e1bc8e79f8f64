// Shared fixture for the UI tests: a fresh world with one 720×1280 canvas, and helpers that make
// UI objects placed in one call.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace platform::testing {

class UITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        World::Clear();
        Canvas::SetScreenSize(720, 1280);
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    void TearDown() override { World::Clear(); }

    // A child object with a point anchor at `anchor`, pivot at the centre unless given.
    GameObject* make(const char* name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size,
                     Vector2 pivot = { 0.5f, 0.5f })
    {
        GameObject* g = GameObject::Create(name, parent ? parent : &canvasObject->transform());
        RectTransform::Of(*g)->Place(anchor, pivot, position, size);
        return g;
    }

    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace platform::testing
