// LeaderboardTableView: the per-song request (a signed-in POST that carries the run's score and the
// song's progress record until the server has taken it, else a GET), the pages, the own row's rank
// and the empty state.
#include "game/ranking/LeaderboardTableView.h"

#include "app/mysongs/MySongs.h"
#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/ranking/RankingWidgets.h"
#include "app/services/UserController.h"
#include "app/store/Language.h"
#include "game/run/GameManager.h"
#include "game/run/RunDriver.h"
#include "game/screens/UIManager.h"
#include "platform/core/Transform.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;
using namespace RankingWidgets;
using Plugins::TableView::BaseRow;
using Plugins::TableView::RowOptions;
using Plugins::TableView::TableView;

namespace {

// Look of the ranking.
constexpr float kWidth = 560;
constexpr float kRowCard = 80;
constexpr float kOwnRowHeight = 96;
constexpr float kGap = 12;
constexpr float kAvatar = 60;
const Color kSend = Color::FromHex(0xFA5C73);
// Right edges are measured from the card's centre: 280 - 16 = 264 for a full row, and 280 - 160 =
// 120 for the own row beside its button.
constexpr float kRowRight = kWidth / 2 - 16;
constexpr float kOwnRowRight = kWidth / 2 - 160; // left of the send button

// Places a row's name and score between its avatar and right; the own row keeps room for its send
// button only while the button shows.
void placeLine(GameObject* card, float height, float right)
{
    // The name starts at -280 + 172 = -108, just right of the avatar, which ends at -120. With
    // right at 264 the name runs to 134 and the score box from 140 to 260, so the two never
    // overlap.
    const float nameLeft = -kWidth / 2 + 172;
    if (GameObject* name = ChildAt(card, "FullName"))
        RectTransform::Of(*name)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {(nameLeft + right - 130) / 2, 0},
                                        {right - 130 - nameLeft, height - 20});
    if (GameObject* score = ChildAt(card, "Score"))
        RectTransform::Of(*score)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {right - 64, 0}, {120, height - 20});
}

// The children every ranking row has, placed across a card of the given height.
void rankingLine(GameObject* card, float height, float right)
{
    Transform* c = &card->transform();
    Label(c, "TextIndex", 30, FontStyle::Bold, kGold, TextAnchor::MiddleCenter, {-kWidth / 2 + 48, 0},
          {84, height - 20});
    Avatar(c, "AvatarMask", "", "Avatar", {-kWidth / 2 + 130, 0}, kAvatar);
    // Name and score are made with empty boxes because placeLine gives them their real ones, and
    // does so again for the own row when its button comes or goes.
    Label(c, "FullName", 30, FontStyle::Bold, kInk, TextAnchor::MiddleLeft, {0, 0}, {0, 0});
    Label(c, "Score", 30, FontStyle::Bold, kInk, TextAnchor::MiddleRight, {0, 0}, {0, 0});
    placeLine(card, height, right);
}

// Makes a card without data. onRowRender finds its children by name and fills them, so the names
// in rankingLine and there must stay the same.
GameObject* rowTemplate(Transform* parent)
{
    GameObject* card = Card(parent, "RowRank", {kWidth, kRowCard});
    rankingLine(card, kRowCard, kRowRight);
    return card;
}

// An empty UserId means signed out. Both the look of the own row and the choice between GET and
// POST depend on this test.
bool isSignedIn()
{
    return !UserController::GetInfo().Get("UserId").Value().empty();
}

bool isAdventure()
{
    return GameManager::dataSong.Get("isAdventure").AsBool();
}

// Read from the result screen at the moment of the call, with 0 when there is no UIManager.
int runScore()
{
    return UIManager::Instance ? UIManager::Instance->totalScore : 0;
}

int runStars()
{
    return UIManager::Instance ? UIManager::Instance->numStars : 0;
}

} // namespace

