// SongsTableView: rows from the catalogue (spacers, level headings, songs), the lens pass on every
// scroll change, the glide onto the focus line, row touches and the preview buttons.
#include "menu/SongsTableView.h"

#include "Library/Download.h"
#include "app/audio/AudioBackground.h"
#include "app/dialogs/RotateIconLoading.h"
#include "app/dialogs/UIAlert.h"
#include "app/mysongs/MySongs.h"
#include "app/progress/LevelData.h"
#include "app/scene/EventManager.h"
#include "app/scene/SceneController.h"
#include "app/services/NetworkController.h"
#include "app/store/Global.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "game/run/GameManager.h"
#include "menu/MenuWidgets.h"
#include "menu/UILogin.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/ShapeSprites.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace platform;
using Plugins::TableView::BaseRow;
using Plugins::TableView::RowOptions;
using Plugins::TableView::TableView;
using namespace MenuWidgets;

namespace {

// Look of the rows.
const Color kFocus = rgba(255, 246, 6, 120);
const Color kRest = rgba(255, 255, 255, 120);
const Color kPressed = rgba(160, 160, 160, 120);
const Color kNewFocus = rgba(246, 174, 0, 255);
const Color kNewRest = rgba(153, 71, 255, 255);
const Color kStarOff = rgba(180, 180, 180, 255);
const Color kStarTint = Color::FromHex(0xFFC857);
const Color kInk(1, 1, 1, 1);
const Color kInkSoft(0.86f, 0.88f, 1, 0.9f);
const Color kCoverBack(0.16f, 0.18f, 0.30f, 1);
const Color kCard = Color::FromHex(0x2A2D5A);
// The placeholder cover until the artwork arrives.
constexpr uint32_t kCoverWarm = 0xF07AA8FF, kCoverCool = 0x7B5CE6FF;
constexpr float kCardWidth = 640, kCardHeight = 164;
constexpr float kBadgePad = 12, kBadgeMinWidth = 110, kBadgeMaxWidth = 200;
constexpr float kCover = 128;
constexpr float kGroupHeight = 90;
const Color kRing = Color::FromHex(0xFFC857);
const Color kRingTrack(1, 1, 1, 0.22f);
const Color kFailed = Color::FromHex(0xFF8A7A);
// The heading of the player's own songs and the prefix of their rows' ids.
const char* const kMyHeading = "group_my";
// Catalogue rows use their IdMusic as the row id, while the player's rows use this prefix and the
// file name, as in "my:tune.mp3". The prefix tells the two kinds apart and lets a row be found
// before its song has an id.
const std::string kMyRow = "my:";

bool isSpacer(const BaseRow& row)
{
    return row.id == "row_first" || row.id == "row_last" || row.id == "empty";
}
bool isHeading(const BaseRow& row)
{
    return row.id == "group" || row.id == kMyHeading;
}
// A song row is whatever is neither spacer nor heading, since catalogue ids can be any text. A new
// kind of row that is not a song has to be added to isSpacer or isHeading, or it could be focused,
// tinted and played as one.
bool isSongRow(const BaseRow& row)
{
    return !isSpacer(row) && !isHeading(row);
}
bool isMySongRow(const BaseRow& row)
{
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that does not scan the rest of the id.
    return row.id.rfind(kMyRow, 0) == 0;
}
// A row of the player's that has no chart (yet): it cannot be played or previewed.
bool isUnplayable(const BaseRow& row)
{
    // Ownership is tested first because catalogue rows carry no MyState; without that test they
    // would count as uncharted and could not be played.
    return isMySongRow(row) && row.data.Get("MyState").Value() != "charted";
}

// These words are stored in the row's MyState and compared as text in isUnplayable,
// dressUnchartedCover, showMySongProgress and onRowRender, so a changed word has to change there
// too.
const char* stateName(MySongs::Entry::State state)
{
    switch (state) {
    case MySongs::Entry::State::Waiting:
        return "waiting";
    case MySongs::Entry::State::Charting:
        return "charting";
    case MySongs::Entry::State::Charted:
        return "charted";
    case MySongs::Entry::State::Failed:
        return "failed";
    }
    return "waiting";
}

// The payload of a row of the player's: the song record once charted (an empty id before, so the
// lens can still focus the row), the file and its state.
JSONNode mySongData(const MySongs::Entry& entry)
{
    JSONNode data = MySongs::Record(entry);
    // No record means there is no chart yet. The row then gets the few fields the list reads, with
    // the file name less its folder and extension as the title: "songs/My Tune.mp3" shows as "My
    // Tune".
    if (data.IsNone()) {
        data = JSONNode::NewObject();
        data.Set("IdMusic", JSONNode(std::string()));
        data.Set("Name", JSONNode(std::filesystem::path(entry.file).stem().string()));
    }
    data.Set("MyFile", JSONNode(entry.file));
    data.Set("MyState", JSONNode(stateName(entry.state)));
    data.Set("MyError", JSONNode(entry.errorKey));
    return data;
}

std::string chartingText(float progress)
{
    // Rounding down keeps the text from claiming the end too early: a progress of 0.999 reads 99,
    // and 100 appears only once progress reaches 1.
    return Language::Format(Language::Get("mysong_charting"),
                            std::to_string(static_cast<int>(std::floor(progress * 100))));
}

// The cover of a song still to be charted: a ring that fills as the chart is made (a turning arc
// while it waits its turn), or a warning mark for a file that could not be charted.
void dressUnchartedCover(GameObject* art, const JSONNode& data)
{
    GameObject* icon = ChildAt(art, "IconSong");
    if (!icon)
        return;
    for (const char* name : {"Play", "Pause"})
        if (GameObject* badge = ChildAt(icon, name))
            badge->SetActive(false);
    const std::string state = data.Get("MyState").Value();
    // The name "Charting" and the names "Fill" and "Percent" below it form the paths through which
    // showMySongProgress finds these parts again, so they must stay in step with it.
    GameObject* ring = GameObject::Create("Charting", &icon->transform());
    RectTransform::Of(*ring)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {96, 96});
    Image* back = ring->AddComponent<Image>();
    back->sprite = ShapeSprites::Disc();
    back->color = Color(0.05f, 0.06f, 0.12f, 0.72f);
    back->raycastTarget = false;
    // A failed song gets the disc and the mark only. Returning here leaves out the ring and the
    // percentage, which have nothing to show.
    if (state == "failed") {
        Text* mark = text(&ring->transform(), "Mark", 56, FontStyle::Bold, kFailed, TextAnchor::MiddleCenter);
        RectTransform::Of(mark->gameObject())->Stretch();
        mark->text = "!";
        return;
    }
    GameObject* track = GameObject::Create("Track", &ring->transform());
    RectTransform::Of(*track)->Stretch({6, 6}, {6, 6});
    Image* trackImage = track->AddComponent<Image>();
    trackImage->sprite = ShapeSprites::Ring(0.12f);
    trackImage->color = kRingTrack;
    trackImage->raycastTarget = false;
    GameObject* fill = GameObject::Create("Fill", &ring->transform());
    RectTransform::Of(*fill)->Stretch({6, 6}, {6, 6});
    Image* fillImage = fill->AddComponent<Image>();
    fillImage->sprite = ShapeSprites::Ring(0.12f);
    fillImage->type = Image::Type::Filled;
    fillImage->fillMethod = Image::FillMethod::Radial360;
    fillImage->fillOrigin = Image::Origin360Top;
    fillImage->color = kRing;
    fillImage->raycastTarget = false;
    Text* percent = text(&ring->transform(), "Percent", 26, FontStyle::Bold, kInk, TextAnchor::MiddleCenter);
    RectTransform::Of(percent->gameObject())->Stretch();
    // A waiting song has no progress to draw, so a fixed quarter arc turns instead. A song being
    // charted starts from zero, and showMySongProgress fills the ring from Update.
    if (state == "waiting") {
        fillImage->fillAmount = 0.25f;
        fill->AddComponent<RotateIconLoading>();
        percent->text = "";
    } else {
        fillImage->fillAmount = 0;
        percent->text = "0%";
    }
}

