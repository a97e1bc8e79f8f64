// UIBoxLanguage: the language chooser over the menu: a card with the title and the fifteen languages;
// the back key closes it as its close control does.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <functional>

namespace platform {
class Transform;
}
class LanguageTableView;

class UIBoxLanguage : public platform::Behaviour {
public:
    using Callback = std::function<void()>;
    static inline UIBoxLanguage* Instance = nullptr;

    platform::Ref<platform::GameObject> panel;
    Callback _onClose;
    platform::Ref<LanguageTableView> languages;

    static void Show(Callback onClose = {});
    static void Hide(Callback onComplete = {});
    void onClickClose();
    // True when an open box took the back key.
    static bool backPressed();
    static bool IsShowing();

    // Builds the box (hidden) over a canvas, with its language list.
    static UIBoxLanguage* Create(platform::Transform* canvas);

    void Awake() override;
    void OnDestroy() override;
};
