// LoadingScene: the title over the sky colours, a bar that fills for the two seconds of start-up,
// and the objects of start-up: Init, LoadController and the persistent UIGlobal.
#include "app/startup/LoadingScene.h"

#include "app/startup/Init.h"
#include "app/startup/LoadController.h"
#include "app/startup/UIGlobal.h"
#include "app/store/ConfigApp.h"
#include "app/store/Language.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

// Scene values.
const Color kBackground = Color::FromHex(0x1B1F3B);
const Color kTitle = Color::FromHex(0xFFFFFF);
const Color kBarBack = Color::FromHex(0x2E3561);
const Color kBarFill = Color::FromHex(0xFFC857);
const float kBarWidth = 420, kBarHeight = 14;
// Kept just under LoadController's 2000 ms, so the bar is full about a tenth of a second before
// the menu opens. Change the two together.
const float kFillSeconds = 1.9f;

GameObject* uiObject(const std::string& name, Transform* parent)
{
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

} // namespace

// Puts the scene together in code: camera, canvas with title and bar, then the objects whose
// components do the start-up work. The bar is a timed animation and does not measure how far that
// work has come.
void BuildLoadingScene()
{
    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    Camera* cam = camera->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = kBackground;

    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();

    GameObject* title = uiObject("Title", &canvasObject->transform());
    RectTransform::Of(*title)->Place({ 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 120 }, { 640, 140 });
    Text* titleText = title->AddComponent<Text>();
    titleText->text = Language::ToUpper(ConfigApp::AppName);
    titleText->fontSize = 84;
    titleText->fontStyle = FontStyle::Bold;
    titleText->color = kTitle;
    titleText->alignment = TextAnchor::MiddleCenter;

    GameObject* barBack = uiObject("LoadingBar", &canvasObject->transform());
    RectTransform::Of(*barBack)->Place({ 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, -40 }, { kBarWidth, kBarHeight });
    barBack->AddComponent<Image>()->color = kBarBack;
    GameObject* barFill = uiObject("Fill", &barBack->transform());
    // The fill covers the whole bar back; how much of it shows is decided by fillAmount alone, so
    // 0.5 shows 210 of the 420 units.
    RectTransform::Of(*barFill)->Stretch();
    Image* fill = barFill->AddComponent<Image>();
    fill->color = kBarFill;
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    // Matches the tween's start value, so the bar is not drawn full before the first step.
    fill->fillAmount = 0;
    // The tween's callback checks this reference before each write, so a step that comes after the
    // image is gone does nothing. A plain pointer could not be tested that way.
    Ref<Image> fillRef(fill);
    // OutQuad starts fast and slows down: at half the time, 0.95 seconds, the value is already
    // 0.75, or 315 units.
    Tween::Value(barFill, 0.0f, 1.0f, kFillSeconds, [fillRef](float v) {
        if (fillRef)
            fillRef->fillAmount = v;
    }).SetEase(Ease::OutQuad);

    GameObject* startup = GameObject::Create("Init");
    startup->AddComponent<Init>();
    GameObject::Create("LoadController")->AddComponent<LoadController>();
    // UIGlobal outlives scene changes, so it may already exist when this scene is built. A second
    // one would handle each back press again and replace the first one's pause and quit handlers.
    if (!GameObject::Find("UIGlobal"))
        GameObject::Create("UIGlobal")->AddComponent<UIGlobal>();
}

std::string LoadingTopScreen()
{
    return "loading";
}