// Builds the panel in code, the list above and the own row at the bottom, and returns the
// component, which sits on the list object and not on the "Leaderboard" root. Whoever wants to
// remove or hide the whole panel has to act on the root, since the own row is not under the
// returned component.
LeaderboardTableView* LeaderboardTableView::Create(Transform* parent)
{
    GameObject* root = GameObject::Create("Leaderboard", parent);
    RectTransform::Of(*root)->Stretch();

    // The list fills what the own row leaves above it.
    GameObject* area = GameObject::Create("ListArea", &root->transform());
    // Leaves 96 + 12 = 108 units free at the bottom.
    RectTransform::Of(*area)->Stretch({0, kOwnRowHeight + kGap}, {0, 0});
    GameObject* list = ScrollList(&area->transform(), "LeaderboardTableView", 90);
    Text* empty = Label(&area->transform(), "TextBeFirstSendScore", 32, FontStyle::Normal, kInkSoft,
                        TextAnchor::MiddleCenter, {0, 0}, {kWidth - 40, 60});
    // The message is held as a language key, so showEmptyText can later turn the same label into
    // another message.
    Language* emptyKey = empty->gameObject().AddComponent<Language>();
    emptyKey->key = "txt_no_scores";
    emptyKey->Refresh();

    empty->gameObject().SetActive(false);
    GameObject* spinner = Spinner(&area->transform());

    GameObject* own = Card(&root->transform(), "GroupSubmitScore", {kWidth, kOwnRowHeight});
    RectTransform::Of(*own)->Place({0.5f, 0}, {0.5f, 0}, {0, 0}, {kWidth, kOwnRowHeight});
    Highlight(own, true);
    // Placed as if the send button shows; drawOwnRow places the line again once the sign-in state
    // is read.
    rankingLine(own, kOwnRowHeight, kOwnRowRight);
    // Until the server has placed the run.
    ComponentAt<Text>(own, "TextIndex")->text = "#-";
    GameObject* send = GameObject::Create("ButtonSend", &own->transform());
    RectTransform::Of(*send)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {kWidth / 2 - 82, 0}, {148, 64});
    Image* sendBack = send->AddComponent<Image>();
    sendBack->sprite = ShapeSprites::RoundedRect(20);
    // Sliced keeps the corners round at their own size while the middle stretches to the button's
    // 148 by 64.
    sendBack->type = Image::Type::Sliced;
    sendBack->color = kSend;
    Button* sendButton = send->AddComponent<Button>();
    sendButton->targetGraphic = sendBack;
    Text* caption = Label(&send->transform(), "Text", 24, FontStyle::Bold, kInk, TextAnchor::MiddleCenter,
                          {0, 0}, {136, 56});
    Language* captionKey = caption->gameObject().AddComponent<Language>();
    captionKey->key = "txt_send_score";
    captionKey->isUpper = true;
    captionKey->Refresh();

    LeaderboardTableView* screen = list->AddComponent<LeaderboardTableView>();
    screen->RowTemplate = rowTemplate;
    screen->textBeFirstSendScore = &empty->gameObject();
    screen->groupSubmitScore = own;
    screen->buttonSend = send;
    screen->loadingIcon = spinner;
    // The button hangs under the own row, not under this component, so a click must not rely on
    // the component still being there.
    Ref<LeaderboardTableView> self(screen);
    sendButton->onClick.AddListener([self] {
        if (self)
            self->SendScore();
    });
    return screen;
}

void LeaderboardTableView::Awake()
{
    Instance = this;
    tableView = gameObject().GetComponent<TableView>();
    if (!tableView)
        return;
    Ref<LeaderboardTableView> self(this);
    // Registered here, before Start sends the first request, so the rows of the first answer
    // already have their renderer.
    tableView->_onRowRender.AddListener([self](TableView& t, BaseRow& row) {
        if (self)
            self->onRowRender(t, row);
    });
}

void LeaderboardTableView::Start()
{
    // The builder hands the scene objects over after the component exists, so they are looked up here.
    if (textBeFirstSendScore)
        textBeFirstSendScore->SetActive(false);
    // These lookups come before drawOwnRow, which skips the name when textFullName is null.
    textIndexRankMe = ComponentAt<Text>(groupSubmitScore.get(), "TextIndex");
    textFullName = ComponentAt<Text>(groupSubmitScore.get(), "FullName");
    drawOwnRow();
    loadDataFromServer(true);
}

void LeaderboardTableView::OnDestroy()
{
    cancel();
    if (Instance == this)
        Instance = nullptr;
}

// Gives the rank as it reads on screen, such as "#-" or "#12", and an empty string while the list
// is inactive or before Start has found the label.
std::string LeaderboardTableView::rankShown() const
{
    return textIndexRankMe && gameObject().activeInHierarchy() ? textIndexRankMe->text : "";
}

