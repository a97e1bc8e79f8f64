// MenuScene: the "Menu" scene: the header with the player and the stars, the four tabs with their
// pages, the song ranking screen, the sign-in box, the alert and the waiting box over them, and the
// menu music.
#include "menu/MenuScene.h"

#include "app/audio/AudioBackground.h"
#include "app/dialogs/UIAlert.h"
#include "app/dialogs/UIBoxLoading.h"
#include "menu/AdventureTableView.h"
#include "menu/LeaderboardMenuTableView.h"
#include "menu/MenuWidgets.h"
#include "menu/SettingsTableView.h"
#include "menu/SongFocusPanel.h"
#include "menu/SongsTableView.h"
#include "menu/TabsListMenu.h"
#include "menu/UIBoxCalibration.h"
#include "menu/UIBoxLanguage.h"
#include "menu/UIListRank.h"
#include "menu/UILogin.h"
#include "menu/UIMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/RectTransform.h"

using namespace platform;
using namespace MenuWidgets;

namespace {

// Scene values.
const Color kBackground = Color::FromHex(0x1B1F3B);
constexpr uint32_t kBackdropTop = 0x2A2F66FF, kBackdropBottom = 0x11142BFF;

// A two-pixel texture stretched over the screen: smooth filtering blends it into a gradient.
std::shared_ptr<Sprite> backdrop()
{
    auto texture = Texture2D::Solid(1, 2, kBackdropTop);
    for (int k = 0; k < 4; ++k)
        texture->rgba[4 + k] = static_cast<uint8_t>(kBackdropBottom >> (24 - 8 * k));
    return Sprite::FromTexture(texture, "Backdrop");
}

} // namespace

void BuildMenuScene()
{
    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    Camera* cam = camera->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = kBackground;

    // The music player exists before the header, which starts the music when it is created.
    GameObject* music = GameObject::Create("AudioBackground");
    music->AddComponent<AudioSource>()->SetLoop(true);
    music->AddComponent<AudioBackground>();

    GameObject* canvasObject = uiObject("Canvas", nullptr);
    canvasObject->AddComponent<Canvas>();
    Transform* canvas = &canvasObject->transform();

    Image* back = image("Backdrop", canvas, Color(1, 1, 1, 1));
    back->sprite = backdrop();
    back->raycastTarget = false;
    RectTransform::Of(back->gameObject())->Stretch();

    // On a window wider than a phone the header and the tab bar keep their phone width in the middle;
    // these bands carry their colour out to both edges. On a wide window the tab bar's band is the
    // rail down the left edge.
    for (const bool top : {true, false}) {
        Image* band = image(top ? "HeaderBand" : "TabBarBand", canvas, kBar);
        band->raycastTarget = false;
        RectTransform* rect = RectTransform::Of(band->gameObject());
        rect->SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
        rect->SetPivot({0.5f, top ? 1.0f : 0.0f});
        rect->SetSizeDelta({0, top ? kHeaderHeight : kTabBarHeight});
        rect->SetAnchoredPosition({0, 0});
        if (!top)
            LayoutSwitch::On(*canvasObject).Wide(*rect, [](RectTransform& rail, const ScreenLayout&) {
                rail.SetAnchors({0, 0}, {0, 1});
                rail.SetPivot({0, 0});
                rail.SetSizeDelta({kRailWidth, -kHeaderHeight});
                rail.SetAnchoredPosition({0, 0});
            });
    }

    TabsListMenu* tabs = TabsListMenu::Create(canvas);
    Transform& pages = tabs->TabContent->transform();
    SongFocusPanel::Create(pages.GetChild(0), SongsTableView::Create(pages.GetChild(0)));
    AdventureTableView::Create(pages.GetChild(1));
    LeaderboardMenuTableView* leaderboard = LeaderboardMenuTableView::Create(pages.GetChild(2));
    SettingsTableView::Create(pages.GetChild(3));

    UIMenu::Create(canvas);
    // Over the header and the tabs, under the dialogs.
    leaderboard->uiListRank = UIListRank::Create(canvas);
    UIBoxLanguage::Create(canvas);
    UIBoxCalibration::Create(canvas);
    UILogin::Create(canvas);
    UIAlert::Create(canvas);
    UIBoxLoading::Create(canvas);
}
