// UILogin: a card over a dimmed screen. The box registers itself as the sign-in box UserController
// opens and as the first taker of the back key, and lets both go when the scene ends.
#include "menu/UILogin.h"
#include "platform/core/SingleInstance.h"

#include "app/dialogs/Toast.h"
#include "app/dialogs/UIBoxLoading.h"
#include "app/services/UserController.h"
#include "app/startup/UIGlobal.h"
#include "app/store/Language.h"
#include "menu/ClickablePolicy.h"
#include "menu/InputFieldLogin.h"
#include "menu/MenuWidgets.h"
#include "platform/input/Input.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

using namespace platform;
using namespace MenuWidgets;

namespace {

// Scene values.
const Color kDim(0.02f, 0.03f, 0.07f, 0.7f);
const Color kCard = Color::FromHex(0x1E2148);
const Color kField = Color::FromHex(0xF4F5FF);
const Color kFieldInk = Color::FromHex(0x1B1F3B);
const Color kHint = Color::FromHex(0x8A90B8);
const Color kMain = Color::FromHex(0xFF5C8A);
const Color kFacebook = Color::FromHex(0x1877F2);
const Color kClose = Color::FromHex(0x3A3F73);
constexpr float kCardWidth = 640, kCardHeight = 900, kFieldWidth = 540, kFieldHeight = 96;
constexpr int kToastMs = 3000;

// Cuts blanks, tabs and line ends from both ends and keeps those inside. For "  ann " first is 2
// and last is 4, so 3 characters from index 2 give "ann". Text of nothing but such characters has
// no first match and comes back empty, which onSignin treats as not filled in.
std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

Text* plainText(Transform* parent, const std::string& name, int size, Color color, TextAnchor anchor)
{
    GameObject* go = uiObject(name, parent);
    RectTransform::Of(*go)->Stretch({16, 0}, {16, 0});
    Text* text = go->AddComponent<Text>();
    text->fontSize = size;
    text->color = color;
    text->alignment = anchor;
    text->raycastTarget = false;
    return text;
}

// Anchor and pivot are both the top centre, so y is the distance of the plate's top edge below the
// parent's top, written as a negative number. The user name field at -160 is 96 high and ends at
// -256, which leaves 24 units before the password field at -280.
Image* plate(const std::string& name, Transform* parent, Color color, Vector2 position, Vector2 size)
{
    Image* back = image(name, parent, color);
    back->sprite = ShapeSprites::RoundedRect(kCorner);
    back->type = Image::Type::Sliced;
    RectTransform::Of(back->gameObject())->Place({0.5f, 1}, {0.5f, 1}, position, size);
    return back;
}

// Adds a Button whose click calls the given member function. The listener keeps a Ref and tests it
// first, so it does not call into a destroyed box.
template <typename F> void onClick(GameObject* go, Ref<UILogin> self, F action)
{
    go->AddComponent<Button>()->onClick.AddListener([self, action] {
        if (self)
            (self.get()->*action)();
    });
}

// Builds one input row: the plate, the hint and the typed text. The hint and the text get the same
// 24 unit insets, so typing starts exactly where the hint stood; this replaces the 16 unit insets
// set by plainText.
InputField* field(Transform* card, const std::string& name, const std::string& hintKey, float y)
{
    Image* back = plate(name, card, kField, {0, y}, {kFieldWidth, kFieldHeight});
    GameObject* go = &back->gameObject();
    InputField* input = go->AddComponent<InputField>();
    Text* hint = languageLabel(&go->transform(), "Placeholder", hintKey, 34, kHint, TextAnchor::MiddleLeft);
    RectTransform::Of(hint->gameObject())->Stretch({24, 0}, {24, 0});
    hint->raycastTarget = false;
    Text* text = plainText(&go->transform(), "Text", 36, kFieldInk, TextAnchor::MiddleLeft);
    RectTransform::Of(text->gameObject())->Stretch({24, 0}, {24, 0});
    // Typed characters must appear as they are: with rich text on, a name containing something
    // like "<b>" would be read as markup.
    text->richText = false;
    input->textComponent = text;
    input->placeholder = hint;
    input->caretColor = kFieldInk;
    input->characterLimit = 64;
    auto* look = go->AddComponent<InputFieldLogin>();
    look->inputField = input;
    look->color = kField;
    return input;
}

bool sending(UILogin* box)
{
    return box->isSending;
}

} // namespace

