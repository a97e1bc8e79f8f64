// SongListPage: a scrolling list of plain rows, songs first, then the adventure levels.
// FIXME: the song list screen (focus lens, previews, locks) replaces this list.
#include "menu/SongListPage.h"

#include "app/Global.h"
#include "app/Language.h"
#include "app/LevelData.h"
#include "app/SceneController.h"
#include "game/GameManager.h"
#include "menu/MenuWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <string>

using namespace platform;
using namespace MenuWidgets;

namespace {

// Lays the catalogue out as one fixed scrolling column of rows. Songs come first and adventure
// levels after them under one running index, and that index alone gives each row its place and the
// content its height. A row keeps its record, and a tap hands a copy of it to GameManager before
// the "GamePlay" scene is opened.
const Color kRow = Color::FromHex(0x2E3561);
const Color kRowAdventure = Color::FromHex(0x3B2E61);
const float kRowHeight = 120, kRowGap = 14;

void addRow(Transform* content, JSONNode record, int index, bool adventure)
{
    GameObject* row = uiObject("Row" + std::to_string(index), content);
    // Rows hang from the content's top edge, 134 apart: row 0 starts at -14, row 1 at -148.
    RectTransform::Of(*row)->Place({0.5f, 1}, {0.5f, 1}, {0, -(kRowGap + index * (kRowHeight + kRowGap))},
                                   {660, kRowHeight});
    row->AddComponent<Image>()->color = adventure ? kRowAdventure : kRow;
    std::string title = record["Name"].Value();
    if (adventure)
        title = Language::Format(Language::Get("txt_level"), record["LevelAdventure"].Value()) + "  " + title;
    label(&row->transform(), "TextNameSong", title, 34, kInk, TextAnchor::UpperLeft);
    label(&row->transform(), "TextSonger", record["Songer"].Value(), 24, kInkSoft, TextAnchor::LowerLeft);
    // One '*' is shown per star, so 2 gives "**"; adventure rows show none.
    const int stars = adventure ? 0 : LevelData::getStar(record["IdMusic"].Value());
    label(&row->transform(), "TextStar", std::string(static_cast<size_t>(stars), '*'), 40, kStarColor,
          TextAnchor::MiddleRight);
    Button* button = row->AddComponent<Button>();
    button->onClick.AddListener([record] {
        // The game gets its own copy, and it must be in place before the scene changes.
        GameManager::dataSong = record.Clone();
        SceneController::GotoScene("GamePlay");
    });
}

} // namespace

void BuildSongListPage(Transform* page)
{
    GameObject* viewport = uiObject("Viewport", page);
    RectTransform::Of(*viewport)->Stretch({0, 0}, {0, 0});
    // Invisible, but it gives a drag something to hit in the gaps between rows.
    viewport->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    viewport->AddComponent<RectMask2D>();
    GameObject* content = uiObject("Content", &viewport->transform());

    int index = 0;
    for (const JSONNode& record : Global::dataLoadSongs["data"].Children())
        addRow(&content->transform(), record, index++, false);
    for (const JSONNode& record : Global::dataLoadSongsAdventure["data"].Children())
        addRow(&content->transform(), record, index++, true);
    RectTransform* contentRect = RectTransform::Of(*content);
    // The height includes a gap at both ends: three rows make 14 + 3 * 134 = 416.
    contentRect->Place({0.5f, 1}, {0.5f, 1}, {0, 0}, {700, kRowGap + index * (kRowHeight + kRowGap)});

    ScrollRect* scroll = viewport->AddComponent<ScrollRect>();
    scroll->content = contentRect;
    scroll->viewport = RectTransform::Of(*viewport);
    // Coming home from an adventure level opens the list at the adventure levels.
    if (SceneController::parameters()["tab"].Value() == "adventure" && index > 0) {
        const float songs = static_cast<float>(Global::dataLoadSongs["data"].Count());
        // Scrolls past the songs only: with 10 of them the offset is 1340, which leaves the first
        // level 14 below the top edge.
        contentRect->SetAnchoredPosition({0, songs * (kRowHeight + kRowGap)});
    }
}
