// LeaderboardTableView: the ranking of the song just played, on the result screen. The player's own
// row under the list shows the run's score and rank; a signed-in player's score goes with the first
// request, and a guest can sign in from the own row's send button to send it.
#pragma once

#include "Plugins/TableView/TableView.h"
#include "app/ranking/LeaderboardPaging.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/json/JSONNode.h"

#include <string>

namespace platform {
class Text;
class Transform;
} // namespace platform

class LeaderboardTableView : public platform::Behaviour, public LeaderboardPaging {
public:
    using TableView = Plugins::TableView::TableView;
    using BaseRow = Plugins::TableView::BaseRow;

    static inline LeaderboardTableView* Instance = nullptr;

    platform::Template RowTemplate;
    platform::Ref<TableView> tableView;
    float rowHeight = 90;
    platform::Ref<platform::GameObject> textBeFirstSendScore;
    // The own row: "TextIndex", "Score", "FullName", "ButtonSend", "AvatarMask/Avatar".
    platform::Ref<platform::GameObject> groupSubmitScore;
    platform::Ref<platform::Text> textIndexRankMe;
    platform::Ref<platform::Text> textFullName;
    platform::Ref<platform::GameObject> buttonSend;
    // Turns over the list while a page is on its way.
    platform::Ref<platform::GameObject> loadingIcon;
    // This run's score has been accepted: later loads of this screen no longer send it.
    bool isSendScore = false;
    // The place this run's score would take on the board while it is not on it (a guest's score,
    // or one not yet sent), 0 when unknown: the board's rows from that place on read one lower, so
    // that the own row and a row of the board never show the same rank.
    int unsentRank = 0;

    // The ranking inside parent's rectangle: the list over its upper part, the empty-state text
    // over the list and the own row along the bottom.
    static LeaderboardTableView* Create(platform::Transform* parent);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    bool loadDataFromServer(bool isRefresh = false);
    void onRowRender(TableView& table, BaseRow& row);
    // The own row's send button: the sign-in box, then the score goes with the next request.
    void SendScore();
    // What signing in from the send button leads to: the own row redrawn signed in, and a load
    // from the first page that sends the score.
    void onLoginSuccess();

    // The request of a page, as the next call of loadDataFromServer would send it: the action and
    // query keys, and the form of a signed-in send (none for a GET).
    struct Request {
        platform::JSONNode query;
        platform::JSONNode form;
        bool isPost = false;
    };
    Request buildRequest() const;
    // The own row's rank text while the ranking is on screen ("#3", "#>10k"), else empty.
    std::string rankShown() const;

private:
    void drawOwnRow();
    void onServerAnswer(const ResultNetwork& result, bool signedIn);
    void showFirstSendScore();
    // The empty list's line in the current language (its key: why there is nothing to show).
    void showEmptyText(const std::string& key);
};
