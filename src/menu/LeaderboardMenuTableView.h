// LeaderboardMenuTableView: the menu's "leaderboard" tab: the top players across songs, one row per
// player with the song the score was set on; touching a row opens that song's full ranking.
#pragma once

#include "Plugins/TableView/TableView.h"
#include "app/ranking/LeaderboardPaging.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <string>

namespace platform {
class Transform;
}
class UIListRank;

class LeaderboardMenuTableView : public platform::Behaviour, public LeaderboardPaging {
public:
    using TableView = Plugins::TableView::TableView;
    using BaseRow = Plugins::TableView::BaseRow;

    static constexpr float kRowHeight = 150;

    platform::Template RowTemplate;
    platform::Ref<TableView> tableView;
    platform::Ref<UIListRank> uiListRank;

    // The page: its title and the list under it, filling parent.
    static LeaderboardMenuTableView* Create(platform::Transform* parent);

    void Awake() override;
    void Start() override;
    // The next page is asked for once the list has been scrolled to its end.
    void Update() override;
    void OnDestroy() override;

    bool loadDataFromServer(bool isRefresh = false);
    // Signing in or out moves the highlight to the new player's own row.
    void onLogin();
    void onRowRender(TableView& table, BaseRow& row);
    void onRowTouch(TableView& table, const std::string& phase, BaseRow& row);

private:
    void onServerAnswer(const ResultNetwork& result);
};
