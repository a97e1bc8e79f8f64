// AdventureTableView: pack rows inserted at the top so the first pack sits at the bottom, level slots
// filled from the records, the highlight on the current level and the sign over the last one.
#include "menu/AdventureTableView.h"

#include "app/progress/LevelDataAdventure.h"
#include "app/scene/EventManager.h"
#include "app/scene/SceneController.h"
#include "app/services/NetworkController.h"
#include "app/store/Global.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "game/fx/EffectLevelUnlock.h"
#include "game/run/GameManager.h"
#include "menu/MenuWidgets.h"
#include "platform/core/Transform.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <cmath>

using namespace platform;
using Plugins::TableView::BaseRow;
using Plugins::TableView::RowOptions;
using Plugins::TableView::TableView;
using namespace MenuWidgets;

namespace {

// Look of the map.
const Color kRoad = Color(1, 1, 1, 0.28f);
const Color kStarEmpty = Color(1, 1, 1, 0.3f);
// Used for earned stars and also for the rim of played levels, so a change here alters both.
const Color kStarTaken = Color(248 / 255.0f, 178 / 255.0f, 48 / 255.0f, 1);
// Shared by the highlight's rings, the current level's rim and the lettering of the sign.
const Color kGlow = Color::FromHex(0xFFE066);
const Color kSign = Color::FromHex(0x2E3561);
constexpr float kButton = 104;
constexpr float kRoadWidth = 14;
// Taken off on both sides of the button: the face is 104 - 2 * 7 = 90 units wide.
constexpr float kRim = 7;
// Sets both the slots that packTemplate builds and the records that insertData puts in a row. The
// two must agree, because onRowRender pairs slot i with record i.
constexpr int kPackSize = 10;

// Makes a child image centred at pos, measured from the middle of its parent. The sprite may be
// left empty, which gives a plain coloured rectangle.
Image* image(Transform* parent, const std::string& name, Vector2 pos, Vector2 size, Color color,
             std::shared_ptr<Sprite> sprite = {})
{
    GameObject* go = GameObject::Create(name, parent);
    RectTransform::Of(*go)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    Image* img = go->AddComponent<Image>();
    img->color = color;
    img->sprite = std::move(sprite);
    // Slicing keeps the corners of a bordered sprite in shape at any size; a sprite without a
    // border has nothing to slice.
    if (img->sprite && img->sprite->hasBorder())
        img->type = Image::Type::Sliced;
    // Off for every image made here, so that decoration does not catch touches meant for a button.
    // packTemplate turns it on again for the one image that is a button.
    img->raycastTarget = false;
    return img;
}

// Ten slots winding upwards; each slot's road leads to the next one.
GameObject* packTemplate(Transform* parent)
{
    GameObject* pack = GameObject::Create("Pack", parent);
    RectTransform::Of(*pack)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                    {720, AdventureTableView::kPackHeight});
    for (int i = 0; i < kPackSize; ++i) {
        // The order of creation matters more than the names: onRowRender reaches the slots by
        // child index, so the pack must hold nothing but slots, from the lowest level up.
        GameObject* slot = GameObject::Create("Level" + std::to_string(i + 1), &pack->transform());
        RectTransform::Of(*slot)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, AdventureTableView::SlotPosition(i),
                                        {kButton, kButton});
        // The road to the next slot (the next pack's first slot for the tenth), drawn under the button.
        const Vector2 from = AdventureTableView::SlotPosition(i);
        const Vector2 to = i + 1 < kPackSize ? AdventureTableView::SlotPosition(i + 1)
                                             : AdventureTableView::SlotPosition(0) +
                                                   Vector2(0, AdventureTableView::kPackHeight);
        // The road is centred halfway along this gap and is as long as the gap. From slot 0 to
        // slot 1 the gap is (141.4, 118), which gives a length of about 184.
        const Vector2 gap = to - from;
        const float length = std::sqrt(gap.x * gap.x + gap.y * gap.y);
        Image* road = image(&slot->transform(), "Road", gap * 0.5f, {kRoadWidth, length}, kRoad,
                            ShapeSprites::RoundedRect(6));
        // The arguments are x, then y, because the road sprite stands upright and the angle is
        // measured from straight up. For the gap (141.4, 118) that is about 50 degrees, and the
        // minus sign tilts the road to the right, towards the next slot.
        road->transform().SetLocalEulerAngles({0, 0, -std::atan2(gap.x, gap.y) * 180.0f / 3.14159265f});

