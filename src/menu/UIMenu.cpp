// UIMenu: the header reads the signed-in player from the app data's "User" record (signed in when it
// holds a "UserId") and the stars from the song progress.
#include "menu/UIMenu.h"

#include "Library/Download.h"
#include "app/audio/AudioBackground.h"
#include "app/dialogs/Toast.h"
#include "app/dialogs/UIAlert.h"
#include "app/progress/LevelData.h"
#include "app/scene/EventManager.h"
#include "app/services/UserController.h"
#include "app/startup/UIGlobal.h"
#include "app/store/ConfigApp.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "menu/MenuArt.h"
#include "menu/MenuWidgets.h"
#include "menu/UIBoxCalibration.h"
#include "menu/UIBoxLanguage.h"
#include "menu/UpdateDiamonds.h"
#include "platform/App.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/Time.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace platform;
using namespace MenuWidgets;

namespace {

constexpr float kFrameSize = 136;
constexpr float kNameGapToCounter = 12;
constexpr float kAvatarSize = kFrameSize * MenuArt::kAvatarHole;
constexpr float kWidePlayerWidth = 560; // the picture and the name on a wide window

// Reads the record afresh at every call and keeps no copy here, so each handler sees the player as
// stored at that moment.
JSONNode user()
{
    return Stored::GetDataApp("User");
}

bool signedIn()
{
    return !user().Get("UserId").IsNone();
}

// Each name here needs its own branch in listenerFor, except "backPressed", which is the fallback.
// A name added only to this list would run the back-key handler and could quit the app.
const char* const kEvents[] = {"login", "logout", "changeLanguage", "backPressed"};

// Start and OnDestroy each build their listeners here instead of keeping them, so a removal names
// the same menu and method as the registration did.
EventManager::Listener listenerFor(UIMenu* menu, const std::string& eventName)
{
    if (eventName == "login")
        return EventManager::Listener::Bind(menu, &UIMenu::onLogin);
    if (eventName == "logout")
        return EventManager::Listener::Bind(menu, &UIMenu::onLogout);
    if (eventName == "changeLanguage")
        return EventManager::Listener::Bind(menu, &UIMenu::changeLanguage);
    return EventManager::Listener::Bind(menu, &UIMenu::backPressed);
}

} // namespace

void UIMenu::Awake()
{
    platform::TakeInstance(Instance, this);
    Time::timeScale = 1;
    AudioBackground::Play();
}

void UIMenu::Start()
{
    for (const char* eventName : kEvents)
        EventManager::AddEventListener(eventName, listenerFor(this, eventName));
    // Fills the header for a guest as well as a player, since no event announces the state that
    // already holds. It is done here and not in Awake because Create sets the text and picture
    // references only after adding the component.
    onLogin();
}

void UIMenu::LateUpdate()
{
    if (!levelUser || !diamondPlate)
        return;
    RectTransform* name = RectTransform::Of(levelUser->gameObject());
    const auto nameCorners = name->GetWorldCorners();
    const auto plateCorners = RectTransform::Of(diamondPlate->gameObject())->GetWorldCorners();
    const float worldPerUnit = (nameCorners[2].x - nameCorners[0].x) / std::max(1.0f, name->sizeDelta().x);
    if (worldPerUnit <= 0)
        return;
    // Within the player's button, and a gap before the counter.
    const auto playerCorners =
        RectTransform::Of(levelUser->transform().parent()->gameObject())->GetWorldCorners();
    const float right = std::min(plateCorners[0].x - kNameGapToCounter * worldPerUnit, playerCorners[2].x);
    const float width = std::max(0.0f, (right - nameCorners[0].x) / worldPerUnit);
    if (std::fabs(width - name->sizeDelta().x) > 0.5f)
        name->SetSizeDelta(Vector2(width, name->sizeDelta().y));
}

void UIMenu::OnDestroy()
{
    for (const char* eventName : kEvents)
        EventManager::RemoveEventListener(eventName, listenerFor(this, eventName));
    platform::ReleaseInstance(Instance, this);
}