// Runs at Start and again after a login, so both branches set the name, the button and the placing
// in full and nothing is left over from the other state.
void LeaderboardTableView::drawOwnRow()
{
    GameObject* own = groupSubmitScore.get();
    if (Text* score = ComponentAt<Text>(own, "Score"))
        score->text = std::to_string(runScore());
    const JSONNode user = UserController::GetInfo();
    GameObject* avatar = ChildAt(own, "AvatarMask");
    if (isSignedIn()) {
        if (textFullName)
            textFullName->text = user.Get("FullName").Value();
        if (buttonSend)
            buttonSend->SetActive(false);
        placeLine(own, kOwnRowHeight, kRowRight);
        ShowAvatar(this, avatar, ComponentAt<Image>(own, "AvatarMask/Avatar"), user);
    } else {
        if (textFullName)
            textFullName->text = Language::Get("txt_you");
        if (buttonSend)
            buttonSend->SetActive(true);
        placeLine(own, kOwnRowHeight, kOwnRowRight);
        // A guest has no user record for ShowAvatar, so one with just the display name is made,
        // and no image is passed.
        JSONNode guest = JSONNode::NewObject();
        guest.Set("FullName", JSONNode(Language::Get("txt_you")));
        ShowAvatar(this, avatar, nullptr, guest);
    }
}

LeaderboardTableView::Request LeaderboardTableView::buildRequest() const
{
    const JSONNode song = GameManager::dataSong;
    const std::string id = song.Get("IdMusic").Value();
    const bool adventure = isAdventure();
    Request request;
    request.query = Query(adventure ? "get_scores_by_music_adventure" : "get_scores_by_music");
    const JSONNode user = UserController::GetInfo();
    // isSendScore turns true once a POST has been answered with rows. Later requests then take
    // this branch, so the same run is not posted twice.
    if (!isSignedIn() || isSendScore) {
        request.query.Set("limitStart", JSONNode(limitStart));
        request.query.Set("IdMusic", JSONNode(id));
        request.query.Set("Score", JSONNode(runScore()));
        return request;
    }
    request.isPost = true;
    JSONNode& form = request.form = JSONNode::NewObject();
    form.Set("limitStart", JSONNode(limitStart));
    form.Set("IdMusic", JSONNode(id));
    form.Set("Score", JSONNode(runScore()));
    form.Set("Star", JSONNode(runStars()));
    for (const char* key : {"UserId", "UserName", "Pwd", "Fb_Id", "Role"})
        form.Set(key, user.Get(key));
    if (adventure)
        form.Set("LevelUnlockAdventure", JSONNode(LevelDataAdventure::getLevelUnlockLast()));
    // A copy: the stored record keeps its own "IsUpdate" until the server has taken the score.
    JSONNode record =
        (adventure ? LevelDataAdventure::getDataLevel(id) : LevelData::getDataLevel(id)).Clone();
    // A song without a stored record is sent without "dataMusic". Otherwise the whole record
    // travels as one JSON string in a single form field.
    if (!record.IsNone()) {
        record.Remove("IsUpdate");
        form.Set("dataMusic", JSONNode(record.ToString()));
    }
    return request;
}

// Returns true only when a request goes out. Own songs and replays are turned away before
// refresh(), so nothing of theirs reaches the server.
bool LeaderboardTableView::loadDataFromServer(bool isRefresh)
{
    if (!GameManager::dataSong.HasKey("IdMusic"))
        return false;
    // A song of the player's own has no board on the server: nobody else has played it, and there
    // is no score to send.
    if (MySongs::IsMySong(GameManager::dataSong.Get("IdMusic").Value())) {
        if (buttonSend)
            buttonSend->SetActive(false);
        showFirstSendScore();
        return false;
    }
    // A watched replay is no run of the player's: its score is not theirs to send.
    if (automation::WatchingReplay()) {
        // Unlike the case above, no message appears and the rank is left alone, so a first load
        // keeps "#-".
        if (buttonSend)
            buttonSend->SetActive(false);
        return false;
    }
    if (isRefresh)
        refresh();
    if (isLoading)
        return false;
    if (textBeFirstSendScore)
        textBeFirstSendScore->SetActive(false);
    // A negative limitStart ends the call before buildRequest could put it into a request.
    if (limitStart < 0)
        return false;
    const Request request = buildRequest();
    Ref<LeaderboardTableView> self(this);
    // Kept with the request, because the answer must be judged by what was sent, even if the
    // player signs in while it is under way.
    const bool signedIn = request.isPost;
    if (loadingIcon)
        loadingIcon->SetActive(true);
    send(*this, request.query, request.isPost ? Method::POST : Method::GET, request.form,
         [self, signedIn](const ResultNetwork& result) {
             if (self)
                 self->onServerAnswer(result, signedIn);
         });
    return true;
}

void LeaderboardTableView::showEmptyText(const std::string& key)
{
    if (!textBeFirstSendScore)
        return;
    if (Language* label = textBeFirstSendScore->GetComponent<Language>()) {
        label->key = key;
        label->Refresh();
    }
    textBeFirstSendScore->SetActive(true);
}

