// UIAlert: the one modal alert of a scene, with a title, a message and one or two buttons; the
// back key closes it as its cancel button would.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {
class Image;
class Text;
class Transform;
} // namespace platform

class UIAlert : public platform::Behaviour {
public:
    using Callback = std::function<void()>;
    static inline UIAlert* Instance = nullptr;

    platform::Ref<platform::GameObject> panel;
    platform::Ref<platform::Image> bgMessage;
    platform::Ref<platform::Text> textTitle;
    platform::Ref<platform::Text> textMessage;
    platform::Ref<platform::GameObject> buttonOk; // each button has a child "Text"
    platform::Ref<platform::GameObject> buttonCancel;
    Callback _onOk;
    Callback _onCancel;

    // An empty buttons list means the one OK button reading "txt_ok"; texts are upper-cased.
    static void Show(const std::string& title, const std::string& message,
                     const std::vector<std::string>& buttons = {}, Callback onOk = {},
                     Callback onCancel = {});
    static void Hide(Callback onComplete = {});
    // True when an open alert took the back key (it hides, then calls onCancel, or onOk without one).
    static bool backPressed();
    // Whether the scene's alert is on screen.
    static bool IsShowing();

    void onClickOk();
    void onClickCancel();

    // Builds the alert's objects (hidden) under a canvas and returns its component.
    static UIAlert* Create(platform::Transform* canvas);

    void Awake() override;
    void OnDestroy() override;
};
