// TableView: the game's vertical list. It sits on a scroll view whose child "Viewport/Content" scrolls,
// keeps a record per row and makes row objects only near the visible band, raising a render event for
// each new object and touch events for its phases ("began", "moved", "ended", "cancelled").
#pragma once

#include "Plugins/TableView/BaseRow.h"
#include "Plugins/TableView/RowOptions.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/ui/UIEvent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class RectTransform;
struct PointerEventData;
} // namespace platform

namespace Plugins::TableView {

class TableView : public platform::Behaviour {
public:
    platform::UIEvent<TableView&, BaseRow&> _onRowRender;
    platform::UIEvent<TableView&, const std::string&, BaseRow&> _onRowTouch;
    float _rowWidth = 720;
    float _rowHeight = 200;
    platform::Ref<platform::RectTransform> contentTableView;
    float widthTableView = 0;
    float heightTableView = 0;
    float _scrollHeight = 0;
    float contentYPrev = 0;
    platform::RoutineHandle coScrollContent;
    bool _isNotRender = false;
    std::vector<std::shared_ptr<BaseRow>> _rows;

    int InsertRow(const RowOptions& options, bool isRender = false);
    void RenderRow(int index, bool isRender = false);
    void ReloadData(bool isRender = false);
    float GetContentPosition() const;
    int GetNumRows() const { return static_cast<int>(_rows.size()); }
    BaseRow* GetRow(int index) const;
    platform::JSONNode GetDataRow(int index) const;
    int GetIndexAtId(const std::string& id) const;
    void SetDataRow(int index, const platform::JSONNode& data, bool isRender = false);
    void ScrollToY(float y, double durationMs = 400, std::function<void()> onComplete = {},
                   bool isNotRender = false);
    void ScrollBottom(double durationMs = 400, std::function<void()> onComplete = {},
                      bool isNotRender = false);
    void DeleteRows(std::vector<int> rowIndexes);
    void DeleteRow(int index) { DeleteRows({index}); }
    void DeleteAllRows();
    // Hands a drag that began on a control inside a row over to the scroll view.
    void SetFocus(const std::string& phase, platform::PointerEventData& e);
    // A copy of a row template at the parent's origin, active.
    static platform::GameObject* CreateFromTemplate(platform::Transform* parent,
                                                    const platform::Template& prefab);
    // The template copy a render handler put inside a row object, or null.
    static platform::GameObject* TemplateOf(const BaseRow& row);
    // A list filling parent: an object `name` with a vertical scroll view over "Viewport/Content" and the
    // table view on it, rows `rowHeight` high by default.
    static TableView* CreateList(platform::Transform* parent, const std::string& name, float rowHeight = 200);
    // Hands the render and touch events to owner's onRowRender and onRowTouch while owner exists.
    template <typename Owner> void Bind(Owner* owner)
    {
        platform::Ref<Owner> self(owner);
        _onRowRender.AddListener([self](TableView& t, BaseRow& row) {
            if (self)
                self->onRowRender(t, row);
        });
        _onRowTouch.AddListener([self](TableView& t, const std::string& phase, BaseRow& row) {
            if (self)
                self->onRowTouch(t, phase, row);
        });
    }

    bool isRowWithinBounds(const BaseRow& row) const;

    void Awake() override;
    void Update() override;

private:
    void createRow(BaseRow& row, bool rebuild, bool force);
    void placeRow(BaseRow& row) const;
    void setContentHeight();
    void setContentPosition(float y);
    platform::Routine SetContentPostionByTime(float y, double miliSeconds,
                                              std::function<void(bool)> callback);
};

} // namespace Plugins::TableView