// Draws a square turned by 45 degrees, so size is the length of a side and not the width seen: a
// size of 20 spans up to about 28 from corner to corner. The caller sets the colour on the
// returned image.
Image* diamond(Transform* parent, const std::string& name, Vector2 pos, float size)
{
    GameObject* go = GameObject::Create(name, parent);
    RectTransform::Of(*go)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, pos, {size, size});
    go->transform().SetLocalEulerAngles({0, 0, 45});
    Image* img = go->AddComponent<Image>();
    img->sprite = ShapeSprites::RoundedRect(4);
    img->type = Image::Type::Sliced;
    img->raycastTarget = false;
    return img;
}

// A song row: card, cover with its preview button, title, performer, three stars or the new badge.
GameObject* songTemplate(Transform* parent)
{
    // The tinted background shows as the card's rim (gold on the focused song); the card itself is
    // solid so the tint never muddies the cover or the words.
    GameObject* card = rimmedCard(parent, "RowSong", {kCardWidth, kCardHeight}, 5, kRest, kCard);

    // The names given to the children here are lookup paths, such as "IconSong/Mask/Image" or
    // "New/TextNew", used when a row is rendered, tinted or updated. Renaming one makes its lookup
    // find nothing, and the part is then skipped without any error.
    GameObject* icon = GameObject::Create("IconSong", &card->transform());
    RectTransform::Of(*icon)->Place({0, 0.5f}, {0, 0.5f}, {18, 0}, {kCover, kCover});
    Image* iconBack = icon->AddComponent<Image>();
    iconBack->sprite = ShapeSprites::RoundedRect(20);
    iconBack->type = Image::Type::Sliced;
    iconBack->color = kCoverBack;
    GameObject* mask = GameObject::Create("Mask", &icon->transform());
    RectTransform::Of(*mask)->Stretch({6, 6}, {6, 6});
    mask->AddComponent<RectMask2D>();
    GameObject* cover = GameObject::Create("Image", &mask->transform());
    RectTransform::Of(*cover)->Stretch();
    Image* coverImage = cover->AddComponent<Image>();
    coverImage->color = kInk;
    coverImage->sprite = ShapeSprites::CornerGradient(kCoverWarm, kCoverCool);
    coverImage->raycastTarget = false;
    // Both marks sit on the same spot in the middle of the cover, and showPlayingMark turns on one
    // and turns off the other. Their discs take no raycasts, so they do not stand between the
    // finger and the icon that carries the PreviewButton.
    for (const char* name : {"Play", "Pause"}) {
        GameObject* badge = GameObject::Create(name, &icon->transform());
        RectTransform::Of(*badge)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {58, 58});
        Image* disc = badge->AddComponent<Image>();
        disc->sprite = ShapeSprites::Disc();
        disc->color = Color(0.05f, 0.06f, 0.12f, 0.72f);
        disc->raycastTarget = false;
        Text* glyph = text(&badge->transform(), "Glyph", 26, FontStyle::Bold, kInk, TextAnchor::MiddleCenter);
        RectTransform::Of(glyph->gameObject())->Stretch();
        glyph->text = std::string(name) == "Play" ? "\u25B6" : "\u275A\u275A";
    }

    // The words start after the cover and its margins: 18 + 128 + 22 = 168. That leaves 640 - 168
    // - 24 = 448 units for the title and the performer.
    const float textLeft = 18 + kCover + 22;
    Text* name = text(&card->transform(), "Name", 36, FontStyle::Bold, kInk, TextAnchor::MiddleLeft);
    RectTransform::Of(name->gameObject())
        ->Place({0, 0.5f}, {0, 0.5f}, {textLeft, 26}, {kCardWidth - textLeft - 24, 50});
    name->resizeTextForBestFit = true;
    name->resizeTextMinSize = 24;
    name->resizeTextMaxSize = 36;
    name->ellipsis = true; // a player's file name can be any length
    Text* songer =
        text(&card->transform(), "Songer", 26, FontStyle::Normal, kInkSoft, TextAnchor::MiddleLeft);
    RectTransform::Of(songer->gameObject())
        ->Place({0, 0.5f}, {0, 0.5f}, {textLeft, -16}, {kCardWidth - textLeft - 24, 40});
    songer->ellipsis = true;

    GameObject* stars = GameObject::Create("Star", &card->transform());
    RectTransform::Of(*stars)->Place({0, 0.5f}, {0, 0.5f}, {textLeft, -54}, {120, 30});
    // The three diamonds stand at -34, 0 and 34 around the holder's middle. At about 28 units from
    // corner to corner, they keep a small gap at that spacing.
    for (int i = 0; i < 3; ++i)
        diamond(&stars->transform(), "star" + std::to_string(i + 1), {-34.0f + 34.0f * i, 0}, 20)->color =
            kStarTint;
    GameObject* badge = GameObject::Create("New", &card->transform());
    // The badge starts at the same point as the stars; onRowRender shows the stars for a song that
    // was played and the badge for one that was not.
    RectTransform::Of(*badge)->Place({0, 0.5f}, {0, 0.5f}, {textLeft, -54}, {110, 34});
    Image* pill = badge->AddComponent<Image>();
    pill->sprite = ShapeSprites::RoundedRect(16);
    pill->type = Image::Type::Sliced;
    pill->color = Color(1, 1, 1, 0.92f);
    pill->raycastTarget = false;
    Text* fresh =
        text(&badge->transform(), "TextNew", 22, FontStyle::Bold, kNewRest, TextAnchor::MiddleCenter);
    // The pill fits its word ("NOUVEAU" is longer than "NEW") with a margin inside its round ends,
    // up to a width that keeps it beside the title's start; past that the word shrinks.
    RectTransform::Of(fresh->gameObject())->Stretch({kBadgePad, 0}, {kBadgePad, 0});
    fresh->text = Language::ToUpper(Language::Get("txt_new"));
    fresh->FitOneLine(14);
    // The padding is added on both sides before the limits apply: a word 60 wide gives 84 and is
    // raised to 110, one of 100 gives 124, and one of 250 gives 274 and is held at 200.
    RectTransform::Of(*badge)->SetSizeDelta(
        {std::clamp(fresh->preferredWidth() + 2 * kBadgePad, kBadgeMinWidth, kBadgeMaxWidth), 34});
    return card;
}