        // The button is its rim; the highlight's rings start small inside it, so the face that
        // carries the number is drawn over them and they only show once they pass the rim.
        const AdventureTableView::LevelStyle& ahead =
            AdventureTableView::StyleOf(AdventureTableView::LevelLook::Ahead);
        Image* bg =
            image(&slot->transform(), "Bg", {0, 0}, {kButton, kButton}, ahead.rim, ShapeSprites::Disc());
        bg->raycastTarget = true;
        Button* button = bg->gameObject().AddComponent<Button>();
        button->targetGraphic = bg;
        // An empty holder that onRowRender fills for the current level only. It is created before
        // Face because later siblings are drawn on top.
        GameObject* effect = GameObject::Create("GroupEffect", &bg->transform());
        RectTransform::Of(*effect)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kButton, kButton});
        image(&bg->transform(), "Face", {0, 0}, {kButton - 2 * kRim, kButton - 2 * kRim}, ahead.face,
              ShapeSprites::Disc());
        GameObject* label = GameObject::Create("Text", &bg->transform());
        // Raised by 8 to leave room for the stars at -28. onRowRender moves it back to the middle
        // on the current level, which shows no stars.
        RectTransform::Of(*label)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 8}, {kButton, 60});
        Text* number = label->AddComponent<Text>();
        number->fontSize = 40;
        number->fontStyle = FontStyle::Bold;
        number->color = ahead.ink;
        number->alignment = TextAnchor::MiddleCenter;
        number->raycastTarget = false;
        GameObject* stars = GameObject::Create("Stars", &bg->transform());
        RectTransform::Of(*stars)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -28}, {90, 22});
        for (int s = 0; s < 3; ++s) {
            // The stars sit at x = -24, 0 and 24. Turned by 45 degrees, each 15-unit square
            // becomes a diamond about 21 wide, which just fits that spacing.
            Image* star = image(&stars->transform(), "star" + std::to_string(s + 1), {-24.0f + 24.0f * s, 0},
                                {15, 15}, kStarEmpty, ShapeSprites::RoundedRect(3));
            star->transform().SetLocalEulerAngles({0, 0, 45});
        }
        // Hidden until onRowRender shows them, which it does for levels other than the current
        // one.
        stars->SetActive(false);
    }
    return pack;
}

// Two glow rings that grow and fade in turn around the current level.
GameObject* highlightTemplate(Transform* parent)
{
    GameObject* root = GameObject::Create("EffectLevelUnlock", parent);
    RectTransform::Of(*root)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kButton, kButton});
    Image* a = image(&root->transform(), "Glow1", {0, 0}, {kButton + 20, kButton + 20}, kGlow,
                     ShapeSprites::Ring(0.08f));
    Image* b = image(&root->transform(), "Glow2", {0, 0}, {kButton + 20, kButton + 20}, kGlow,
                     ShapeSprites::Ring(0.08f));
    // Puts the rings behind anything else that shares their parent.
    root->transform().SetAsFirstSibling();
    EffectLevelUnlock* effect = root->AddComponent<EffectLevelUnlock>();
    // The component works on these two objects, so both must be set; nothing else in this file
    // animates them.
    effect->image1 = &a->gameObject();
    effect->image2 = &b->gameObject();
    return root;
}

