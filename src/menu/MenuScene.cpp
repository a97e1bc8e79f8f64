// MenuScene: a plain list of the catalogue's songs and adventure levels; a tap plays the song.
// FIXME: the tabbed menu (song list with its focus lens and previews, adventure map, leaderboards,
// settings) replaces this list when the menu screens are built.
#include "menu/MenuScene.h"

#include "app/AudioBackground.h"
#include "app/Global.h"
#include "app/LevelData.h"
#include "app/SceneController.h"
#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <string>

using namespace platform;

namespace {

// Starts the menu music once the scene's objects exist: the song last played, or the first one.
class MenuMusic : public Behaviour {
public:
    void Start() override { AudioBackground::Play(); }
};

// Scene values.
const Color kBackground = Color::FromHex(0x1B1F3B);
const Color kRow = Color::FromHex(0x2E3561);
const Color kRowAdventure = Color::FromHex(0x3B2E61);
const Color kTitleColor = Color::FromHex(0xFFFFFF);
const Color kArtistColor = Color::FromHex(0xB8C0FF);
const Color kStarColor = Color::FromHex(0xFFC857);
const float kRowHeight = 120, kRowGap = 14, kTop = 170;

GameObject* uiObject(const std::string& name, Transform* parent)
{
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

Text* label(Transform* parent, const std::string& name, const std::string& value, int size, Color color,
    TextAnchor anchor)
{
    GameObject* go = uiObject(name, parent);
    RectTransform::Of(*go)->Stretch({ 28, 10 }, { 28, 10 });
    Text* t = go->AddComponent<Text>();
    t->text = value;
    t->fontSize = size;
    t->color = color;
    t->alignment = anchor;
    t->wrap = false;
    t->raycastTarget = false;
    return t;
}

void addRow(Transform* content, JSONNode record, int index, bool adventure)
{
    GameObject* row = uiObject("Row" + std::to_string(index), content);
    RectTransform::Of(*row)->Place({ 0.5f, 1 }, { 0.5f, 1 }, { 0, -(kRowGap + index * (kRowHeight + kRowGap)) },
        { 660, kRowHeight });
    row->AddComponent<Image>()->color = adventure ? kRowAdventure : kRow;
    std::string title = record["Name"].Value();
    if (adventure)
        title = "Level " + record["LevelAdventure"].Value() + "  " + title;
    label(&row->transform(), "TextNameSong", title, 34, kTitleColor, TextAnchor::UpperLeft);
    label(&row->transform(), "TextSonger", record["Songer"].Value(), 24, kArtistColor, TextAnchor::LowerLeft);
    const int stars = adventure ? 0 : LevelData::getStar(record["IdMusic"].Value());
    label(&row->transform(), "TextStar", std::string(static_cast<size_t>(stars), '*'), 40, kStarColor,
        TextAnchor::MiddleRight);
    Button* button = row->AddComponent<Button>();
    button->onClick.AddListener([record] {
        GameManager::dataSong = record.Clone();
        SceneController::GotoScene("GamePlay");
    });
}

} // namespace

void BuildMenuScene()
{
    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    Camera* cam = camera->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = kBackground;

    GameObject* music = GameObject::Create("AudioBackground");
    AudioSource* source = music->AddComponent<AudioSource>();
    source->SetLoop(true);
    music->AddComponent<AudioBackground>();
    music->AddComponent<MenuMusic>();

    GameObject* canvasObject = uiObject("Canvas", nullptr);
    canvasObject->AddComponent<Canvas>();

    GameObject* header = uiObject("Header", &canvasObject->transform());
    RectTransform::Of(*header)->Place({ 0.5f, 1 }, { 0.5f, 1 }, { 0, -40 }, { 660, 100 });
    label(&header->transform(), "Title", "TAMBREL", 56, kTitleColor, TextAnchor::MiddleCenter)->fontStyle
        = FontStyle::Bold;

    GameObject* viewport = uiObject("Viewport", &canvasObject->transform());
    RectTransform::Of(*viewport)->Stretch({ 0, 30 }, { 0, kTop });
    viewport->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    viewport->AddComponent<RectMask2D>();
    GameObject* content = uiObject("Content", &viewport->transform());

    int index = 0;
    for (const JSONNode& record : Global::dataLoadSongs["data"].Children())
        addRow(&content->transform(), record, index++, false);
    for (const JSONNode& record : Global::dataLoadSongsAdventure["data"].Children())
        addRow(&content->transform(), record, index++, true);
    RectTransform* contentRect = RectTransform::Of(*content);
    contentRect->Place({ 0.5f, 1 }, { 0.5f, 1 }, { 0, 0 }, { 700, kRowGap + index * (kRowHeight + kRowGap) });

    ScrollRect* scroll = viewport->AddComponent<ScrollRect>();
    scroll->content = contentRect;
    scroll->viewport = RectTransform::Of(*viewport);
    // Coming home from an adventure level opens the list at the adventure levels.
    if (SceneController::parameters()["tab"].Value() == "adventure" && index > 0) {
        const float songs = static_cast<float>(Global::dataLoadSongs["data"].Count());
        contentRect->SetAnchoredPosition({ 0, songs * (kRowHeight + kRowGap) });
    }
}