// A level heading: "Level {0} · N" and a star after the words.
GameObject* groupTemplate(Transform* parent)
{
    // Serves the level headings and the heading of the player's own songs. The star's position
    // here is provisional: onRowRender moves it behind the level's words, or hides it for the
    // player's songs.
    GameObject* root = GameObject::Create("RowGroup", parent);
    RectTransform::Of(*root)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kCardWidth, kGroupHeight});
    Text* title = text(&root->transform(), "Title", 28, FontStyle::Bold, kStarTint, TextAnchor::MiddleCenter);
    RectTransform::Of(title->gameObject())
        ->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {-16, 0}, {kCardWidth - 80, 50});
    diamond(&root->transform(), "Star", {0, 0}, 22)->color = kStarTint;
    return root;
}

// The preview button on a row's cover: it keeps the finger from the row, hands drags to the list and
// plays or stops the preview on a release without a drag.
class PreviewButton : public Behaviour,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler {
public:
    Ref<SongsTableView> screen;
    std::function<void()> onRelease;

    void OnPointerDown(PointerEventData&) override {}
    void OnPointerUp(PointerEventData&) override
    {
        // The flag is set by OnBeginDrag and cleared by OnEndDrag, so this test works only while
        // the release arrives before the end of the drag. In the other order, each drag that
        // started on a cover would also count as a tap.
        if (!dragged && onRelease)
            onRelease();
    }
    void OnBeginDrag(PointerEventData& e) override
    {
        dragged = true;
        if (screen && screen->tableView)
            screen->tableView->SetFocus("begin", e);
    }
    void OnDrag(PointerEventData& e) override
    {
        if (screen && screen->tableView)
            screen->tableView->SetFocus("moved", e);
    }
    void OnEndDrag(PointerEventData& e) override
    {
        dragged = false;
        if (screen && screen->tableView)
            screen->tableView->SetFocus("ended", e);
    }
    bool sharesDragWithScrollView() const override { return false; } // forwarded by hand above

private:
    bool dragged = false;
};

// Builds the listener from the object and the method, so that OnDestroy can name the same pair
// that Start registered.
EventManager::Listener loginListener(SongsTableView* self)
{
    return EventManager::Listener::Bind(self, &SongsTableView::onLogin);
}

// A song row's preview button shows its pause mark while its song plays in the menu, its play mark
// otherwise.
void showPlayingMark(GameObject* art, bool playing)
{
    if (GameObject* pause = ChildAt(art, "IconSong/Pause"))
        pause->SetActive(playing);
    if (GameObject* play = ChildAt(art, "IconSong/Play"))
        play->SetActive(!playing);
}

} // namespace

// The templates are set after the component has been added. Awake does not read them; they are
// needed once rows are rendered, and the first rows are laid in Start.
SongsTableView* SongsTableView::Create(Transform* parent)
{
    TableView* table = TableView::CreateList(parent, "SongsTableView");
    SongsTableView* screen = table->gameObject().AddComponent<SongsTableView>();
    screen->RowTemplate = songTemplate;
    screen->RowGroupLevelTemplate = groupTemplate;
    return screen;
}

void SongsTableView::Awake()
{
    tableView = gameObject().GetComponent<TableView>();
    scrollRect = gameObject().GetComponent<ScrollRect>();
    // yMax is the depth of the lens, measured down from the top of the list, and its half is the
    // distance to the focus line. scaleAt, focusPosition and the height of the last spacer build
    // on these two values, so they must be set before rows are laid.
    yMax = rowHeight * rowMax;
    haftYmax = yMax * 0.5f;
    if (tableView)
        tableView->Bind(this);
    if (scrollRect) {
        // The scroll view keeps this callback, so it holds a Ref and checks it rather than relying
        // on the screen still being there.
        Ref<SongsTableView> self(this);
        scrollRect->onValueChanged.AddListener([self](Vector2) {
            if (self)
                self->onValueChanged();
        });
    }
}

void SongsTableView::Start()
{
    // Files the player put into the folder since the last visit show up now.
    MySongs::Scan();
    // Remembered so that OnEnable can tell whether the language was switched while the list was
    // hidden.
    language = Stored::GetLanguage();
    loadDataFromServer();
    EventManager::AddEventListener("login", loginListener(this));
    EventManager::AddEventListener("logout", loginListener(this));
}

void SongsTableView::OnDestroy()
{
    EventManager::RemoveEventListener("login", loginListener(this));
    EventManager::RemoveEventListener("logout", loginListener(this));
    // Requests still under way are cancelled, because nobody is left to take their answers.
    for (auto& [key, request] : array_request_id)
        Library::WebService::networkCancel(request);
}