// Built in the middle of its parent; onRowRender then moves it above the last level. Neither the
// panel nor its text catches touches.
GameObject* comingSoonTemplate(Transform* parent)
{
    Image* sign = image(parent, "ComingSoon", {0, 0}, {300, 76}, kSign, ShapeSprites::RoundedRect(24));
    GameObject* label = GameObject::Create("Text", &sign->transform());
    RectTransform::Of(*label)->Stretch();
    Text* text = label->AddComponent<Text>();
    text->text = Language::Get("txt_coming_soon");
    text->fontSize = 30;
    text->fontStyle = FontStyle::Bold;
    text->color = kGlow;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    return &sign->gameObject();
}

// Start and OnDestroy both get their listener from here, so what is removed names the same object
// and method as what was added.
EventManager::Listener loginListener(AdventureTableView* self)
{
    return EventManager::Listener::Bind(self, &AdventureTableView::onLogin);
}

} // namespace

// The current level is tested first, so it keeps its look even when it already has a score: level
// 3 with 500 points is Current while 3 is the current level. For the others only the score counts,
// not whether the number is below the current one.
AdventureTableView::LevelLook AdventureTableView::LookOf(int level, int current, int bestScore)
{
    if (level == current)
        return LevelLook::Current;
    return bestScore > 0 ? LevelLook::Played : LevelLook::Ahead;
}

// The styles are function statics, so the returned reference stays valid and callers may keep it.
const AdventureTableView::LevelStyle& AdventureTableView::StyleOf(LevelLook look)
{
    // Cleared levels wear a gold rim, the current one is warm, larger and ringed in light, and the
    // levels still to clear are darker with a softer number.
    static const LevelStyle played{kStarTaken, Color::FromHex(0x6C4CD9), Color(1, 1, 1, 1), 1.0f};
    // The last value is the scale of the button: 104 units are shown as 119.6 here, and as about
    // 95.7 for a level ahead.
    static const LevelStyle current{kGlow, Color::FromHex(0xFF5E8A), Color(1, 1, 1, 1), 1.15f};
    static const LevelStyle ahead{Color::FromHex(0x5B5290), Color::FromHex(0x2F2A5C), Color(1, 1, 1, 0.6f),
                                  0.92f};
    switch (look) {
    case LevelLook::Played:
        return played;
    case LevelLook::Current:
        return current;
    // Leaves the switch for the return at the end, so a value outside the three looks would get
    // the Ahead style as well.
    case LevelLook::Ahead:
        break;
    }
    return ahead;
}

// Gives the centre of slot i, counted from 0, relative to the middle of the pack. x runs 0, 141,
// 200, 141, 0, -141, -200, -141 and then repeats, so slot 9 stands at 141 again.
Vector2 AdventureTableView::SlotPosition(int i)
{
    // A winding road across the screen, one level every 118 units from the bottom of the pack, so
    // that the tenth level's road meets the next pack's first at the same pace.
    const float x = 200.0f * std::sin(static_cast<float>(i) * 3.14159265f / 4.0f);
    // Slot 0 is 90 above the pack's lower edge and slot 9 is 90 + 9 * 118 = 1152 above it. The
    // step on to the next pack is therefore kPackHeight - 1062, which equals 118 only for a height
    // of 1180.
    const float y = -kPackHeight / 2 + 90 + 118.0f * static_cast<float>(i);
    return {x, y};
}

// The component goes on the table's own object, where Awake looks for the table. The templates
// must be set before the first row is rendered, because onRowRender builds from them.
AdventureTableView* AdventureTableView::Create(Transform* parent)
{
    TableView* table = TableView::CreateList(parent, "AdventureTableView", kPackHeight);
    AdventureTableView* screen = table->gameObject().AddComponent<AdventureTableView>();
    screen->RowTemplate = packTemplate;
    screen->EffectLevelUnlockTemplate = highlightTemplate;
    screen->ComingSoonTemplate = comingSoonTemplate;
    return screen;
}