// The component sits on the root, which is left active; only the child panel is hidden. That lets
// Awake register the box and Update run before it is first opened, so code here must test the
// panel, not the root, to know whether the box is open.
UILogin* UILogin::Create(Transform* canvas)
{
    GameObject* root = uiObject("UILogin", canvas);
    RectTransform::Of(*root)->Stretch();
    UILogin* box = root->AddComponent<UILogin>();
    Ref<UILogin> self(box);

    Image* dim = image("Panel", &root->transform(), kDim);
    RectTransform::Of(dim->gameObject())->Stretch();
    GameObject* panel = &dim->gameObject();

    Image* cardBack = image("Box", &panel->transform(), kCard);
    cardBack->sprite = ShapeSprites::RoundedRect(36);
    cardBack->type = Image::Type::Sliced;
    RectTransform::Of(cardBack->gameObject())
        ->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kCardWidth, kCardHeight});
    Transform* card = &cardBack->transform();
    LayoutSwitch::On(*root).Wide(*RectTransform::Of(cardBack->gameObject()),
                                 [](RectTransform& rect, const ScreenLayout& layout) {
                                     // One factor scales both axes, so the card and everything in
                                     // it shrink or grow together and the fixed positions below
                                     // stay valid.
                                     const float fit = layout.FitHeight(kCardHeight, kWideMargin);
                                     rect.gameObject().transform().localScale = Vector3(fit, fit, 1);
                                 });

    // The title, the main button and the account link use plain labels because their words change
    // with the mode; reset and onCreateAccount write them. Captions that keep one text key use
    // languageLabel instead.
    Text* title =
        label(card, "Title", Language::ToUpper(Language::Get("sign_in")), 44, kInk, TextAnchor::MiddleCenter);
    RectTransform::Of(title->gameObject())->Place({0.5f, 1}, {0.5f, 1}, {0, -40}, {460, 80});
    title->fontStyle = FontStyle::Bold;

    Image* close = image("Close", card, kClose);
    close->sprite = ShapeSprites::Disc();
    // The disc's centre is 80 below the card's top, level with the title's: 40 down plus half of
    // its 80 height.
    RectTransform::Of(close->gameObject())->Place({1, 1}, {0.5f, 0.5f}, {-62, -80}, {72, 72});
    onClick(&close->gameObject(), self, &UILogin::closeBox);
    Text* cross = label(&close->transform(), "Text", "\u2715", 34, kInk, TextAnchor::MiddleCenter);
    cross->raycastTarget = false;
    // The cross fills the disc; a caption's margins would leave it a box narrower than the glyph.
    RectTransform::Of(cross->gameObject())->Stretch();

    InputField* username = field(card, "Username", "txt_username", -160);
    InputField* password = field(card, "Password", "txt_password", -280);
    password->contentType = InputField::ContentType::Password;

    // The clear image is what receives the click; both words on it ignore raycasts so that they do
    // not get in its way.
    Image* eye = image("ShowHidePass", &password->transform(), Color(0, 0, 0, 0));
    RectTransform::Of(eye->gameObject())->Place({1, 0.5f}, {1, 0.5f}, {-8, 0}, {160, 80});
    onClick(&eye->gameObject(), self, &UILogin::showHidePassword);
    // The two object names follow the state of the password, not the word shown: "ImageHide" is
    // active while the password is masked and offers to show it, "ImageShow" the reverse.
    // showHidePassword finds them by these names.
    Text* hide = languageLabel(&eye->transform(), "ImageHide", "txt_show_password", 28, kMain,
                               TextAnchor::MiddleRight);
    Text* show = languageLabel(&eye->transform(), "ImageShow", "txt_hide_password", 28, kMain,
                               TextAnchor::MiddleRight);
    hide->raycastTarget = show->raycastTarget = false;
    // "Show" is a long word in some languages: it shrinks to fit the eye's box.
    for (Text* word : {hide, show})
        word->FitOneLine(16);
    show->gameObject().SetActive(false);
    // Keeps the typed password clear of the show/hide word: that box is 160 wide and 8 from the
    // right edge, so it takes 168 units, and an inset of 180 leaves a gap of 12.
    RectTransform::Of(password->textComponent->gameObject())->Stretch({24, 0}, {180, 0});

    Image* main = plate("Signin", card, kMain, {0, -420}, {kFieldWidth, 100});
    onClick(&main->gameObject(), self, &UILogin::onSignin);
    Text* mainText =
        label(&main->transform(), "Text", Language::Get("sign_in"), 38, kInk, TextAnchor::MiddleCenter);
    mainText->fontStyle = FontStyle::Bold;
    mainText->raycastTarget = false;

    GameObject* link = uiObject("CreateAccount", card);
    RectTransform::Of(*link)->Place({0.5f, 1}, {0.5f, 1}, {0, -540}, {kFieldWidth, 70});
    link->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    onClick(link, self, &UILogin::onCreateAccount);
    Text* linkText = label(&link->transform(), "Text", Language::Get("create_account"), 32, kInkSoft,
                           TextAnchor::MiddleCenter);
    linkText->raycastTarget = false;

    Image* facebook = plate("Facebook", card, kFacebook, {0, -640}, {kFieldWidth, 96});
    onClick(&facebook->gameObject(), self, &UILogin::onLoginFacebook);
    languageLabel(&facebook->transform(), "Text", "txt_facebookconnect", 34, kInk, TextAnchor::MiddleCenter)
        ->raycastTarget = false;

    Transform* policyObject = &uiObject("Policy", card)->transform();
    RectTransform::Of(policyObject->gameObject())->Place({0.5f, 0}, {0.5f, 0}, {0, 30}, {kFieldWidth, 110});
    Text* policy = languageLabel(policyObject, "PolicyText", "txt_terms_privacy", 26, kInkSoft,
                                 TextAnchor::MiddleCenter);
    RectTransform::Of(policy->gameObject())->Stretch();
    policy->wrap = true;
    // The other captions let hits through to the button beneath them; this text has no button and
    // takes the hits itself, on the same object as ClickablePolicy.
    policy->raycastTarget = true;
    policy->gameObject().AddComponent<ClickablePolicy>();

    box->panel = panel;
    box->txtTitle = title;
    box->txbUsername = &username->gameObject();
    box->txbPassword = &password->gameObject();
    box->btnShowHidePass = &eye->gameObject();
    box->btnSignin = mainText;
    box->btnCreateAccount = linkText;
    panel->SetActive(false);
    return box;
}

