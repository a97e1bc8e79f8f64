// UIBoxLoading: the blocking waiting box of a scene: a message and a spinning icon over the screen
// while a request runs. Driven only through its static operations.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <optional>
#include <string>

namespace platform {
class Image;
class RectTransform;
class Text;
class Transform;
} // namespace platform

class UIBoxLoading : public platform::Behaviour {
public:
    static inline UIBoxLoading* Instance = nullptr;
    platform::Ref<platform::GameObject> panel;
    platform::Ref<platform::Image> bgMessage;
    platform::Ref<platform::Image> iconLoading;
    platform::Ref<platform::Text> textMessage;
    platform::Ref<platform::RectTransform> rectTransformIconLoading;
    bool isRotate = false;
    int speed = 500; // degrees a second

    // Without a message the box reads "please_wait".
    static void Show(const std::optional<std::string>& message = std::nullopt);
    static void Hide();
    static bool IsShowing();
    void onCloseBox();

    static UIBoxLoading* Create(platform::Transform* canvas);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