// Binding makes this object the one whose row callbacks the table calls. Without a table the
// pointer stays null, and the methods that use it check for that.
void AdventureTableView::Awake()
{
    tableView = gameObject().GetComponent<TableView>();
    if (tableView)
        tableView->Bind(this);
}

void AdventureTableView::Start()
{
    loadDataFromServer();
    EventManager::AddEventListener("login", loginListener(this));
    EventManager::AddEventListener("logout", loginListener(this));
}

// Undoes Start and cancels the requests. An entry stays in the map after its answer has come, so
// networkCancel may also be handed a request that is already finished.
void AdventureTableView::OnDestroy()
{
    EventManager::RemoveEventListener("login", loginListener(this));
    EventManager::RemoveEventListener("logout", loginListener(this));
    for (auto& [key, request] : array_request_id)
        Library::WebService::networkCancel(request);
}

// Serves logout as well as login. The catalogue is not fetched again, because only the player's
// progress differs.
void AdventureTableView::onLogin()
{
    reloadData();
}

// The rows keep their records; the current level, scores and stars are read afresh in onRowRender.
void AdventureTableView::reloadData()
{
    if (tableView)
        tableView->ReloadData(false);
}

// Left empty because the rows are inserted with isTouchRow off and each level answers through its
// own button.
void AdventureTableView::onRowTouch(TableView&, const std::string&, BaseRow&) {}

// Returns true when a request was sent and false when the catalogue in memory was enough. A
// catalogue not marked as loaded is still shown while the request runs, and the answer then
// replaces it.
bool AdventureTableView::loadDataFromServer()
{
    // A cancelled request never answers, so nothing is loading after it.
    if (auto it = array_request_id.find("getData"); it != array_request_id.end()) {
        Library::WebService::networkCancel(it->second);
        array_request_id.erase(it);
    }
    isLoading = false;
    if (insertDataListAvailable(false))
        return false;
    listData = JSONNode();
    limitStart = 0;
    isLoading = true;

    // Both callbacks hold this reference and test it before use, since the answer can arrive after
    // the screen is gone.
    Ref<AdventureTableView> self(this);
    NetworkController::requestCatalogue(
        "get_songs_adventure", 0, Global::dataLoadSongsAdventure,
        [self](const Library::WebService::ResultNetwork& result) {
            if (self)
                self->onServerAnswer(result);
        },
        [self](const Library::WebService::RequestIdPtr& id) {
            // The request id comes through a callback rather than as a return value; keeping it
            // under "getData" lets the next load or OnDestroy cancel the request.
            if (self)
                self->array_request_id["getData"] = id;
        });
    return true;
}

// Shows the catalogue held in memory and tells whether that will do. The isLoad argument forces a
// true result, but only if there was something to show.
bool AdventureTableView::insertDataListAvailable(bool isLoad)
{
    if (!tableView)
        return false;
    // Comes before the check for data, so with no catalogue the list is left empty.
    tableView->DeleteAllRows();
    JSONNode catalogue = Global::dataLoadSongsAdventure;
    if (!catalogue.IsObject() || !catalogue.HasKey("data"))
        return false;
    insertData(catalogue.Get("data"));
    insertRowLast();
    tableView->ScrollBottom(0);
    const JSONNode loaded = catalogue.Get("isLoad");
    // The type is tested before the value, so a catalogue without the mark counts as not loaded.
    return (loaded.IsBool() && loaded.AsBool()) || isLoad;
}

