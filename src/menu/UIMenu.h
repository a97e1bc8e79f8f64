// UIMenu: the menu's header: the player's picture and name (or the sign-in prompt for a guest)
// and the stars collected. It starts the menu music, follows sign-in, sign-out and language
// changes, and quits the app on the back key while the menu is on screen.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <memory>

namespace platform {
class Image;
class Text;
class Transform;
struct Sprite;
} // namespace platform

class UIMenu : public platform::Behaviour {
public:
    static inline UIMenu* Instance = nullptr;

    platform::Ref<platform::Image> avatarUser;
    platform::Ref<platform::Text> levelUser; // the player's name, or the sign-in prompt
    platform::Ref<platform::Text> starUser;  // "x" and the total stars
    // The diamond counter's plate: the name's box ends before it, however wide the balance makes it.
    platform::Ref<platform::Image> diamondPlate;
    std::shared_ptr<platform::Sprite> avatarDefault;

    void Show();
    void Hide();
    // The header's player button.
    void onShowLogin();
    void onLogin();
    void onLogout();
    void changeLanguage();
    void backPressed();

    // Builds the header across the top of the canvas and returns its component.
    static UIMenu* Create(platform::Transform* canvas);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
};
