// TableView: row records stacked downwards from the content's top edge, row objects made and dropped
// as the content moves, touch phases from the pointer events of each row object.
#include "Plugins/TableView/TableView.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

#include <algorithm>

using namespace platform;

namespace Plugins::TableView {

namespace {

// The pointer handlers of a row object. A drag that starts on the row also scrolls the list (the
// event system shares it with the scroll view); its release comes before the drag's end, so a drag
// reports "cancelled" and then a last "moved".
class RowTouch : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    Ref<TableView> table;
    std::weak_ptr<BaseRow> row;

    void OnPointerDown(PointerEventData&) override
    {
        dragged = false;
        report("began");
    }
    void OnPointerUp(PointerEventData&) override { report(dragged ? "cancelled" : "ended"); }
    void OnBeginDrag(PointerEventData&) override
    {
        dragged = true;
        report("moved");
    }
    void OnDrag(PointerEventData&) override { report("moved"); }
    void OnEndDrag(PointerEventData&) override { report("moved"); }

private:
    void report(const std::string& phase)
    {
        std::shared_ptr<BaseRow> r = row.lock();
        if (table && r)
            table->_onRowTouch.Invoke(*table, phase, *r);
    }
    bool dragged = false;
};

} // namespace

void TableView::Awake()
{
    RectTransform* own = RectTransform::Of(gameObject());
    widthTableView = own->rect().width;
    heightTableView = own->rect().height;
    if (Transform* content = transform().Find("Viewport/Content")) {
        RectTransform* rect = RectTransform::Of(content->gameObject());
        // Rows hang from the content's top edge; the content's y grows as the list scrolls on.
        rect->SetAnchors({0, 1}, {1, 1});
        rect->SetPivot({0.5f, 1});
        contentTableView = rect;
        contentYPrev = rect->anchoredPosition().y;
    }
}

float TableView::GetContentPosition() const
{
    return contentTableView ? contentTableView->anchoredPosition().y : 0;
}

void TableView::setContentPosition(float y)
{
    if (contentTableView)
        contentTableView->SetAnchoredPosition({contentTableView->anchoredPosition().x, y});
}

void TableView::setContentHeight()
{
    if (contentTableView)
        contentTableView->SetSizeDelta({contentTableView->sizeDelta().x, _scrollHeight});
}

bool TableView::isRowWithinBounds(const BaseRow& row) const
{
    const float p = GetContentPosition() + row.y;
    const float m = 2 * row._height;
    return p - m < 0 && p + m > -heightTableView;
}

void TableView::placeRow(BaseRow& row) const
{
    if (GameObject* view = row._view.get())
        RectTransform::Of(*view)->SetAnchoredPosition({0, row.y});
}

void TableView::createRow(BaseRow& row, bool rebuild, bool force)
{
    if (!force && !isRowWithinBounds(row))
        return;
    if (rebuild && row._view) {
        GameObject::Destroy(row._view.get());
        row._view = nullptr;
    }
    if (row._view || !contentTableView)
        return;
    GameObject* view = GameObject::Create("Row " + std::to_string(row.index), &contentTableView->transform());
    RectTransform* rect = RectTransform::Of(*view);
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta({0, row._height});
    rect->SetAnchoredPosition({0, row.y});
    if (row._isTouchRow) {
        // A clear surface over the whole row takes the finger wherever the row's own art leaves gaps.
        view->AddComponent<Image>()->color = Color(0, 0, 0, 0);
        RowTouch* touch = view->AddComponent<RowTouch>();
        touch->table = this;
        for (const auto& r : _rows)
            if (r.get() == &row)
                touch->row = r;
    }
    row._view = view;
    _onRowRender.Invoke(*this, row);
}

int TableView::InsertRow(const RowOptions& options, bool isRender)
{
    const int count = GetNumRows();
    const int index = options.index >= 0 && options.index < count ? options.index : count;
    auto row = std::make_shared<BaseRow>();
    row->id = options.id ? *options.id : std::to_string(index);
    row->index = index;
    row->_height = options.rowHeight > 0 ? options.rowHeight : _rowHeight;
    row->_width = _rowWidth;
    row->_isTouchRow = options.isTouchRow;
    row->_isNotRemove = options.isNotRemove;
    row->data = options.data;
    _rows.insert(_rows.begin() + index, row);

    float top = 0; // the top edge of the row at `index`
    if (index > 0) {
        const BaseRow& above = *_rows[index - 1];
        top = above.y - above._height / 2;
    }
    row->y = top - row->_height / 2;
    createRow(*row, isRender, isRender);

    for (int i = index + 1; i < GetNumRows(); ++i) {
        BaseRow& next = *_rows[i];
        const BaseRow& prev = *_rows[i - 1];
        next.index = i;
        next.y = prev.y - prev._height / 2 - next._height / 2;
        if (!next._view)
            createRow(next, false, false);
    }
    _scrollHeight += row->_height;
    setContentHeight();
    for (const auto& r : _rows)
        placeRow(*r);
    return index;
}

void TableView::RenderRow(int index, bool isRender)
{
    if (BaseRow* row = GetRow(index)) {
        if (row->_view) {
            GameObject::Destroy(row->_view.get());
            row->_view = nullptr;
        }
        createRow(*row, true, isRender);
    }
}

void TableView::ReloadData(bool isRender)
{
    for (int i = 0; i < GetNumRows(); ++i)
        RenderRow(i, isRender);
}

BaseRow* TableView::GetRow(int index) const
{
    return index >= 0 && index < GetNumRows() ? _rows[index].get() : nullptr;
}