void SongsTableView::OnEnable()
{
    // The stored language is empty until Start has run, so an enable before that does not count as
    // a change of language.
    const bool languageChanged = language && *language != Stored::GetLanguage();
    if (languageChanged || Global::_data.HasKey("isReloadListSongs")) {
        // The request to reload is used up here; if the key stayed, each later enable would lay
        // the list again.
        Global::_data.Remove("isReloadListSongs");
        language = Stored::GetLanguage();
        reloadData();
    }
}

void SongsTableView::reloadData()
{
    if (!tableView)
        return;
    // The player's rows carry texts of the language they were laid in.
    refreshMySongs();
    tableView->ReloadData(false);
    // The scroll position has not changed, so the pass must be forced; otherwise it would return
    // early and redrawn rows would lack their scale and focus colour.
    setScaleRow(true);
}

// Bound to both "login" and "logout", so the rows are drawn again with the stars and played marks
// that LevelData gives after the change of account.
void SongsTableView::onLogin()
{
    reloadData();
}

// Shows the stored catalogue at once, if there is one, and asks the server only when that
// catalogue is not marked as loaded. Returns true when a request was sent and false when the rows
// at hand were enough.
bool SongsTableView::loadDataFromServer()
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
    if (tableView && tableView->GetNumRows() == 0)
        insertRowFirst();
    isLoading = true;

    Ref<SongsTableView> self(this);
    // The first callback takes the answer. The second keeps the request's id under "getData",
    // where the next load or OnDestroy finds it to cancel it.
    NetworkController::requestCatalogue(
        "get_list_songs", limitStart, Global::dataLoadSongs,
        [self](const Library::WebService::ResultNetwork& result) {
            if (self)
                self->onServerAnswer(result);
        },
        [self](const Library::WebService::RequestIdPtr& id) {
            if (self)
                self->array_request_id["getData"] = id;
        });
    return true;
}

// There are three outcomes. An error leaves the rows as they are, an answer with "list_data"
// replaces the whole list, and an answer without it is compared by date with the catalogue already
// held.
void SongsTableView::onServerAnswer(const Library::WebService::ResultNetwork& result)
{
    isLoading = false;
    if (result.hasError())
        return;
    JSONNode answer = result.data;
    if (answer.HasKey("list_data")) {
        limitStart = answer.HasKey("limit") ? answer.Get("limit").AsInt() : -1;
        // The new catalogue is marked as loaded, so the next loadDataFromServer finds it in Global
        // and lays its rows without another request.
        JSONNode catalogue = JSONNode::NewObject();
        catalogue.Set("isLoad", JSONNode(true));
        catalogue.Set("date", answer.Get("date"));
        catalogue.Set("limit", answer.Get("limit"));
        catalogue.Set("data", answer.Get("list_data"));
        Global::dataLoadSongs = catalogue;
        // The order matters: insertRowFirst clears the list and lays the top spacer and the
        // player's songs, insertData appends the catalogue behind them, and insertRowLast has to
        // close the list.
        insertRowFirst();
        NetworkController::requestDataStateFromServer();
        Stored::SaveDataSongs();
        insertData(answer.Get("list_data"));
        insertRowLast();
        setScaleRow(true);
        listData = JSONNode::NewArray();
        if (tableView)
            tableView->ScrollToY(0, 0);
        return;
    }
    JSONNode catalogue = Global::dataLoadSongs;
    if (catalogue.IsObject() && catalogue.HasKey("date") &&
        catalogue.Get("date").ToString() == answer.Get("date").ToString())
        catalogue.Set("isLoad", JSONNode(true));
}

// Lays the list from the catalogue in Global and brings the song played last onto the focus line.
// Without a catalogue it returns false and leaves just the top spacer and the player's own songs.
// Otherwise the result says whether the catalogue is already marked as loaded, or the caller
// counts it as such.
bool SongsTableView::insertDataListAvailable(bool isLoad)
{
    insertRowFirst();
    JSONNode catalogue = Global::dataLoadSongs;
    if (!catalogue.IsObject() || !catalogue.HasKey("data"))
        return false;
    insertData(catalogue.Get("data"));
    insertRowLast();
    setScaleRow(true);
    const JSONNode last = Stored::GetDataApp("IdMusicPlayLast");
    const int index = last.IsNone() ? -1 : indexOfSong(last.Value());
    if (index >= 0) {
        indexRowFocus = index;
        // Laying the rows can already have started a glide, and setPositionRowFocus does nothing
        // while this flag is set; clearing it lets the jump to the last song go through.
        isScrollRowFocus = false;
        setPositionRowFocus(0.1); // ms: in effect a jump
    } else if (tableView) {
        tableView->ScrollToY(0, 0);
    }
    // The mark can be missing or not a boolean, so its type is checked before its value; in that
    // case the parameter alone decides.
    const JSONNode loaded = catalogue.Get("isLoad");
    return (loaded.IsBool() && loaded.AsBool()) || isLoad;
}

int SongsTableView::insertData(const JSONNode& list_data)
{
    if (list_data.IsNone() || !tableView)
        return 0;
    // A heading is laid whenever the level differs from that of the record before, and level 1
    // gets none. Levels 1, 1, 2, 2, 3 give headings before the third and fifth songs, so seven
    // rows are returned. The records must come grouped by level, or a heading would repeat; a
    // record without a level stays in the current group.
    int previousLevel = -1;
    const std::vector<JSONNode> records = list_data.Children();
    std::vector<RowOptions> rows;
    // Leaves room for one heading to every eight songs, so the batch seldom has to grow; more
    // headings than that still fit, at the cost of a reallocation.
    rows.reserve(records.size() + records.size() / 8);
    for (const JSONNode& record : records) {
        const JSONNode level = record.Get("Level");
        if (!level.IsNone() && level.AsInt() != previousLevel) {
            previousLevel = level.AsInt();
            if (previousLevel > 1) {
                RowOptions& heading = rows.emplace_back();
                heading.id = "group";
                heading.rowHeight = kGroupHeight;
                heading.data.Set("Level", JSONNode(previousLevel));
                heading.data.Set("StarRequired", record.Get("StarRequired"));
            }
        }
        rows.push_back({.id = record.Get("IdMusic").Value(),
                        .index = -1,
                        .rowHeight = rowHeight,
                        .isTouchRow = true,
                        .isNotRemove = true,
                        .data = record});
    }
    // A catalogue of thousands goes in as one batch: its rows are records until they near the screen.
    tableView->AppendRows(rows);
    setScaleRow(false);
    return static_cast<int>(rows.size());
}

