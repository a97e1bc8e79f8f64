// LeaderboardMenuTableView: the "get_top_leaderboard" pages, the rows (rank, player, score and the
// song it was set on) and the touch that opens the song's ranking.
#include "menu/LeaderboardMenuTableView.h"

#include "Library/Download.h"
#include "app/ranking/RankingWidgets.h"
#include "app/scene/EventManager.h"
#include "app/store/Language.h"
#include "menu/ListRankTableView.h"
#include "menu/MenuWidgets.h"
#include "menu/UIListRank.h"
#include "platform/core/Transform.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;
using namespace RankingWidgets;
using Plugins::TableView::BaseRow;
using Plugins::TableView::RowOptions;
using Plugins::TableView::TableView;

namespace {

// Look of the rows.
constexpr float kPhoneCardWidth = 660, kWideCardWidth = 1000, kCardHeight = 134;
constexpr float kTitleHeight = 80;
const Color kPressed(160 / 255.0f, 160 / 255.0f, 160 / 255.0f, 120 / 255.0f);
const Color kCoverBack(0.16f, 0.18f, 0.30f, 1);

// Builds one card, its parts placed from the card's centre, so x runs from -330 to 330 on a phone
// and -500 to 500 in a wide window. The width is read anew on each call, which is what lets a
// reload lay the rows out again. onRowRender finds the parts by the names given here, so a name
// must change in both places.
GameObject* rowTemplate(Transform* parent)
{
    // A wide window gives the rows the room of its page: longer names and song names show whole.
    const float cardWidth = ScreenLayout::Current().wide() ? kWideCardWidth : kPhoneCardWidth;
    GameObject* card = Card(parent, "RowTopPlayer", {cardWidth, kCardHeight});
    Transform* c = &card->transform();
    Label(c, "Rank", 30, FontStyle::Bold, kGold, TextAnchor::MiddleCenter, {-cardWidth / 2 + 44, 0},
          {76, 60});
    Avatar(c, "Avatar", "Mask", "Image", {-cardWidth / 2 + 130, 0}, 88);
    // Left edge of the text column, 16 past the avatar, which is centred at 130 and 88 wide and so
    // ends at 174. On a phone this is -140.
    const float left = -cardWidth / 2 + 190;
    // The name ends a gap before the score's box, which a long score fills.
    const float scoreLeft = cardWidth / 2 - 94 - 80, nameRight = scoreLeft - 12;
    // Labels are placed by their centre, hence the halved sums. On a phone the score's box starts
    // at 330 - 174 = 156, so the name runs from -140 to 144, 284 wide around x = 2; in a wide
    // window it gets 624.
    Label(c, "FullName", 32, FontStyle::Bold, kInk, TextAnchor::MiddleLeft, {(left + nameRight) / 2, 26},
          {nameRight - left, 50});
    Label(c, "Score", 34, FontStyle::Bold, kGold, TextAnchor::MiddleRight, {scoreLeft + 80, 26}, {160, 50});

    // The song the score was set on: its cover, name and performer.
    GameObject* icon = GameObject::Create("IconSong", c);
    RectTransform::Of(*icon)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {left + 22, -28}, {44, 44});
    Image* back = icon->AddComponent<Image>();
    back->sprite = ShapeSprites::RoundedRect(10);
    back->type = Image::Type::Sliced;
    back->color = kCoverBack;
    back->raycastTarget = false;
    GameObject* mask = GameObject::Create("Mask", &icon->transform());
    // The inset leaves a border of the backing plate 3 wide around the cover, and the mask clips
    // whatever of the picture would reach over it.
    RectTransform::Of(*mask)->Stretch({3, 3}, {3, 3});
    mask->AddComponent<RectMask2D>();
    GameObject* cover = GameObject::Create("Image", &mask->transform());
    RectTransform::Of(*cover)->Stretch();
    Image* coverImage = cover->AddComponent<Image>();
    // Stays on show for an entry without an "Image", as onRowRender then starts no download.
    coverImage->sprite = CoverPlaceholder();
    coverImage->raycastTarget = false;
    const float songLeft = left + 56;
    // The song's name takes the share of the line it has on a phone.
    const float songWidth = 250 * cardWidth / kPhoneCardWidth;
    Label(c, "NameSong", 26, FontStyle::Normal, kInk, TextAnchor::MiddleLeft, {songLeft + songWidth / 2, -28},
          {songWidth, 40});
    // The performer gets what the song's name leaves, up to 20 before the card's edge. On a phone
    // the name takes 250 from -84, so the performer has 178 to 310, 132 wide; in a wide window the
    // name takes 379 and leaves about 343.
    const float songerLeft = songLeft + songWidth + 12;
    Label(c, "Songer", 22, FontStyle::Normal, kInkSoft, TextAnchor::MiddleLeft,
          {(songerLeft + cardWidth / 2 - 20) / 2, -28}, {cardWidth / 2 - 20 - songerLeft, 40});
    return card;
}