void UIMenu::Show()
{
    gameObject().SetActive(true);
}

// The event listeners stay registered while the header is hidden, which is why backPressed checks
// that it is active before quitting.
void UIMenu::Hide()
{
    gameObject().SetActive(false);
}

void UIMenu::onLogin()
{
    // The default picture goes in first, so the previous player's picture does not stay while the
    // new one downloads, nor when nobody is signed in.
    if (avatarUser)
        avatarUser->sprite = avatarDefault;
    if (signedIn()) {
        if (levelUser)
            levelUser->text = user().Get("FullName").Value();
        if (avatarUser)
            Library::Download::downloadAvatar(this, avatarUser.get(), user(), 150);
    } else if (levelUser) {
        levelUser->text = Language::Get("sign_in");
    }
    // Stars come from song progress, not the user record, so a guest's are shown too: a total of
    // 42 reads "x42".
    if (starUser)
        starUser->text = "x" + std::to_string(LevelData::totalStar());
}

// Writes the guest look directly without asking signedIn(), so the result does not depend on
// whether the record has been cleared by the time the event arrives.
void UIMenu::onLogout()
{
    if (avatarUser)
        avatarUser->sprite = avatarDefault;
    if (levelUser)
        levelUser->text = Language::Get("sign_in");
}

void UIMenu::changeLanguage()
{
    // Only the guest prompt is translated text; a signed-in player's name must stay as it is.
    if (!signedIn() && levelUser)
        levelUser->text = Language::Get("sign_in");
    // Labels on screen take the new language now; hidden ones take it when they are next shown.
    Transform* root = &transform();
    // Climbs to the topmost ancestor because a search from this object would reach only the
    // header's own labels.
    while (root->parent())
        root = root->parent();
    for (Language* label : root->gameObject().GetComponentsInChildren<Language>())
        label->Refresh();
}

// The record decides at the moment of the click: a guest gets the sign-in box, a player the
// sign-out question.
void UIMenu::onShowLogin()
{
    if (!signedIn()) {
        UserController::ShowBoxLogin();
        return;
    }
    const std::string message = Language::Format(Language::Get("sign_out"), user().Get("FullName").Value());
    // Back on this alert counts as cancel: without a cancel action the alert would take the back
    // key as OK and sign the player out.
    UIAlert::Show(
        Language::Get("txt_sign_out"), message, {Language::Get("txt_ok"), Language::Get("txt_cancel")},
        [] { UserController::Logout([] { Toast::Show(Language::Get("signout_success"), 3000); }); }, [] {});
}

void UIMenu::backPressed()
{
    if (UIBoxLanguage::backPressed() || UIBoxCalibration::backPressed() || !gameObject().activeInHierarchy())
        return;
    // A phone's back button leaves at once, as players of phones expect; the desktop's Escape asks
    // first, since it is also the key that closes everything else.
    if (!UIGlobal::backFromEscape) {
        App::Quit();
        return;
    }
    UIAlert::Show(
        Language::Get("txt_quit"), Language::Format(Language::Get("quit_app"), ConfigApp::AppName),
        {Language::Get("txt_quit"), Language::Get("txt_cancel")}, [] { App::Quit(); }, [] {});
}

