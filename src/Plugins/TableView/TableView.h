// TableView: the game's vertical list. It sits on a scroll view whose child "Viewport/Content" scrolls,
// keeps a record per row and makes row objects only near the visible band, raising a render event for
// each new object and touch events for its phases ("began", "moved", "ended", "cancelled"). Its work
// per frame and per appended row depends on the rows near the band, not on how many rows it holds.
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
#include <utility>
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
    // Appends rows in order, as InsertRow would one by one (each index ignored).
    void AppendRows(const std::vector<RowOptions>& rows);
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
    // The rows that have an object (shown or kept hidden), in index order: what a screen walks to
    // restyle the rows a player can see, instead of every row of the list.
    std::vector<BaseRow*> RowsWithObjects() const;
    // How many kept rows (isNotRemove) may stay hidden out of the band; past it the farthest one's
    // object goes and the row is rendered again when it comes back, so a list of any length holds a
    // bounded number of objects.
    static constexpr size_t kKeptHiddenRows = 48;

    void Awake() override;
    void Update() override;

private:
    // Makes the row's object when it is near the band at content `position`, or when forced.
    void createRow(BaseRow& row, bool rebuild, bool force, float position);
    bool nearBand(const BaseRow& row, float position) const;
    int insertRecord(const RowOptions& options, bool isRender, float position);
    void dropObject(BaseRow& row);
    void trimHiddenRows(float position);
    // The index range of the rows that can be near the visible band: found by their edges, widened by
    // the band of the tallest row, so only these rows need the exact test.
    std::pair<int, int> candidateRows(float position) const;
    void placeRow(BaseRow& row) const;
    void setContentHeight();
    void setContentPosition(float y);
    std::vector<BaseRow*> withObjects; // rows whose _view is set, in no order
    float tallestRow = 0;
    platform::Routine SetContentPostionByTime(float y, double miliSeconds,
                                              std::function<void(bool)> callback);
};

} // namespace Plugins::TableView
