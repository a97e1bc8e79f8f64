// LanguageTableView: the list inside the language chooser, one row per app language in the table's
// order with its own name and flag, the current one checked and in view whenever the chooser opens.
// Choosing a row stores the language, loads it, relabels the rows and closes the box.
#pragma once

#include "Plugins/TableView/TableView.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <string>

namespace platform {
class Text;
class Transform;
} // namespace platform

class LanguageTableView : public platform::Behaviour {
public:
    using TableView = Plugins::TableView::TableView;
    using BaseRow = Plugins::TableView::BaseRow;

    platform::Template RowTemplate;
    platform::Ref<platform::Text> title;
    platform::Ref<TableView> tableView;

    static LanguageTableView* Create(platform::Transform* parent, platform::Text* title);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void onRowRender(TableView& table, BaseRow& row);
    void onRowTouch(TableView& table, const std::string& phase, BaseRow& row);
    void onSelected(const std::string& lang);

private:
    void scrollToCurrent();
};