void AdventureTableView::onServerAnswer(const Library::WebService::ResultNetwork& result)
{
    // Cleared before the error check, so a failed request does not leave the screen marked as
    // loading. After a failure the rows already shown stay.
    isLoading = false;
    if (result.hasError() || !result.data.HasKey("list_data"))
        return;
    JSONNode answer = result.data;
    limitStart = answer.HasKey("limit") ? answer.Get("limit").AsInt() : -1;
    // Rebuilt with the keys that insertDataListAvailable reads, which is why the answer's
    // "list_data" is stored as "data".
    JSONNode catalogue = JSONNode::NewObject();
    catalogue.Set("isLoad", JSONNode(true));
    catalogue.Set("date", answer.Get("date"));
    catalogue.Set("limit", answer.Get("limit"));
    catalogue.Set("data", answer.Get("list_data"));
    Global::dataLoadSongsAdventure = catalogue;
    // insertData only adds rows, so without this the packs already on show would appear twice.
    if (tableView)
        tableView->DeleteAllRows();
    insertData(catalogue.Get("data"));
    insertRowLast();
    if (tableView)
        tableView->ScrollBottom(0);
    // The call takes no argument, so the global has to be replaced first.
    Stored::SaveDataSongsAdventure();
    listData = JSONNode::NewArray();
}

// Cuts the flat list into rows of ten and returns the number of rows, not records. With 23 records
// it inserts rows at k = 10, 20 and 23, holding 10, 10 and 3 levels, and returns 3.
int AdventureTableView::insertData(const JSONNode& list_data_songs)
{
    if (!tableView || list_data_songs.IsNone())
        return 0;
    const std::vector<JSONNode> records = list_data_songs.Children();
    const int n = static_cast<int>(records.size());
    int pack = 1;
    int inserted = 0;
    JSONNode packList = JSONNode::NewArray();
    for (int k = 1; k <= n; ++k) {
        JSONNode record = records[k - 1];
        // Levels count from 1 straight through the packs: the eleventh record gets level 11 and
        // pack 2. onRowRender prints this number and compares it with the current level.
        record.Set("LevelAdventure", JSONNode(k));
        record.Set("Pack", JSONNode(pack));
        record.Set("isAdventure", JSONNode(true));
        if (k == n)
            record.Set("isLevelLast", JSONNode(true));
        packList.Add(record);
        // The second test flushes an incomplete last pack. With exactly 20 records both tests hold
        // at k = 20, and still only one row is inserted.
        if (k % kPackSize == 0 || k == n) {
            if (packList.Count() > 0) {
                RowOptions row;
                row.index = 0;
                row.isTouchRow = false;
                row.isNotRemove = true;
                row.data = JSONNode::NewObject();
                row.data.Set("list_data", packList);
                tableView->InsertRow(row);
                ++inserted;
            }
            ++pack;
            // A new array rather than an emptied one, because the row just inserted was given the
            // old one.
            packList = JSONNode::NewArray();
        }
    }
    tableView->ScrollBottom(0);
    return inserted;
}

// Must be called after insertData: it also inserts at index 0, so it lands above the last pack.
// The row carries no list_data, so onRowRender leaves it as blank space.
void AdventureTableView::insertRowLast()
{
    if (!tableView)
        return;
    RowOptions last;
    last.id = "row_last";
    last.index = 0;
    last.rowHeight = 200;
    last.isTouchRow = false;
    tableView->InsertRow(last);
}

void AdventureTableView::delteRowLast()
{
    if (!tableView)
        return;
    const int index = tableView->GetIndexAtId("row_last");
    if (index >= 0)
        tableView->DeleteRow(index);
}