void SongsTableView::insertRowFirst()
{
    if (!tableView)
        return;
    tableView->DeleteAllRows();
    RowOptions first;
    first.id = "row_first";
    // The spacer is as tall as the distance to the focus line, so the row right below it stands on
    // that line while the list is at its top: focusPosition(1) comes to 0.
    first.rowHeight = rowHeight * rowMax * 0.5f;
    first.isTouchRow = false;
    tableView->InsertRow(first);
    insertMySongs(1);
}

// Lays the heading and one row per entry from index at, and returns how many rows that made,
// heading included. With two entries and at = 1 the heading takes index 1, the songs 2 and 3, and
// the result is 3. Without entries no heading is laid and the result is 0.
int SongsTableView::insertMySongs(int at)
{
    // Noted before the early return, so that an empty folder also counts as shown; otherwise
    // Update would refresh the rows on every frame.
    mySongsVersion = MySongs::Version();
    const std::vector<MySongs::Entry> entries = MySongs::Entries();
    if (!tableView || entries.empty())
        return 0;
    RowOptions heading;
    heading.id = kMyHeading;
    heading.index = at;
    heading.rowHeight = kGroupHeight;
    tableView->InsertRow(heading);
    int laid = 1;
    for (const MySongs::Entry& entry : entries) {
        RowOptions song;
        song.id = kMyRow + entry.file;
        song.index = at + laid;
        song.rowHeight = rowHeight;
        song.isNotRemove = true;
        song.data = mySongData(entry);
        tableView->InsertRow(song);
        ++laid;
    }
    return laid;
}

// Removes the player's heading and rows and lays them again from the current entries in the same
// place, or right after the top spacer if there were none. Focus and scroll position are measured
// before the deletion, because the deletion shifts both.
void SongsTableView::refreshMySongs()
{
    if (!tableView)
        return;
    std::vector<int> old;
    float oldHeight = 0;
    for (int i = 0; i < tableView->GetNumRows(); ++i)
        if (BaseRow* row = tableView->GetRow(i); row && (row->id == kMyHeading || isMySongRow(*row))) {
            old.push_back(i);
            oldHeight += row->_height;
        }
    const float p = tableView->GetContentPosition();
    // True when the focused row lies behind the player's block, so that a change in the block's
    // size would push it away. Without a block, a row behind the top spacer counts.
    const bool focusBelow = indexRowFocus > (old.empty() ? 0 : old.back());
    tableView->DeleteRows(old);
    const int laid = insertMySongs(old.empty() ? 1 : old.front());
    float newHeight = 0;
    for (int i = 0; i < laid; ++i)
        newHeight += tableView->GetRow((old.empty() ? 1 : old.front()) + i)->_height;
    // A player looking at the catalogue keeps the song they were looking at.
    if (focusBelow && newHeight != oldHeight) {
        // If a block of three rows grows to four, the focus index goes from 10 to 11 and the
        // content scrolls on by the height of the added row, so the same song stays under the
        // player's eyes.
        indexRowFocus += laid - static_cast<int>(old.size());
        tableView->ScrollToY(std::max(0.0f, p + newHeight - oldHeight), 0);
    }
    setScaleRow(true);
}

void SongsTableView::showMySongProgress()
{
    if (!tableView)
        return;
    // Fetched only when the first row being charted is found, then reused for the other rows of
    // this pass, so a frame with nothing to show does not ask for the entries.
    std::vector<MySongs::Entry> entries;
    // Only a row with its art on screen shows the progress; the others draw it when they are rendered.
    for (BaseRow* row : tableView->RowsWithObjects()) {
        if (!isMySongRow(*row) || row->data.Get("MyState").Value() != "charting")
            continue;
        GameObject* art = TableView::TemplateOf(*row);
        if (!art)
            continue;
        if (entries.empty())
            entries = MySongs::Entries();
        // The file name links the row to its entry, because a song still being charted has an
        // empty IdMusic.
        const std::string file = row->data.Get("MyFile").Value();
        for (const MySongs::Entry& entry : entries) {
            if (entry.file != file)
                continue;
            if (Image* fill = ComponentAt<Image>(art, "IconSong/Charting/Fill"))
                fill->fillAmount = entry.progress;
            if (Text* percent = ComponentAt<Text>(art, "IconSong/Charting/Percent"))
                percent->text = std::to_string(static_cast<int>(std::floor(entry.progress * 100))) + "%";
            if (Text* songer = ComponentAt<Text>(art, "Songer"))
                songer->text = chartingText(entry.progress);
        }
    }
}

int SongsTableView::indexOfSong(const std::string& IdMusic) const
{
    // An empty id must not reach the search below: the player's uncharted rows carry an empty
    // IdMusic, and the first of them would match.
    if (!tableView || IdMusic.empty())
        return -1;
    // A catalogue row is found directly, since its row id is the song's id. Rows of the player's
    // are named by file, so for such a song the loop below compares the IdMusic in their data.
    const int index = tableView->GetIndexAtId(IdMusic);
    if (index >= 0 || !MySongs::IsMySong(IdMusic))
        return index;
    for (int i = 0; i < tableView->GetNumRows(); ++i)
        if (BaseRow* row = tableView->GetRow(i);
            row && isMySongRow(*row) && row->data.Get("IdMusic").Value() == IdMusic)
            return i;
    return -1;
}

void SongsTableView::insertRowLast()
{
    if (!tableView)
        return;
    RowOptions last;
    last.id = "row_last";
    // Tall enough that the last song reaches the focus line however tall the list stands.
    last.rowHeight = std::max(rowHeight * (rowMax + 1), listHeight() - haftYmax);
    last.isTouchRow = false;
    tableView->InsertRow(last);
}

float SongsTableView::listHeight() const
{
    const RectTransform* viewport = scrollRect && scrollRect->viewport ? scrollRect->viewport.get() : nullptr;
    // Gives 0 without a viewport, in which case the first term of the maximum in insertRowLast
    // sets the spacer's height.
    return viewport ? viewport->rect().height : 0;
}