void UILogin::Awake()
{
    platform::TakeInstance(Instance, this);
    // A box opened through UserController gets only a success callback, so its hide callback is
    // empty.
    UserController::SetBoxLogin([](Callback onSuccess) { ShowLogin(std::move(onSuccess)); });
    UIGlobal::loginBackPressed = &UILogin::backPressed;
}

// Create stores the two fields as game objects; their InputField components are looked up here.
// Until this has run ifUsername and ifPassword are unset, which is why the methods that use them
// test them first.
void UILogin::Start()
{
    if (txbUsername)
        ifUsername = txbUsername->GetComponent<InputField>();
    if (txbPassword)
        ifPassword = txbPassword->GetComponent<InputField>();
}

void UILogin::OnEnable()
{
    // Skips the enabling that happens before the box was ever opened. ShowLogin toggles the panel
    // and not this object, so it has to call reset on its own.
    if (isShowFirst)
        reset();
}

void UILogin::OnDestroy()
{
    // A box that is no longer the current Instance must leave the hooks alone, since they serve
    // the one that took its place.
    if (Instance != this)
        return;
    Instance = nullptr;
    UserController::SetBoxLogin({});
    UIGlobal::loginBackPressed = {};
}

void UILogin::Update()
{
    // The root stays active while the box is closed, so without the panel test Enter on the menu
    // would submit the form.
    if (!panel || !panel->activeInHierarchy() || !ifUsername || !ifPassword)
        return;
    if (Input::GetKeyDown(Key::Return)) {
        onSignin();
    } else if (Input::GetKeyDown(Key::Tab)) {
        // Tab moves on from the user name and wraps round from the password.
        if (ifUsername->isFocused()) {
            ifUsername->DeactivateInputField();
            ifPassword->ActivateInputField();
        } else {
            // This branch also runs when neither field has the focus, so the first Tab then lands
            // on the user name.
            ifPassword->DeactivateInputField();
            ifUsername->ActivateInputField();
        }
    }
}

// Returns the form to sign-in mode with empty fields. It leaves isSending alone, since a request
// may still be running, and also keeps the show/hide choice for the password.
void UILogin::reset()
{
    isSignUp = false;
    if (txtTitle)
        txtTitle->text = Language::ToUpper(Language::Get("sign_in"));
    if (btnSignin)
        btnSignin->text = Language::Get("sign_in");
    if (btnCreateAccount)
        btnCreateAccount->text = Language::Get("create_account");
    if (ifUsername)
        ifUsername->SetText("");
    if (ifPassword)
        ifPassword->SetText("");
}

bool UILogin::IsShowing()
{
    return Instance && Instance->panel && Instance->panel->activeInHierarchy();
}

// Opens the box and replaces both callbacks of the previous opening. The first opening skips reset
// because the form is still as Create built it. When there is no box the call returns at once, and
// neither callback will run.
void UILogin::ShowLogin(Callback onSuccess, Callback onHide)
{
    UILogin* box = Instance;
    if (!box || !box->panel)
        return;
    if (box->isShowFirst)
        box->reset();
    box->onSuccessLogin = std::move(onSuccess);
    box->_onHide = std::move(onHide);
    // Later siblings draw on top, so this lifts the box over whatever else was added to the
    // canvas.
    box->transform().SetAsLastSibling();
    box->panel->SetActive(true);
    box->isShowFirst = true;
}

