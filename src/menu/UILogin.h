// UILogin: the sign-in box of the menu: user name and password (masked, with show/hide), the main
// button that signs in or up, the switch between the two, the Facebook button and the line with the
// terms and privacy links. Outcomes are toasts; the waiting box covers the screen while a request
// runs. On desktop Enter submits and Tab moves between the fields.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <functional>
#include <map>
#include <string>

namespace platform {
class InputField;
class Text;
class Transform;
} // namespace platform

class UILogin : public platform::Behaviour {
public:
    using Callback = std::function<void()>;
    static inline UILogin* Instance = nullptr;

    platform::Ref<platform::GameObject> panel;
    platform::Ref<platform::Text> txtTitle;
    platform::Ref<platform::GameObject> txbUsername;
    platform::Ref<platform::GameObject> txbPassword;
    platform::Ref<platform::GameObject> btnShowHidePass; // children "ImageHide" and "ImageShow"
    platform::Ref<platform::Text> btnSignin;
    platform::Ref<platform::Text> btnCreateAccount;
    platform::Ref<platform::InputField> ifUsername;
    platform::Ref<platform::InputField> ifPassword;

    bool isShowFirst = false;
    bool isSending = false;
    bool isSignUp = false;
    bool isShowPassword = false;
    Callback onSuccessLogin;
    Callback _onHide;

    static void ShowLogin(Callback onSuccess = {}, Callback onHide = {});
    static void HideLogin();
    // True when an open box took the back key.
    static bool backPressed();
    static bool IsShowing();

    void onSignin();
    void onCreateAccount();
    void showHidePassword();
    void onLoginFacebook();
    void closeBox();

    // Builds the box (hidden) over a canvas.
    static UILogin* Create(platform::Transform* canvas);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void reset();
    void done(bool signUp);
    void failed(const std::map<std::string, std::string>& error);
};