JSONNode TableView::GetDataRow(int index) const
{
    const BaseRow* row = GetRow(index);
    return row ? row->data : JSONNode();
}

int TableView::GetIndexAtId(const std::string& id) const
{
    for (const auto& row : _rows)
        if (row && row->id == id)
            return row->index;
    return -1;
}

void TableView::SetDataRow(int index, const JSONNode& data, bool isRender)
{
    BaseRow* row = GetRow(index);
    if (!row)
        return;
    row->data = data;
    if (isRender)
        createRow(*row, true, true);
}

void TableView::Update()
{
    const float position = GetContentPosition();
    if (!_isNotRender && position != contentYPrev) {
        for (const auto& r : _rows) {
            if (!r)
                continue;
            BaseRow& row = *r;
            const bool near = isRowWithinBounds(row);
            if (row._view && !near) {
                if (row._isNotRemove) {
                    row._view->SetActive(false);
                } else {
                    GameObject::Destroy(row._view.get());
                    row._view = nullptr;
                }
            } else if (row._view && near) {
                if (row._isNotRemove)
                    row._view->SetActive(true);
            } else if (near) {
                createRow(row, true, true);
            }
        }
    }
    contentYPrev = position;
}

void TableView::ScrollToY(float y, double durationMs, std::function<void()> onComplete, bool isNotRender)
{
    if (coScrollContent) {
        StopCoroutine(coScrollContent);
        coScrollContent = {};
    }
    _isNotRender = false;
    if (durationMs == 0) {
        setContentPosition(y);
        if (onComplete)
            onComplete();
        return;
    }
    if (!gameObject().activeInHierarchy())
        return;
    _isNotRender = isNotRender;
    coScrollContent = StartCoroutine(SetContentPostionByTime(y, durationMs, [this, onComplete](bool) {
        _isNotRender = false;
        coScrollContent = {};
        if (onComplete)
            onComplete();
    }));
}

void TableView::ScrollBottom(double durationMs, std::function<void()> onComplete, bool isNotRender)
{
    ScrollToY(_scrollHeight - heightTableView, durationMs, std::move(onComplete), isNotRender);
}

Routine TableView::SetContentPostionByTime(float y, double miliSeconds, std::function<void(bool)> callback)
{
    const double duration = miliSeconds / 1000.0;
    const float start = GetContentPosition();
    double elapsed = 0;
    while (elapsed < duration) {
        setContentPosition(start + (y - start) * static_cast<float>(elapsed / duration));
        elapsed += Time::deltaTime;
        co_await EndOfFrame{};
    }
    setContentPosition(y);
    callback(true);
}

void TableView::DeleteRows(std::vector<int> rowIndexes)
{
    std::sort(rowIndexes.begin(), rowIndexes.end());
    rowIndexes.erase(std::unique(rowIndexes.begin(), rowIndexes.end()), rowIndexes.end());
    std::reverse(rowIndexes.begin(), rowIndexes.end());
    for (int index : rowIndexes) {
        BaseRow* row = GetRow(index);
        if (!row)
            continue;
        for (int i = index + 1; i < GetNumRows(); ++i) {
            BaseRow& next = *_rows[i];
            next.index -= 1;
            next.y += row->_height;
            placeRow(next);
        }
        _scrollHeight -= row->_height;
        setContentHeight();
        if (row->_view)
            GameObject::Destroy(row->_view.get());
        _rows.erase(_rows.begin() + index);
    }
}

void TableView::DeleteAllRows()
{
    for (const auto& row : _rows)
        if (row && row->_view)
            GameObject::Destroy(row->_view.get());
    _rows.clear();
    _scrollHeight = 0;
    setContentHeight();
    setContentPosition(0);
}

void TableView::SetFocus(const std::string& phase, PointerEventData& e)
{
    ScrollRect* scroll = gameObject().GetComponent<ScrollRect>();
    if (!scroll)
        return;
    if (phase == "begin")
        scroll->OnBeginDrag(e);
    else if (phase == "moved")
        scroll->OnDrag(e);
    else
        scroll->OnEndDrag(e);
}

GameObject* TableView::TemplateOf(const BaseRow& row)
{
    GameObject* view = row._view.get();
    return view && view->transform().childCount() > 0 ? &view->transform().GetChild(0)->gameObject()
                                                      : nullptr;
}

TableView* TableView::CreateList(Transform* parent, const std::string& name, float rowHeight)
{
    GameObject* list = GameObject::Create(name, parent);
    RectTransform::Of(*list)->Stretch();
    GameObject* viewport = GameObject::Create("Viewport", &list->transform());
    RectTransform::Of(*viewport)->Stretch();
    // The clear viewport takes the finger between rows too, so the whole list can be dragged.
    viewport->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    viewport->AddComponent<RectMask2D>();
    GameObject* content = GameObject::Create("Content", &viewport->transform());
    RectTransform::Of(*content)->Place({0.5f, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    ScrollRect* scroll = list->AddComponent<ScrollRect>();
    scroll->content = RectTransform::Of(*content);
    scroll->viewport = RectTransform::Of(*viewport);
    TableView* table = list->AddComponent<TableView>();
    table->_rowHeight = rowHeight;
    return table;
}

GameObject* TableView::CreateFromTemplate(Transform* parent, const Template& prefab)
{
    GameObject* copy = Instantiate(prefab, parent);
    if (!copy)
        return nullptr;
    copy->transform().SetParent(parent, false);
    copy->transform().localPosition = {0, 0, 0};
    copy->transform().localRotation = Quaternion(1, 0, 0, 0);
    copy->SetActive(true);
    return copy;
}

} // namespace Plugins::TableView
