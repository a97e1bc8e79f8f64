// ListRankTableView: the "get_scores_by_music2" pages of one song, the header row with its cover and
// name, and the entry rows (rank, player, score).
#include "menu/ListRankTableView.h"

#include "Library/Download.h"
#include "app/ranking/RankingWidgets.h"
#include "platform/core/Transform.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Image.h"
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
constexpr float kCardWidth = 660, kCardHeight = 104;
// The cover spans y -70 to 150 around the header's middle and the name label -159 to -89, so both
// fit in the 350-unit row (-175 to 175). A larger cover needs both offsets or kRowFirstHeight
// changed with it.
constexpr float kCover = 220;
const Color kCoverBack(0.16f, 0.18f, 0.30f, 1);

// onRowRender finds these parts by path ("Rank", "FullName", "Score", "Avatar/Mask/Image"), so
// renaming a child here means renaming it there.
GameObject* rowTemplate(Transform* parent)
{
    GameObject* card = Card(parent, "RowRank", {kCardWidth, kCardHeight});
    Transform* c = &card->transform();
    Label(c, "Rank", 32, FontStyle::Bold, kGold, TextAnchor::MiddleCenter, {-kCardWidth / 2 + 50, 0},
          {88, 60});
    Avatar(c, "Avatar", "Mask", "Image", {-kCardWidth / 2 + 140, 0}, 76);
    // The name takes what the fixed columns leave: from -330 + 194 = -136 to 330 - 190 = 140, a
    // width of 276 centred on 2. The score's box starts at 150, so a long name and a long score
    // keep 10 units apart.
    const float left = -kCardWidth / 2 + 194;
    const float right = kCardWidth / 2 - 190;
    Label(c, "FullName", 32, FontStyle::Bold, kInk, TextAnchor::MiddleLeft, {(left + right) / 2, 0},
          {right - left, 56});
    Label(c, "Score", 34, FontStyle::Bold, kGold, TextAnchor::MiddleRight, {kCardWidth / 2 - 100, 0},
          {160, 56});
    return card;
}

// The header: the song's cover, large, above its name.
GameObject* rowFirstTemplate(Transform* parent)
{
    GameObject* root = GameObject::Create("RowFirst", parent);
    RectTransform::Of(*root)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                    {kCardWidth, ListRankTableView::kRowFirstHeight});
    GameObject* icon = GameObject::Create("IconSong", &root->transform());
    RectTransform::Of(*icon)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {kCover, kCover});
    Image* back = icon->AddComponent<Image>();
    back->sprite = ShapeSprites::RoundedRect(28);
    back->type = Image::Type::Sliced;
    back->color = kCoverBack;
    back->raycastTarget = false;
    GameObject* mask = GameObject::Create("Mask", &icon->transform());
    // The inset of 8 leaves a 204-unit window for the cover, with kCoverBack showing round it as a
    // border.
    RectTransform::Of(*mask)->Stretch({8, 8}, {8, 8});
    mask->AddComponent<RectMask2D>();
    GameObject* cover = GameObject::Create("Image", &mask->transform());
    RectTransform::Of(*cover)->Stretch();
    Image* coverImage = cover->AddComponent<Image>();
    // The placeholder stays for a song without an "Image" key, as onRowRender starts a download
    // only when there is one.
    coverImage->sprite = CoverPlaceholder();
    coverImage->raycastTarget = false;
    Label(&root->transform(), "NameSong", 44, FontStyle::Bold, kInk, TextAnchor::MiddleCenter, {0, -124},
          {kCardWidth - 40, 70});
    return root;
}

} // namespace

// The templates are set after AddComponent, so they belong to the drawing of rows and Awake must
// not rely on them.
ListRankTableView* ListRankTableView::Create(Transform* parent)
{
    GameObject* list = ScrollList(parent, "ListRankTableView", kRowHeight);
    ListRankTableView* screen = list->AddComponent<ListRankTableView>();
    screen->RowTemplate = rowTemplate;
    screen->RowFirstTemplate = rowFirstTemplate;
    return screen;
}

void ListRankTableView::Awake()
{
    tableView = gameObject().GetComponent<TableView>();
    if (!tableView)
        return;
    // The table keeps the listener, so it holds a Ref that is tested at each call instead of a
    // bare pointer to this component.
    Ref<ListRankTableView> self(this);
    tableView->_onRowRender.AddListener([self](TableView& t, BaseRow& row) {
        if (self)
            self->onRowRender(t, row);
    });
}