// Runs at the start of each Update and acts only when the list's height has changed. The first
// measurement is just noted, as there is no earlier height to correct from.
void SongsTableView::followListHeight()
{
    const float height = listHeight();
    if (height == listHeightSeen || !tableView)
        return;
    const bool first = listHeightSeen < 0;
    listHeightSeen = height;
    const int last = tableView->GetIndexAtId("row_last");
    if (first || last < 0 || indexRowFocus < 0)
        return;
    // The window changed shape: the spacer follows the list's new height and the focused song
    // stays on the focus line, whatever the content's limits did to it.
    const int focus = indexRowFocus;
    // Taking the spacer away shortens the content, which can move the scroll position and make a
    // lens pass choose another row. That is why the focus was saved above and is put back after
    // the spacer is laid anew.
    delteRowLast();
    insertRowLast();
    indexRowFocus = focus;
    isScrollRowFocus = false;
    if (scrollRect)
        scrollRect->StopMovement();
    tableView->ScrollToY(focusPosition(focus), 0);
    posYTableViewPrev = tableView->GetContentPosition();
    setScaleRow(true);
    // The forced pass picks the focus again by scale, so the saved index is restored once more and
    // the colours are set to match it.
    indexRowFocus = focus;
    setColorRowFocus();
}

void SongsTableView::delteRowLast()
{
    if (!tableView)
        return;
    const int index = tableView->GetIndexAtId("row_last");
    if (index >= 0)
        tableView->DeleteRow(index);
}

// Gives a row's scale from the height of its top edge, which is 0 at the top of the list and
// negative below. The scale climbs from 0.5 at the top to 1 on the focus line at half of yMax,
// then falls back to 0.5 at yMax; a quarter of yMax down it is 0.75. Outside that zone it stays at
// 0.5.
float SongsTableView::scaleAt(float top) const
{
    if (top > 0)
        return 0.5f;
    const float d = -top;
    if (d > yMax)
        return 0.5f;
    const float t = d <= haftYmax ? d : yMax - d;
    return std::clamp(0.5f + t / yMax, 0.5f, 1.0f);
}

// The lens pass: scales the rows that have objects, makes the largest one the focus, starts the
// glide onto the focus line once the list is nearly at rest, and sets the colours. isSet forces
// the pass when the rows have changed but the scroll position has not.
void SongsTableView::setScaleRow(bool isSet)
{
    if (!tableView)
        return;
    const float p = tableView->GetContentPosition();
    if (p == posYTableViewPrev && !isSet) {
        isScrollRowFocus = false;
        return;
    }
    float best = 0;
    const int count = tableView->GetNumRows();
    for (BaseRow* row : tableView->RowsWithObjects()) {
        // The row's anchored position is its centre, so half a row is added to reach the top edge,
        // and the scroll position turns that into a height measured from the top of the list.
        const float top = p + RectTransform::Of(*row->_view)->anchoredPosition().y + rowHeight * 0.5f;
        const float s = scaleAt(top);
        // The comparison is strict, so of two rows with the same scale the one visited first keeps
        // the focus.
        if (s > best) {
            best = s;
            // Headings and spacers have no IdMusic and cannot hold the focus, so it passes to the
            // row after them, or to the row before at the end of the list. An uncharted song does
            // have the key, with an empty value, and can be focused.
            if (row->data.HasKey("IdMusic"))
                indexRowFocus = row->index;
            else if (row->index + 1 < count)
                indexRowFocus = row->index + 1;
            else if (row->index > 0)
                indexRowFocus = row->index - 1;
        }
        if (GameObject* art = TableView::TemplateOf(*row))
            art->transform().localScale = Vector3(s, s, 1);
    }
    // The glide starts only when the list has moved less than 0.2 since the last pass and no
    // finger is dragging it; otherwise it would pull against the player or against a list still
    // rolling.
    BaseRow* focus = tableView->GetRow(indexRowFocus);
    if (indexRowFocus >= 0 && focus && focus->_view && std::abs(p - posYTableViewPrev) < 0.2f && !isBeginDrag)
        setPositionRowFocus();
    setColorRowFocus();
    posYTableViewPrev = p;
}

// The scroll position that puts a row's top edge on the focus line. Under a top spacer of haftYmax
// and two song rows, the third song gives haftYmax + 2 * rowHeight - haftYmax = 2 * rowHeight.
float SongsTableView::focusPosition(int index) const
{
    // The rows above stack from the content's top edge down to this row's top edge.
    if (!tableView || index <= 0)
        return -haftYmax;
    const BaseRow* row = tableView->GetRow(index);
    // y is the row's centre, counted negative downward, so adding half its height and turning the
    // sign gives the height of everything above it. For an index without a row the end of the
    // content is used.
    const float above = row ? -(row->y + row->_height / 2) : tableView->_scrollHeight;
    return above - haftYmax;
}

// Glides the focused row onto the focus line, unless a glide is already running. A duration of -1
// or less means a steady speed of 0.17 units per millisecond: a distance of 340 takes 2000 ms.
void SongsTableView::setPositionRowFocus(double durationMs, std::function<void()> onComplete)
{
    if (isScrollRowFocus || !tableView)
        return;
    const float target = focusPosition(indexRowFocus);
    isScrollRowFocus = true;
    // Any leftover momentum is stopped first, so that it does not work against the glide.
    if (scrollRect)
        scrollRect->StopMovement();
    const double glideMs =
        durationMs > -1 ? durationMs : std::abs(target - tableView->GetContentPosition()) / 0.17;
    Ref<SongsTableView> self(this);
    tableView->ScrollToY(target, glideMs, [self, onComplete] {
        if (!self)
            return;
        // The flag falls before onComplete is called, so the callback may start another glide
        // itself.
        self->isScrollRowFocus = false;
        if (onComplete)
            onComplete();
    });
}

// Tints the song rows on screen by comparing their index with the focus. It also wipes the pressed
// tint that onRowTouch leaves, because each song row gets one of the two resting colours again.
void SongsTableView::setColorRowFocus()
{
    if (!tableView)
        return;
    for (BaseRow* row : tableView->RowsWithObjects()) {
        GameObject* art = TableView::TemplateOf(*row);
        if (!art || !isSongRow(*row))
            continue;
        const bool focused = row->index == indexRowFocus;
        if (Image* back = art->GetComponent<Image>())
            back->color = focused ? kFocus : kRest;
        if (Text* fresh = ComponentAt<Text>(art, "New/TextNew"))
            fresh->color = focused ? kNewFocus : kNewRest;
    }
}

