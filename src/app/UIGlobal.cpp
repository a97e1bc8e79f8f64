// UIGlobal: one dispatch per press; a held key needs a release before the next press counts.
#include "app/UIGlobal.h"

#include "app/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

void UIGlobal::Awake() { platform::GameObject::DontDestroyOnLoad(&gameObject()); }

void UIGlobal::Update() { backPressed(); }

void UIGlobal::backPressed()
{
    using platform::Input;
    using platform::Key;
    if (Input::GetKeyDown(Key::Escape) && !isBackPressed) {
        isBackPressed = true;
        // FIXME: an ad on screen, the sign-in box and the alert take the press first once the ads,
        // login and dialog modules exist.
        EventManager::DispatchEvent("backPressed");
    }
    if (Input::GetKeyUp(Key::Escape))
        isBackPressed = false;
}