// On an empty board the player's run would come first, hence "#1".
void LeaderboardTableView::showFirstSendScore()
{
    showEmptyText("txt_no_scores");
    if (textIndexRankMe)
        textIndexRankMe->text = "#1";
}

// Works in a fixed order: the list is taken from the answer, then the rank updates the own row and
// unsentRank, and the rows are drawn last, because onRowRender numbers them by unsentRank.
// signedIn says that the answered request was the POST.
void LeaderboardTableView::onServerAnswer(const ResultNetwork& result, bool signedIn)
{
    const std::optional<JSONNode> list = receive(result);
    if (loadingIcon)
        loadingIcon->SetActive(false);
    if (!list) {
        // If rows from an earlier answer are on screen, they stay and no message covers them.
        if (tableView && tableView->GetNumRows() == 0) {
            // With nothing to show, the empty list says why: no scores yet, or no answer from the server.
            if (result.hasError())
                showEmptyText("timeout_error");
            else
                showFirstSendScore();
        }
        return;
    }
    // An answer without a rank leaves the shown rank and unsentRank as they were.
    const JSONNode rank = result.data.Get("rank");
    // 9999 still reads "#9999"; from 10000 on the text is "#>10k".
    if (!rank.IsNone() && textIndexRankMe)
        textIndexRankMe->text = "#" + (rank.AsInt() > 9999 ? std::string(">10k") : rank.Value());
    // A signed-in send puts the score on the board the server answers with; any other answer
    // ranks a score the board does not hold.
    if (!rank.IsNone())
        unsentRank = signedIn || isSendScore ? 0 : rank.AsInt();
    if (!tableView)
        return;
    RowOptions row;
    row.rowHeight = rowHeight;
    // The lambda captures this function's locals by reference, so it has to run before showPage
    // returns and must not be stored for later.
    showPage(
        *tableView, *list, row,
        [&] {
            // The run counts as taken only when the POST comes back with at least one row. After
            // an empty list isSendScore stays false, so the next request carries the score again.
            // The record is marked in the store it was read from, adventure or normal.
            if (signedIn && list->Count() > 0) {
                isSendScore = true;
                const std::string id = GameManager::dataSong.Get("IdMusic").Value();
                if (isAdventure())
                    LevelDataAdventure::setUpdated(id);
                else
                    LevelData::setUpdated(id);
            }
            tableView->DeleteAllRows();
            if (list->Count() == 0)
                showFirstSendScore();
        },
        "UserId");
}

void LeaderboardTableView::onRowRender(TableView&, BaseRow& row)
{
    // Rows with these ids carry no ranking entry and get no card.
    if (row.id == "loading" || row.id == "empty" || row.id == "row_first" || row.id == "row_last")
        return;
    GameObject* art = TableView::CreateFromTemplate(&row._view->transform(), RowTemplate);
    const JSONNode entry = row.data;
    if (Text* index = ComponentAt<Text>(art, "TextIndex")) {
        // row.index counts from 0. With unsentRank 4 the third row reads "#3" and the fourth "#5",
        // which leaves "#4" to the player's own row; with unsentRank 0 no place is shifted.
        const int place = row.index + 1;
        index->text = "#" + std::to_string(unsentRank > 0 && place >= unsentRank ? place + 1 : place);
    }
    if (Text* name = ComponentAt<Text>(art, "FullName"))
        name->text = entry.Get("FullName").Value();
    if (Text* score = ComponentAt<Text>(art, "Score"))
        score->text = entry.Get("Score").Value();
    ShowAvatar(this, ChildAt(art, "AvatarMask"), ComponentAt<Image>(art, "AvatarMask/Avatar"), entry);
    Highlight(art, IsOwnEntry(entry));
}

// Sends nothing by itself: it opens the login box, and the score goes out through the reload that
// follows a successful login.
void LeaderboardTableView::SendScore()
{
    // The login box may still be open when this screen goes away, so the callback checks the
    // reference first.
    Ref<LeaderboardTableView> self(this);
    UserController::ShowBoxLogin([self] {
        if (self)
            self->onLoginSuccess();
    });
}

void LeaderboardTableView::onLoginSuccess()
{
    // Drawn before the reload, so the name appears and the button goes without waiting for the
    // server. The reload then delivers the score, since buildRequest picks the POST for a
    // signed-in player whose run is not yet taken.
    drawOwnRow();
    loadDataFromServer(true);
}