// Builds a pack under the row's view and fills its slots from the row's records. Progress is
// looked up here instead of being stored in the row, so rendering again is enough to show a
// change.
void AdventureTableView::onRowRender(TableView&, BaseRow& row)
{
    if (!row.data.HasKey("list_data"))
        return;
    GameObject* pack = TableView::CreateFromTemplate(&row._view->transform(), RowTemplate);
    const int current = LevelDataAdventure::getLevelUnlockLast();
    const std::vector<JSONNode> records = row.data.Get("list_data").Children();
    GameObject* lastSlot = nullptr;
    for (int i = 0; i < pack->transform().childCount(); ++i) {
        GameObject* slot = &pack->transform().GetChild(i)->gameObject();
        if (i >= static_cast<int>(records.size())) {
            slot->SetActive(false);
            // The road of the slot before would lead to a hidden button. With 3 records, i = 3
            // hides the fourth slot and the road of the third. The first slot has none before it.
            if (i > 0)
                if (GameObject* road = ChildAt(&pack->transform().GetChild(i - 1)->gameObject(), "Road"))
                    road->SetActive(false);
            continue;
        }
        JSONNode record = records[i];
        if (record.HasKey("LevelAdventure")) {
            const int level = record.Get("LevelAdventure").AsInt();
            const std::string IdMusic = record.Get("IdMusic").Value();
            // The current level is matched by number, but the score is looked up by the song's
            // IdMusic.
            const LevelStyle& style = StyleOf(LookOf(level, current, LevelDataAdventure::getScore(IdMusic)));
            if (GameObject* bg = ChildAt(slot, "Bg")) {
                bg->GetComponent<Image>()->color = style.rim;
                // Face, number and stars are children of Bg and scale with it; the road is a
                // sibling and keeps its size.
                bg->transform().localScale = Vector3(style.scale, style.scale, 1);
            }
            if (GameObject* face = ChildAt(slot, "Bg/Face"))
                face->GetComponent<Image>()->color = style.face;
            if (GameObject* label = ChildAt(slot, "Bg/Text")) {
                Text* number = label->GetComponent<Text>();
                number->text = std::to_string(level);
                number->color = style.ink;
            }
            if (level == current) {
                // No stars under the current level's number: it takes the middle of the button.
                if (GameObject* label = ChildAt(slot, "Bg/Text"))
                    RectTransform::Of(*label)->SetAnchoredPosition({0, 0});
                if (GameObject* holder = ChildAt(slot, "Bg/GroupEffect")) {
                    GameObject* glow =
                        TableView::CreateFromTemplate(&holder->transform(), EffectLevelUnlockTemplate);
                    glow->transform().localPosition = {0, 0, 0};
                }
            } else if (GameObject* stars = ChildAt(slot, "Bg/Stars")) {
                stars->SetActive(true);
                const int taken = LevelDataAdventure::getStar(IdMusic);
                // Bounded by the stars that exist, so a larger count fills the three and stops.
                for (int s = 0; s < taken && s < stars->transform().childCount(); ++s)
                    if (Image* star = stars->transform().GetChild(s)->gameObject().GetComponent<Image>())
                        star->color = kStarTaken;
            }
            if (GameObject* bg = ChildAt(slot, "Bg"))
                if (Button* button = bg->GetComponent<Button>())
                    button->onClick.AddListener([record] {
                        // Set before the scene change, so the chosen song is in place when the
                        // game scene is built.
                        GameManager::dataSong = record.Clone();
                        SceneController::GotoScene("GamePlay");
                    });
        }
        const JSONNode last = record.Get("isLevelLast");
        if (last.IsBool() && last.AsBool()) {
            // Needed when the last pack is full: no slot is then hidden, so the branch above never
            // removes this road.
            if (GameObject* road = ChildAt(slot, "Road"))
                road->SetActive(false);
            lastSlot = slot;
        }
    }
    // Only the row that holds the catalogue's last record gets here. The sign is added after the
    // loop because it becomes a child of the pack, and the loop would otherwise treat it as a
    // slot.
    if (lastSlot) {
        GameObject* sign = TableView::CreateFromTemplate(&pack->transform(), ComingSoonTemplate);
        // Centred across the pack, 150 above the last level. Over a tenth slot that is 1152 + 150
        // = 1302 above the pack's lower edge; where this exceeds kPackHeight, the sign reaches
        // into the blank row from insertRowLast.
        RectTransform::Of(*sign)->SetAnchoredPosition(
            {0, RectTransform::Of(*lastSlot)->anchoredPosition().y + 150});
    }
}