// Start and OnDestroy both build their listener here, so that the one removed names the same
// object and method as the one added.
EventManager::Listener loginListener(LeaderboardMenuTableView* self)
{
    return EventManager::Listener::Bind(self, &LeaderboardMenuTableView::onLogin);
}

} // namespace

LeaderboardMenuTableView* LeaderboardMenuTableView::Create(Transform* parent)
{
    Text* title = MenuWidgets::languageLabel(parent, "TextTopPlayers", "txt_top_players", 40, kGold,
                                             TextAnchor::MiddleCenter);
    // The title's strip is 80 high, with 8 free above and below the 64 high label; the list area
    // below is inset by the same 80, so the two never overlap.
    RectTransform::Of(title->gameObject())->Place({0.5f, 1}, {0.5f, 1}, {0, -8}, {640, kTitleHeight - 16});
    title->fontStyle = FontStyle::Bold;
    GameObject* area = GameObject::Create("ListArea", parent);
    RectTransform::Of(*area)->Stretch({0, 0}, {0, kTitleHeight});
    GameObject* list = ScrollList(&area->transform(), "LeaderboardMenuTableView", kRowHeight);
    LeaderboardMenuTableView* screen = list->AddComponent<LeaderboardMenuTableView>();
    screen->RowTemplate = rowTemplate;
    // The rows on show are laid again in the other width when the window changes class.
    LayoutSwitch::On(*list).Then(
        [screen = Ref<LeaderboardMenuTableView>(screen), first = true](const ScreenLayout&) mutable {
            // The first call is only noted, not acted on; from the second on, the reload sends the
            // rows through rowTemplate again, which picks the new width. The lambda is mutable
            // because it changes its own copy of the flag.
            if (!first && screen && screen->tableView)
                screen->tableView->ReloadData(false);
            first = false;
        });
    return screen;
}

void LeaderboardMenuTableView::Awake()
{
    tableView = gameObject().GetComponent<TableView>();
    if (!tableView)
        return;
    // The table keeps these listeners, so they hold a Ref and do nothing once the screen is gone.
    Ref<LeaderboardMenuTableView> self(this);
    tableView->_onRowRender.AddListener([self](TableView& t, BaseRow& row) {
        if (self)
            self->onRowRender(t, row);
    });
    tableView->_onRowTouch.AddListener([self](TableView& t, const std::string& phase, BaseRow& row) {
        if (self)
            self->onRowTouch(t, phase, row);
    });
}

void LeaderboardMenuTableView::Start()
{
    // Logging in and logging out share one handler, since both change which entry is the player's
    // own.
    EventManager::AddEventListener("login", loginListener(this));
    EventManager::AddEventListener("logout", loginListener(this));
    loadDataFromServer(true);
}

// Redraws the rows from the data they already hold, without asking the server: onRowRender calls
// IsOwnEntry again, and so the highlight moves to the right row.
void LeaderboardMenuTableView::onLogin()
{
    if (tableView)
        tableView->ReloadData(false);
}

void LeaderboardMenuTableView::Update()
{
    // Asked on every update, so a page may be due many times in a row; loadDataFromServer turns
    // the repeats down while isLoading is set.
    if (tableView && isNextPageDue(*tableView))
        loadDataFromServer(false);
}

void LeaderboardMenuTableView::OnDestroy()
{
    EventManager::RemoveEventListener("login", loginListener(this));
    EventManager::RemoveEventListener("logout", loginListener(this));
    // The listeners are taken off and the request is dropped, so neither an event nor an answer is
    // left to reach a destroyed screen.
    cancel();
}