// Unlike setPositionRowFocus, this takes any row, does not wait for a glide under way and lasts a
// fixed 400 ms. Setting the flag keeps the lens passes from starting a glide of their own in the
// meantime.
void SongsTableView::glideTo(int index)
{
    if (!tableView)
        return;
    isScrollRowFocus = true;
    Ref<SongsTableView> self(this);
    tableView->ScrollToY(focusPosition(index), 400, [self] {
        if (self)
            self->isScrollRowFocus = false;
    });
}

// Fills a row's empty view from the matching template and its data; spacers stay empty. Nothing is
// kept between renders, so whatever a row shows must be readable from its data, LevelData or
// AudioBackground at this point.
void SongsTableView::onRowRender(TableView&, BaseRow& row)
{
    if (isSpacer(row))
        return;
    GameObject* view = row._view.get();
    if (row.id == kMyHeading) {
        GameObject* heading = TableView::CreateFromTemplate(&view->transform(), RowGroupLevelTemplate);
        if (Text* title = ComponentAt<Text>(heading, "Title"))
            title->text = Language::Get("my_songs");
        if (GameObject* star = ChildAt(heading, "Star"))
            star->SetActive(false);
        return;
    }
    if (row.id == "group") {
        GameObject* heading = TableView::CreateFromTemplate(&view->transform(), RowGroupLevelTemplate);
        Text* title = ComponentAt<Text>(heading, "Title");
        GameObject* star = ChildAt(heading, "Star");
        if (title) {
            // Every song plays whatever the player's stars, so the heading names the level and the
            // stars it was made for and promises no unlock.
            title->text = Language::Format(Language::Get("txt_level"), row.data.Get("Level").Value()) +
                          " \u00B7 " + row.data.Get("StarRequired").Value();
            if (star) {
                RectTransform* titleRect = RectTransform::Of(title->gameObject());
                RectTransform* starRect = RectTransform::Of(*star);
                // The star follows the words' real width: with the title's centre at -16 and words
                // 200 wide it lands at -16 + 100 + 30 = 114.
                starRect->SetAnchoredPosition(
                    {titleRect->anchoredPosition().x + title->preferredWidth() / 2 + 30,
                     starRect->anchoredPosition().y});
            }
        }
        return;
    }

    GameObject* art = TableView::CreateFromTemplate(&view->transform(), RowTemplate);
    const JSONNode record = row.data;
    const std::string id = record.Get("IdMusic").Value();
    if (Image* cover = ComponentAt<Image>(art, "IconSong/Mask/Image"))
        Library::Download::downloadImage(this, cover, record.Get("Image").Value());
    if (Text* name = ComponentAt<Text>(art, "Name"))
        name->text = record.Get("Name").Value();
    if (Text* songer = ComponentAt<Text>(art, "Songer"))
        songer->text = record.Get("Songer").Value();
    const bool played = LevelData::isPlay(id) != 0;
    if (GameObject* stars = ChildAt(art, "Star"))
        stars->SetActive(played);
    if (GameObject* fresh = ChildAt(art, "New"))
        fresh->SetActive(!played);
    showPlayingMark(art, AudioBackground::IdMusicCurrent && *AudioBackground::IdMusicCurrent == id);
    if (GameObject* icon = ChildAt(art, "IconSong")) {
        PreviewButton* button = icon->AddComponent<PreviewButton>();
        button->screen = this;
        Ref<SongsTableView> self(this);
        // The button remembers the row's id and looks the row up on release. The row and its index
        // can change in between, when the player's songs are laid again.
        const std::string rowId = row.id;
        button->onRelease = [self, rowId] {
            if (!self || !self->tableView)
                return;
            if (BaseRow* r = self->tableView->GetRow(self->tableView->GetIndexAtId(rowId)))
                self->onPreviewRelease(*r);
        };
    }
    const int stars = LevelData::getStar(id);
    for (int i = 0; i < 3; ++i)
        if (Image* star = ComponentAt<Image>(art, ("Star/star" + std::to_string(i + 1)).c_str()))
            star->color = i < stars ? kStarTint : kStarOff;
    // Catalogue songs and charted songs are complete here; the rest replaces parts of the row for
    // a song without a chart.
    if (!isUnplayable(row))
        return;
    // A song still to be charted, or one that could not be: its state where the performer goes.
    for (const char* part : {"Star", "New"})
        if (GameObject* badge = ChildAt(art, part))
            badge->SetActive(false);
    // Must come after showPlayingMark, which has just switched on the play or pause mark that this
    // call hides.
    dressUnchartedCover(art, record);
    if (Text* songer = ComponentAt<Text>(art, "Songer")) {
        const std::string state = record.Get("MyState").Value();
        if (state == "failed") {
            // MyError holds a language key and not a finished text, so the message appears in the
            // language in use when the row is drawn.
            songer->text = Language::Get(record.Get("MyError").Value());
            songer->color = kFailed;
        } else {
            songer->text = state == "charting" ? chartingText(0) : Language::Get("mysong_waiting");
        }
    }
}

void SongsTableView::onPreviewRelease(BaseRow& row)
{
    GameObject* art = TableView::TemplateOf(row);
    // A cover outside the focus only brings its row there; it takes another tap to hear the song.
    if (row.index != indexRowFocus) {
        glideTo(row.index);
        return;
    }
    if (isUnplayable(row))
        return;
    const std::string id = row.data.Get("IdMusic").Value();
    // A tap on the song that is already playing stops it instead of starting it again.
    if (AudioBackground::IdMusicCurrent && *AudioBackground::IdMusicCurrent == id) {
        AudioBackground::Stop();
        showPlayingMark(art, false);
        return;
    }
    playPreview(row);
}