UIMenu* UIMenu::Create(Transform* canvas)
{
    Image* back = image("Header", canvas, kBar);
    GameObject* header = &back->gameObject();
    RectTransform::Of(*header)->Place({0.5f, 1}, {0.5f, 1}, {0, 0}, {720, kHeaderHeight});

    // The player's picture and name form one button: a guest signs in there, a player signs out.
    Image* player = image("Player", &header->transform(), Color(0, 0, 0, 0));
    RectTransform::Of(player->gameObject())->Place({0, 0.5f}, {0, 0.5f}, {8, 0}, {336, 136});
    Image* avatar = image("Avatar", &player->transform(), kInk);
    avatar->raycastTarget = false;
    avatar->preserveAspect = true;
    RectTransform::Of(avatar->gameObject())
        ->Place({0, 0.5f}, {0.5f, 0.5f}, {kFrameSize / 2, 0}, {kAvatarSize, kAvatarSize});
    Image* frame = image("AvatarFrame", &player->transform(), kInk);
    frame->sprite = MenuArt::AvatarFrame();
    frame->raycastTarget = false;
    RectTransform::Of(frame->gameObject())
        ->Place({0, 0.5f}, {0.5f, 0.5f}, {kFrameSize / 2, 0}, {kFrameSize, kFrameSize});
    Text* name = label(&player->transform(), "LevelUser", "", 36, kInk, TextAnchor::MiddleLeft);
    RectTransform::Of(name->gameObject())->Place({0, 0.5f}, {0, 0.5f}, {kFrameSize + 4, 0}, {190, 80});
    name->fontStyle = FontStyle::Bold;
    name->resizeTextForBestFit = true;
    name->resizeTextMinSize = 20;
    name->resizeTextMaxSize = 36;
    // A long name ends in an ellipsis before the diamond counter.
    name->wrap = false;
    name->ellipsis = true;

    Image* stars = image("Stars", &header->transform(), Color(0, 0, 0, 0.35f));
    stars->sprite = ShapeSprites::RoundedRect(kCorner);
    stars->type = Image::Type::Sliced;
    stars->raycastTarget = false;
    RectTransform::Of(stars->gameObject())->Place({1, 0.5f}, {1, 0.5f}, {-24, 0}, {200, 76});
    Image* star = image("Star", &stars->transform(), kStarColor);
    star->sprite = MenuArt::Star();
    star->raycastTarget = false;
    RectTransform::Of(star->gameObject())->Place({0, 0.5f}, {0, 0.5f}, {18, 2}, {48, 48});
    Text* count = label(&stars->transform(), "StarUser", "", 34, kInk, TextAnchor::MiddleLeft);
    RectTransform::Of(count->gameObject())->Place({0, 0.5f}, {0, 0.5f}, {76, 0}, {110, 60});
    count->fontStyle = FontStyle::Bold;
    count->resizeTextForBestFit = true;
    count->resizeTextMinSize = 18;
    count->resizeTextMaxSize = 34;

    // The diamond counter grows leftwards from beside the stars; the name gives way to it.
    UpdateDiamonds* diamonds = UpdateDiamonds::Create(&header->transform(), -240);

    // A wide window: the header spans the window, the player's name gets room for a long one.
    LayoutSwitch::On(*header)
        .Wide(*RectTransform::Of(*header),
              [](RectTransform& rect, const ScreenLayout&) {
                  rect.SetAnchors({0, 1}, {1, 1});
                  rect.SetSizeDelta({-2 * kWideMargin, kHeaderHeight});
              })
        .Wide(*RectTransform::Of(player->gameObject()),
              [](RectTransform& rect, const ScreenLayout&) {
                  rect.SetSizeDelta({kWidePlayerWidth, 136});
              })
        .Wide(*RectTransform::Of(name->gameObject()), [](RectTransform& rect, const ScreenLayout&) {
            rect.SetSizeDelta({kWidePlayerWidth - kFrameSize - 20, 80});
        });

    auto* menu = header->AddComponent<UIMenu>();
    menu->avatarUser = avatar;
    menu->levelUser = name;
    menu->starUser = count;
    if (Transform* plate = diamonds->transform().Find("Bg"))
        menu->diamondPlate = plate->gameObject().GetComponent<Image>();
    menu->avatarDefault = MenuArt::GuestAvatar();
    avatar->sprite = menu->avatarDefault;
    Ref<UIMenu> self = menu;
    player->gameObject().AddComponent<Button>()->onClick.AddListener([self] {
        if (self)
            self->onShowLogin();
    });
    return menu;
}