void ListRankTableView::Start()
{
    // The header shows while the first page is on its way.
    insertRowFirst();
    loadDataFromServer(true);
    // Until this is set OnEnable does nothing, so the first showing is filled here and not loaded
    // twice.
    isStart = true;
}

void ListRankTableView::OnEnable()
{
    if (!isStart)
        return;
    insertRowFirst();
    loadDataFromServer(true);
}

void ListRankTableView::Update()
{
    if (tableView && isNextPageDue(*tableView))
        loadDataFromServer(false);
}

void ListRankTableView::OnDestroy()
{
    cancel();
}

// Empties the table before adding the header, which keeps the header at index 0. The rank shown by
// onRowRender is the row's index and depends on that.
void ListRankTableView::insertRowFirst()
{
    if (!tableView)
        return;
    tableView->DeleteAllRows();
    RowOptions first;
    first.id = "row_first";
    first.rowHeight = kRowFirstHeight;
    first.isNotRemove = true;
    first.isTouchRow = false;
    tableView->InsertRow(first);
}

// Returns true only when a request was sent. With no song chosen, a request still running or a
// negative limitStart it returns false and sends nothing.
bool ListRankTableView::loadDataFromServer(bool isRefresh)
{
    if (dataSong.IsNone())
        return false;
    // The refresh comes before the check below, so the check judges the paging state that the
    // refresh leaves behind.
    if (isRefresh)
        refresh();
    if (isLoading || limitStart < 0)
        return false;
    JSONNode query = Query("get_scores_by_music2");
    query.Set("IdMusic", JSONNode(dataSong.Get("IdMusic").Value()));
    query.Set("type", JSONNode("all"));
    query.Set("limitStart", JSONNode(limitStart));
    // The answer arrives later, when the screen may be gone; the Ref lets the callback notice that
    // and drop the result.
    Ref<ListRankTableView> self(this);
    send(*this, query, Method::GET, {}, [self](const ResultNetwork& result) {
        if (self)
            self->onServerAnswer(result);
    });
    return true;
}

void ListRankTableView::onServerAnswer(const ResultNetwork& result)
{
    // The answer goes through receive even when there is no table, so the paging sees each one.
    // Without a list the rows stay as they are.
    const std::optional<JSONNode> list = receive(result);
    if (!list || !tableView)
        return;
    RowOptions row;
    row.isNotRemove = true;
    // showPage gets insertRowFirst as its way to put the table back to the header alone, so a page
    // never has to know how the header is made.
    showPage(*tableView, *list, row, [this] { insertRowFirst(); });
}

void ListRankTableView::onRowRender(TableView&, BaseRow& row)
{
    // These ids carry no ranking entry, so neither template is drawn for them.
    if (row.id == "row_last" || row.id == "empty" || row.id == "loading")
        return;
    if (row.id == "row_first") {
        // The header reads the shared dataSong at the moment it is drawn, not data kept in the
        // row, so the song must be chosen before the row is inserted.
        GameObject* header = TableView::CreateFromTemplate(&row._view->transform(), RowFirstTemplate);
        if (Text* name = ComponentAt<Text>(header, "NameSong"))
            name->text = dataSong.Get("Name").Value();
        if (Image* cover = ComponentAt<Image>(header, "IconSong/Mask/Image");
            cover && dataSong.HasKey("Image"))
            Library::Download::downloadImage(this, cover, dataSong.Get("Image").Value());
        return;
    }
    GameObject* art = TableView::CreateFromTemplate(&row._view->transform(), RowTemplate);
    const JSONNode entry = row.data;
    // The header is row 0, so the first entry reads "#1".
    if (Text* rank = ComponentAt<Text>(art, "Rank"))
        rank->text = "#" + std::to_string(row.index);
    if (Text* name = ComponentAt<Text>(art, "FullName"))
        name->text = entry.Get("FullName").Value();
    if (Text* score = ComponentAt<Text>(art, "Score"))
        score->text = entry.Get("Score").Value();
    // The picture and the highlight are set from the same entry; the highlight depends on whether
    // IsOwnEntry recognises the entry as the player's own.
    ShowAvatar(this, ChildAt(art, "Avatar"), ComponentAt<Image>(art, "Avatar/Mask/Image"), entry);
    Highlight(art, IsOwnEntry(entry));
}
