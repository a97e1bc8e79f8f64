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
        // The lock keeps the record alive for the whole call, even if a listener deletes this row;
        // a touch on an object whose record is gone is dropped.
        std::shared_ptr<BaseRow> r = row.lock();
        if (table && r)
            table->_onRowTouch.Invoke(*table, phase, *r);
    }
    // Cleared only by the next press, so the release in between can tell a drag from a tap.
    bool dragged = false;
};

} // namespace

// The size is read once here, and the band test goes on using that height. Without a
// Viewport/Content child, rows are still recorded and stacked, but no row objects are made.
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
    return nearBand(row, GetContentPosition());
}

bool TableView::nearBand(const BaseRow& row, float position) const
{
    const float p = position + row.y;
    const float m = 2 * row._height;
    return p - m < 0 && p + m > -heightTableView;
}

void TableView::placeRow(BaseRow& row) const
{
    if (GameObject* view = row._view.get())
        RectTransform::Of(*view)->SetAnchoredPosition({0, row.y});
}

std::vector<BaseRow*> TableView::RowsWithObjects() const
{
    std::vector<BaseRow*> rows;
    rows.reserve(withObjects.size());
    for (BaseRow* row : withObjects)
        if (row->_view)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end(),
              [](const BaseRow* a, const BaseRow* b) { return a->index < b->index; });
    return rows;
}

void TableView::dropObject(BaseRow& row)
{
    if (row._view)
        GameObject::Destroy(row._view.get());
    row._view = nullptr;
    std::erase(withObjects, &row);
}

void TableView::trimHiddenRows(float position)
{
    std::vector<BaseRow*> hidden;
    for (BaseRow* row : withObjects)
        if (row->_view && !row->_view->activeSelf())
            hidden.push_back(row);
    if (hidden.size() <= kKeptHiddenRows)
        return;
    const float centre = -position - heightTableView / 2;
    auto distance = [centre](const BaseRow* row) { return std::abs(row->y - centre); };
    std::sort(hidden.begin(), hidden.end(),
              [&](const BaseRow* a, const BaseRow* b) { return distance(a) > distance(b); });
    for (size_t i = 0; i + kKeptHiddenRows < hidden.size(); ++i)
        dropObject(*hidden[i]);
}

std::pair<int, int> TableView::candidateRows(float position) const
{
    // A row is near when its centre lies within twice its own height of the band: within twice the
    // tallest row's height, counted from its edges, is a wider test that holds for every row.
    const float band = 2 * tallestRow;
    const float top = -position + band;                      // content y of the band's top
    const float bottom = -position - heightTableView - band; // and of its bottom
    // Rows stand in index order downwards: the first whose lower edge is under the top, the last whose
    // upper edge is over the bottom.
    auto first = std::partition_point(_rows.begin(), _rows.end(), [top](const std::shared_ptr<BaseRow>& r) {
        return r->y - r->_height / 2 >= top;
    });
    auto last = std::partition_point(first, _rows.end(), [bottom](const std::shared_ptr<BaseRow>& r) {
        return r->y + r->_height / 2 > bottom;
    });
    return {static_cast<int>(first - _rows.begin()), static_cast<int>(last - _rows.begin())};
}

void TableView::createRow(BaseRow& row, bool rebuild, bool force, float position)
{
    if (!force && !nearBand(row, position))
        return;
    if (rebuild && row._view)
        dropObject(row);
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
        if (row.index >= 0 && row.index < GetNumRows() && _rows[row.index].get() == &row)
            touch->row = _rows[row.index];
    }
    row._view = view;
    withObjects.push_back(&row);
    _onRowRender.Invoke(*this, row);
}

int TableView::InsertRow(const RowOptions& options, bool isRender)
{
    const int index = insertRecord(options, isRender, GetContentPosition());
    setContentHeight();
    return index;
}

void TableView::AppendRows(const std::vector<RowOptions>& rows)
{
    // The content's position is read once for the whole batch: reading it walks the layout up to the
    // canvas, which a catalogue of thousands would otherwise pay on every row.
    const float position = GetContentPosition();
    _rows.reserve(_rows.size() + rows.size());
    for (const RowOptions& options : rows) {
        RowOptions appended = options;
        appended.index = -1;
        insertRecord(appended, false, position);
    }
    setContentHeight();
}

int TableView::insertRecord(const RowOptions& options, bool isRender, float position)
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
    tallestRow = std::max(tallestRow, row->_height);

    float top = 0; // the top edge of the row at `index`
    if (index > 0) {
        const BaseRow& above = *_rows[index - 1];
        top = above.y - above._height / 2;
    }
    row->y = top - row->_height / 2;
    createRow(*row, isRender, isRender, position);

    for (int i = index + 1; i < GetNumRows(); ++i) {
        BaseRow& next = *_rows[i];
        const BaseRow& prev = *_rows[i - 1];
        next.index = i;
        next.y = prev.y - prev._height / 2 - next._height / 2;
        if (next._view)
            placeRow(next);
        else
            createRow(next, false, false, position);
    }
    _scrollHeight += row->_height;
    return index;
}

void TableView::RenderRow(int index, bool isRender)
{
    if (BaseRow* row = GetRow(index)) {
        dropObject(*row);
        createRow(*row, true, isRender, GetContentPosition());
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
        createRow(*row, true, true, 0);
}

void TableView::Update()
{
    const float position = GetContentPosition();
    if (!_isNotRender && position != contentYPrev) {
        // A row far from the band with no object stays as it is, so only the rows that have one and
        // the rows that can be near need a visit; both are few whatever the list's length. Rows whose
        // object was destroyed from outside (its parent went) leave the list here.
        std::erase_if(withObjects, [](const BaseRow* row) { return !row->_view; });
        for (BaseRow* row : RowsWithObjects()) {
            if (nearBand(*row, position))
                continue;
            if (row->_isNotRemove)
                row->_view->SetActive(false);
            else
                dropObject(*row);
        }
        const auto [first, last] = candidateRows(position);
        for (int i = first; i < last; ++i) {
            BaseRow& row = *_rows[i];
            if (!nearBand(row, position))
                continue;
            if (!row._view)
                createRow(row, true, true, position);
            else if (row._isNotRemove)
                row._view->SetActive(true);
        }
        trimHiddenRows(position);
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

// Moves in a straight line from the position at the start. From 0 to 400 in 1000 ms with frames of
// 0.25 s it sets 0, 100, 200 and 300; the line after the loop sets 400 exactly, however uneven the
// frames.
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
        dropObject(*row);
        _rows.erase(_rows.begin() + index);
    }
}

void TableView::DeleteAllRows()
{
    for (BaseRow* row : withObjects)
        if (row->_view)
            GameObject::Destroy(row->_view.get());
    withObjects.clear();
    _rows.clear();
    tallestRow = 0;
    _scrollHeight = 0;
    setContentHeight();
    setContentPosition(0);
}

// Hands a drag to the list's scroll view. The opening phase here is "begin", not the "began" that
// rows report, and any string other than "begin" or "moved" ends the drag.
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

// Returns the first child of the row's object, so a listener should put its template copy there
// first; the clear touch surface is a component and does not count. Null when the row has no
// object or an empty one.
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
    // Added after Viewport and Content exist, because Awake looks them up by that path. The
    // default height is set next and must be there before the first insert that relies on it.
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
    // The copy is switched on even when the template itself is kept inactive.
    copy->SetActive(true);
    return copy;
}

} // namespace Plugins::TableView