bool LeaderboardMenuTableView::loadDataFromServer(bool isRefresh)
{
    // Comes before the check below, so that the check and the query see the state as refresh
    // leaves it.
    if (isRefresh)
        refresh();
    // Returning false means no request went out. A negative limitStart ends the paging: Update may
    // go on asking, but nothing is sent until the value is 0 or more again.
    if (isLoading || limitStart < 0)
        return false;
    JSONNode query = Query("get_top_leaderboard");
    query.Set("type", JSONNode("all"));
    query.Set("limitStart", JSONNode(limitStart));
    // The answer can arrive after the page is gone, so the callback checks its Ref before using
    // the screen.
    Ref<LeaderboardMenuTableView> self(this);
    send(*this, query, Method::GET, {}, [self](const ResultNetwork& result) {
        if (self)
            self->onServerAnswer(result);
    });
    return true;
}

void LeaderboardMenuTableView::onServerAnswer(const ResultNetwork& result)
{
    // An answer that yields no list leaves the rows on show as they are.
    const std::optional<JSONNode> list = receive(result);
    if (!list || !tableView)
        return;
    RowOptions row;
    row.isNotRemove = true;
    // The clearing is handed over as a callback, so the old rows go only when showPage calls for
    // it, and never for an answer rejected above. The callback uses tableView unchecked, relying
    // on the test before it.
    showPage(*tableView, *list, row, [this] { tableView->DeleteAllRows(); });
}

void LeaderboardMenuTableView::onRowRender(TableView&, BaseRow& row)
{
    GameObject* art = TableView::CreateFromTemplate(&row._view->transform(), RowTemplate);
    const JSONNode entry = row.data;
    // The rank is the row's place in the table, not a field of the entry: index 0 shows "#1", and
    // rows added by later pages count on from there. Anything that reorders or removes rows
    // therefore changes the ranks.
    if (Text* rank = ComponentAt<Text>(art, "Rank"))
        rank->text = "#" + std::to_string(row.index + 1);
    if (Text* name = ComponentAt<Text>(art, "FullName"))
        name->text = entry.Get("FullName").Value();
    if (Text* score = ComponentAt<Text>(art, "Score"))
        score->text = entry.Get("Score").Value();
    if (Text* song = ComponentAt<Text>(art, "NameSong"))
        song->text = entry.Get("Name").Value();
    if (Text* songer = ComponentAt<Text>(art, "Songer"))
        songer->text = entry.Get("Songer").Value();
    if (Image* cover = ComponentAt<Image>(art, "IconSong/Mask/Image"); cover && entry.HasKey("Image"))
        Library::Download::downloadImage(this, cover, entry.Get("Image").Value());
    ShowAvatar(this, ChildAt(art, "Avatar"), ComponentAt<Image>(art, "Avatar/Mask/Image"), entry);
    // Colours the card by whether the entry is the player's own; onRowTouch makes the same call to
    // undo the press colour.
    Highlight(art, IsOwnEntry(entry));
}

void LeaderboardMenuTableView::onRowTouch(TableView&, const std::string& phase, BaseRow& row)
{
    GameObject* art = TableView::TemplateOf(row);
    if (phase == "began") {
        // Only the card's own image is tinted, and no earlier colour is saved, because Highlight
        // can work it out again from the entry when the touch ends.
        if (Image* rim = art ? art->GetComponent<Image>() : nullptr)
            rim->color = kPressed;
        return;
    }
    if (phase != "ended" && phase != "cancelled")
        return;
    // Runs for a cancelled touch as well, such as one that turns into something other than a
    // press; otherwise the card would stay in its pressed colour.
    Highlight(art, IsOwnEntry(row.data));
    // An entry without a song id has no ranking to open, so its touch ends with the colour
    // restored.
    if (phase == "ended" && row.data.HasKey("IdMusic") && uiListRank) {
        // The song is handed over through a static member, so it must be set before Show. The
        // clone keeps it independent of the row, whose data may go with the next refresh.
        ListRankTableView::dataSong = row.data.Clone();
        uiListRank->Show();
    }
}