void UILogin::HideLogin()
{
    UILogin* box = Instance;
    if (!box || !box->panel)
        return;
    box->panel->SetActive(false);
    if (box->_onHide) {
        // The callback is moved out and the member cleared before the call. It therefore runs once
        // per opening, and a callback that opens the box again can store a new _onHide without it
        // being wiped here.
        Callback onHide = std::move(box->_onHide);
        box->_onHide = {};
        onHide();
    }
}

void UILogin::closeBox()
{
    HideLogin();
}

bool UILogin::backPressed()
{
    if (!IsShowing())
        return false;
    HideLogin();
    return true;
}

// Flips the mode and keeps what was typed. The title and the main button name the current mode,
// the link names the other one: after the first press the button reads "sign_up" and the link is
// an underlined "sign_in".
void UILogin::onCreateAccount()
{
    isSignUp = !isSignUp;
    const std::string mode = Language::Get(isSignUp ? "sign_up" : "sign_in");
    if (txtTitle)
        txtTitle->text = Language::ToUpper(mode);
    if (btnSignin)
        btnSignin->text = mode;
    if (btnCreateAccount)
        btnCreateAccount->text =
            isSignUp ? "<u>" + Language::Get("sign_in") + "</u>" : Language::Get("create_account");
}

void UILogin::onSignin()
{
    if (!ifUsername || !ifPassword)
        return;
    const std::string userName = trim(ifUsername->text());
    // The password loses its outer blanks too, in both modes, so signing up and signing in send
    // the same form of it.
    const std::string password = trim(ifPassword->text());
    if (userName.empty() || password.empty()) {
        Toast::Show(Language::Get("please_enter_username_password"), kToastMs);
        return;
    }
    // isSending is shared with the Facebook button, so one request of either kind blocks the other
    // until done or failed clears it.
    if (sending(this))
        return;
    UIBoxLoading::Show(Language::Get("please_wait"));
    // Set before the request starts: if a callback ran inside the call, setting the flag
    // afterwards would leave it on and block later attempts.
    isSending = true;
    JSONNode user = JSONNode::NewObject();
    user.Add("UserName", userName);
    user.Add("Pwd", password);
    user.Add("type", isSignUp ? "signup" : "signin");
    // The mode is copied so that the success message matches what was sent, even if isSignUp
    // changes before the answer arrives.
    const bool signUp = isSignUp;
    Ref<UILogin> self(this);
    UserController::InsertUser(
        user,
        [self, signUp] {
            if (self)
                self->done(signUp);
        },
        [self](const std::map<std::string, std::string>& error) {
            if (self)
                self->failed(error);
        });
}

void UILogin::onLoginFacebook()
{
    if (isSending)
        return;
    isSending = true;
    UIBoxLoading::Show(Language::Get("txt_facebookconnect"));
    Ref<UILogin> self(this);
    UserController::LoginFacebook(
        [self] {
            // Facebook has no separate sign-up mode here, so success is reported as a sign-in
            // whatever isSignUp says.
            if (self)
                self->done(false);
        },
        [self](const std::map<std::string, std::string>& error) {
            if (self)
                self->failed(error);
        });
}

// Ends a successful request. The success callback runs while the box is still open, and HideLogin
// follows, so _onHide comes after onSuccessLogin.
void UILogin::done(bool signUp)
{
    UIBoxLoading::Hide();
    isSending = false;
    Toast::Show(Language::Get(signUp ? "signup_success" : "signin_success"), kToastMs);
    if (onSuccessLogin) {
        // A copy is called, so a callback that replaces onSuccessLogin does not destroy the
        // function that is running.
        Callback then = onSuccessLogin;
        then();
    }
    HideLogin();
}

// The error's "type" value is used as a text key for the toast. The box stays open with its fields
// untouched, so the player can correct them and try again.
void UILogin::failed(const std::map<std::string, std::string>& error)
{
    UIBoxLoading::Hide();
    isSending = false;
    auto type = error.find("type");
    Toast::Show(Language::Get(type == error.end() ? "" : type->second), kToastMs);
}

void UILogin::showHidePassword()
{
    if (!ifPassword || !btnShowHidePass)
        return;
    // Taken before the field is emptied below, which would otherwise lose what the player typed.
    const std::string typed = ifPassword->text();
    isShowPassword = !isShowPassword;
    if (Transform* show = btnShowHidePass->transform().Find("ImageShow"))
        show->gameObject().SetActive(isShowPassword);
    if (Transform* hide = btnShowHidePass->transform().Find("ImageHide"))
        hide->gameObject().SetActive(!isShowPassword);
    ifPassword->contentType =
        isShowPassword ? InputField::ContentType::Standard : InputField::ContentType::Password;
    // The label is rebuilt from the text, so the field shows its content in the new form.
    ifPassword->SetTextWithoutNotify("");
    // Both writes skip notification, so this clearing and refilling does not count as an edit by
    // the player.
    ifPassword->SetTextWithoutNotify(typed);
}
