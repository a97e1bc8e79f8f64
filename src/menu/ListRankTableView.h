// ListRankTableView: the ranking of one song inside the song ranking screen (UIListRank), under a
// header row with the song's name and cover. The top list chooses the song.
#pragma once

#include "Plugins/TableView/TableView.h"
#include "app/ranking/LeaderboardPaging.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/json/JSONNode.h"

namespace platform {
class Transform;
}

class ListRankTableView : public platform::Behaviour, public LeaderboardPaging {
public:
    using TableView = Plugins::TableView::TableView;
    using BaseRow = Plugins::TableView::BaseRow;

    static constexpr float kRowHeight = 120;
    static constexpr float kRowFirstHeight = 350;

    // The song whose ranking is shown.
    static inline platform::JSONNode dataSong;

    platform::Template RowTemplate;
    platform::Template RowFirstTemplate;
    platform::Ref<TableView> tableView;
    bool isStart = false;

    // The list filling parent.
    static ListRankTableView* Create(platform::Transform* parent);

    void Awake() override;
    void Start() override;
    // Each later showing starts again from the header and the first page.
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    bool loadDataFromServer(bool isRefresh = false);
    void onRowRender(TableView& table, BaseRow& row);

private:
    void insertRowFirst();
    void onServerAnswer(const ResultNetwork& result);
};
