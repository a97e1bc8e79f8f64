// SettingsTableView: the settings tab: the language row, the music and sound bars, the audio offset
// (which opens its calibration), full screen on a desktop, contact, rating, the web links, the reset of
// settings, the privacy policy and the version, drawn through the table view in the current language.
#pragma once

#include "Plugins/TableView/TableView.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/json/JSONNode.h"

#include <string>

namespace platform {
class Transform;
}

class SettingsTableView : public platform::Behaviour {
public:
    using TableView = Plugins::TableView::TableView;
    using BaseRow = Plugins::TableView::BaseRow;

    static constexpr float kRowHeight = 132;

    platform::Template RowTemplate;
    platform::Ref<TableView> tableView;
    platform::JSONNode listSetting;

    // The page: a scroll view with its table view and this screen, filling parent.
    static SettingsTableView* Create(platform::Transform* parent);

    // The rows in their order, titles and subtitles in the current language.
    static platform::JSONNode getListSetting();
    void reloadData();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // "login" and "logout": the sign-out row comes and goes with the account.
    void onAccountChanged();
    void onRowRender(TableView& table, BaseRow& row);
    void onRowTouch(TableView& table, const std::string& phase, BaseRow& row);

private:
    void buildRows();
    void runAction(const std::string& name);
    void restoreSettings();
    bool fullScreenShown = false; // what the full-screen row says (F11 may switch it meanwhile)
};

// UISettings: marks the settings page; it has no behaviour of its own.
class UISettings : public platform::Behaviour {};