void SongsTableView::playPreview(BaseRow& row)
{
    // The row of the song playing until now shows its play mark again at once.
    if (AudioBackground::IdMusicCurrent && tableView)
        if (BaseRow* was = tableView->GetRow(indexOfSong(*AudioBackground::IdMusicCurrent)))
            showPlayingMark(TableView::TemplateOf(*was), false);
    GameObject* art = TableView::TemplateOf(row);
    Ref<SongsTableView> self(this);
    // The old row was looked up above while IdMusicCurrent still named its song. The callback
    // draws the row of IdMusicPrev again, and the forced pass then gives the fresh art its scale
    // and colour.
    AudioBackground::Play(row.data, [self] {
        if (!self || !self->tableView || !AudioBackground::IdMusicPrev)
            return;
        const int index = self->tableView->GetIndexAtId(*AudioBackground::IdMusicPrev);
        if (index >= 0)
            self->tableView->RenderRow(index, true);
        self->setScaleRow(true);
    });
    showPlayingMark(art, true);
}

// A press tints the row. A release plays the song if its row has the focus and otherwise glides
// the row there, so a song outside the focus takes two taps. Spacers and headings do nothing.
void SongsTableView::onRowTouch(TableView&, const std::string& phase, BaseRow& row)
{
    if (phase == "began") {
        if (GameObject* art = isSongRow(row) ? TableView::TemplateOf(row) : nullptr)
            if (Image* back = art->GetComponent<Image>())
                back->color = kPressed;
        return;
    }
    if (phase == "ended") {
        if (isSongRow(row) && row.index == indexRowFocus) {
            // A song still being charted (or one that failed) stays on the list.
            playFocused();
        } else if (isSongRow(row)) {
            glideTo(row.index);
        }
    }
    // A cancelled touch must restore the colours as well, or the row would keep its pressed tint.
    if (phase == "ended" || phase == "cancelled")
        setColorRowFocus();
}

void SongsTableView::Update()
{
    using platform::Input;
    // The list's height and the player's rows are brought up to date first, because the steps
    // after them depend on row indexes: a dropped file, for example, can be found only once its
    // row has been laid.
    followListHeight();
    if (MySongs::Version() != mySongsVersion)
        refreshMySongs();
    showMySongProgress();
    // A file just dropped onto the window glides into focus, wherever the list was.
    if (!MySongs::dropped.empty() && tableView) {
        const int index = tableView->GetIndexAtId(kMyRow + MySongs::dropped);
        // Cleared whether or not a row was found, so that one drop is handled once and does not
        // pull the list back on later frames.
        MySongs::dropped.clear();
        if (index >= 0) {
            indexRowFocus = index;
            glideTo(index);
        }
    }
    if (Input::mouseScrollDelta() != Vector2(0, 0)) {
        // A wheel has no release that could start the glide, so its movement is noted here. Once
        // the wheel is quiet and the content rests where the last lens pass saw it, the focused
        // row glides onto the line.
        settleAfterWheel = true;
    } else if (settleAfterWheel && tableView && tableView->GetContentPosition() == posYTableViewPrev) {
        settleAfterWheel = false;
        setPositionRowFocus();
    }
    keys();
}

// A desktop's keys, while nothing lies over the list: Down and Up move the focus to the next song
// (a song playing in the menu moves with it, so its mark stays on the focused row), Enter plays the
// focused song as a touch on it would.
void SongsTableView::keys()
{
    using platform::Input;
    if (!tableView || indexRowFocus < 0 || UIAlert::IsShowing() || UILogin::IsShowing())
        return;
    if (Input::GetKeyDown(Key::Return)) {
        playFocused();
        return;
    }
    const bool down = Input::GetKeyDown(Key::Down), up = Input::GetKeyDown(Key::Up);
    if (!down && !up)
        return;
    // Walks on in the chosen direction until it meets a song, so headings are stepped over: from
    // row 5 with a heading at 6, Down goes to 7. With no further song that way, nothing happens.
    for (int i = indexRowFocus + (down ? 1 : -1); i >= 0 && i < tableView->GetNumRows(); i += down ? 1 : -1)
        if (BaseRow* row = tableView->GetRow(i); row && isSongRow(*row)) {
            isScrollRowFocus = false;
            glideTo(i);
            // The focus moves at once instead of waiting for the glide to bring the row to the
            // line, so the colours and the preview below already go by the new row.
            indexRowFocus = i;
            setColorRowFocus();
            // The preview moves along only if one is playing. A row without a chart leaves the
            // current song running.
            if (AudioBackground::IdMusicCurrent && !isUnplayable(*row) &&
                *AudioBackground::IdMusicCurrent != row->data.Get("IdMusic").Value())
                playPreview(*row);
            return;
        }
}

// Returns null when the focus is on no song row, for example before any row has been focused. The
// row belongs to the table and can be deleted when rows are laid again, so callers should ask anew
// rather than keep the pointer.
SongsTableView::BaseRow* SongsTableView::focusedSongRow() const
{
    if (!tableView || indexRowFocus < 0)
        return nullptr;
    BaseRow* row = tableView->GetRow(indexRowFocus);
    return row && isSongRow(*row) ? row : nullptr;
}

bool SongsTableView::canPlayFocused() const
{
    const BaseRow* row = focusedSongRow();
    return row && !isUnplayable(*row);
}

// The one way into the game from this list, shared by the touch, the Enter key and the button of
// the side panel, so the check for a chart holds for all three.
void SongsTableView::playFocused()
{
    if (!canPlayFocused())
        return;
    // The song is set before the scene changes, and as a clone, so the run has a record of its own
    // that does not depend on the row.
    GameManager::dataSong = focusedSongRow()->data.Clone();
    SceneController::GotoScene("GamePlay");
}

void SongsTableView::onValueChanged()
{
    // Not forced, so a change notice without real movement ends at the early return in
    // setScaleRow.
    setScaleRow(false);
}

void SongsTableView::OnBeginDrag(PointerEventData&)
{
    // The starting position lets OnEndDrag tell a short nudge from a real scroll, and the flag
    // keeps the lens passes from gliding while the finger holds the list.
    posYTableViewBeginDrag = tableView ? tableView->GetContentPosition() : 0;
    isBeginDrag = true;
}

void SongsTableView::OnEndDrag(PointerEventData&)
{
    isBeginDrag = false;
    const float p = tableView ? tableView->GetContentPosition() : 0;
    // After a drag of less than 40 units that has already come to rest, no further scroll change
    // may follow to start the glide, so it starts here. A drag of 30 snaps back to the focused row
    // this way; one of 50 is left to the lens passes.
    if (std::abs(p - posYTableViewBeginDrag) < 40 && p == posYTableViewPrev)
        setPositionRowFocus();
}
