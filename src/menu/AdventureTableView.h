// AdventureTableView: the adventure tab. The levels as a map climbed from the bottom up: one row per
// pack of ten level buttons joined by road pieces, the current level glowing, a coming-soon sign over
// the last one. Pressing a level plays it. The stored catalogue shows at once; the server is asked
// until it has delivered the catalogue once in this run.
#pragma once

#include "Library/WebService.h"
#include "Plugins/TableView/TableView.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/json/JSONNode.h"

#include <map>
#include <string>

namespace platform {
class Transform;
}

class AdventureTableView : public platform::Behaviour {
public:
    using TableView = Plugins::TableView::TableView;
    using BaseRow = Plugins::TableView::BaseRow;

    platform::Template RowTemplate;
    platform::Template EffectLevelUnlockTemplate;
    platform::Template ComingSoonTemplate;
    platform::Ref<TableView> tableView;
    std::map<std::string, Library::WebService::RequestIdPtr> array_request_id;
    platform::JSONNode listData;
    bool isLoading = false;
    int limitStart = 0;

    // The page: a scroll view with its table view and this screen, filling parent.
    static AdventureTableView* Create(platform::Transform* parent);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void onLogin();
    void reloadData();
    void onRowRender(TableView& table, BaseRow& row);
    void onRowTouch(TableView& table, const std::string& phase, BaseRow& row);

    // Shows the stored catalogue and, unless the server confirmed it in this run, asks for it anew,
    // cancelling a request still running; true when a request went out.
    bool loadDataFromServer();
    bool insertDataListAvailable(bool isLoad);
    int insertData(const platform::JSONNode& list_data_songs);
    void insertRowLast();
    void delteRowLast();

    // How a level node reads. Every level plays, so none is drawn locked: a cleared level (a best
    // score above 0) shows its stars, the current one glows, and the rest wait dimmed.
    enum class LevelLook { Played, Current, Ahead };
    struct LevelStyle {
        platform::Color rim;
        platform::Color face;
        platform::Color ink;
        float scale;
    };
    static LevelLook LookOf(int level, int current, int bestScore);
    static const LevelStyle& StyleOf(LevelLook look);

    // The local position of slot i (0..9) in a pack, and the pack row's height.
    static platform::Vector2 SlotPosition(int i);
    static constexpr float kPackHeight = 1180;

private:
    void onServerAnswer(const Library::WebService::ResultNetwork& result);
};
