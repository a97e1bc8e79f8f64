// EventSystem: per-finger press, drag and release state, and the dispatch to handler interfaces.
#include "platform/ui/EventSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <map>

namespace platform {

namespace {

// Turns touch lists into handler calls. ProcessTouches keeps one PointerEventData per finger id in
// a shared State and hands it to press, move and release, which find their targets by climbing
// from the raycast hit and call them through execute or toDragTargets. Those two stamp the data
// with a growing serial, so a receiver can spot a repeated event. A finger must arrive as Began
// before its moves or its end have any effect. The same State holds the selected object.
struct State {
    std::map<int, PointerEventData> pointers;
    Ref<GameObject> selected;
    uint64_t serial = 0;
};

State& S()
{
    static State s;
    return s;
}

// A null, dying or inactive object gives an empty list, so callers can pass a lookup result
// without checking it first.
template <typename I> std::vector<I*> handlersOn(GameObject* g)
{
    std::vector<I*> out;
    if (!g || g->IsDestroying() || !g->activeInHierarchy())
        return out;
    for (const auto& c : g->Components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b || !b->isActiveAndEnabled())
            continue;
        // A cast across the hierarchy: the handler interfaces share no base with components, so
        // only the run-time type tells whether this one implements I.
        if (auto* h = dynamic_cast<I*>(c.get()))
            out.push_back(h);
    }
    return out;
}

// The first object from `start` up its parents that has a handler of this kind.
template <typename I> GameObject* handlerObject(GameObject* start)
{
    for (GameObject* g = start; g;
         g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
        if (!handlersOn<I>(g).empty())
            return g;
    return nullptr;
}

template <typename I, typename F> bool execute(GameObject* g, PointerEventData& data, F call)
{
    std::vector<I*> hs = handlersOn<I>(g);
    if (hs.empty())
        return false;
    data.serial = ++S().serial;
    for (I* h : hs)
        call(*h);
    return true;
}

GameObject* parentOf(GameObject* g)
{
    Transform* p = g ? g->transform().parent() : nullptr;
    return p ? &p->gameObject() : nullptr;
}

// The scroll view above a drag handler that shares its drags (see the header).
GameObject* sharedScrollFor(GameObject* dragObject)
{
    // A ScrollRect that is the drag object already gets the drag itself and needs no second
    // target.
    if (!dragObject || dragObject->GetComponent<ScrollRect>())
        return nullptr;
    for (IDragHandler* h : handlersOn<IDragHandler>(dragObject))
        if (!h->sharesDragWithScrollView())
            return nullptr;
    for (GameObject* g = parentOf(dragObject); g; g = parentOf(g))
        if (auto* s = g->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled())
            return g;
    return nullptr;
}

template <typename I, typename F> void toDragTargets(PointerEventData& data, F call)
{
    GameObject* drag = data.drag.get();
    bool ran = execute<I>(drag, data, call);
    GameObject* shared = data.sharedScroll.get();
    if (!shared || shared == drag)
        return;
    // The scroll view gets the serial the row's handlers saw, so a copy the row forwarded by
    // hand counts as a repeat there.
    std::vector<I*> hs = handlersOn<I>(shared);
    // Without a handler on the row, execute drew no serial. The old one would make this event look
    // like a repeat to the scroll view.
    if (!ran)
        data.serial = ++S().serial;
    for (I* h : hs)
        call(*h);
}

void press(PointerEventData& data)
{
    State& s = S();
    RaycastResult hit = EventSystem::Raycast(data.position);
    data.pointerCurrentRaycast = hit;
    data.pointerPressRaycast = hit;
    GameObject* go = hit.gameObject;

    // Pressing anything but the selected control drops the selection (a focused field loses focus).
    GameObject* selectable = handlerObject<ISelectHandler>(go);
    if (s.selected.get() && selectable != s.selected.get())
        EventSystem::SetSelectedGameObject(nullptr);

    GameObject* downObject = handlerObject<IPointerDownHandler>(go);
    if (downObject)
        execute<IPointerDownHandler>(downObject, data,
                                     [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    else
        downObject = handlerObject<IPointerClickHandler>(go);
    // Release sends the click only if this is also the object found for clicks under the finger
    // then, so a down handler on a child without a click handler keeps the click from its parent.
    data.press = downObject;
    data.rawPress = go;
    data.eligibleForClick = true;
    data.clickTime = Time::unscaledTime;

    // Searched separately from the press object: a button in a list can be the press while the
    // list around it is the drag.
    GameObject* dragObject = handlerObject<IDragHandler>(go);
    data.drag = dragObject;
    data.sharedScroll = sharedScrollFor(dragObject);
    if (dragObject)
        toDragTargets<IInitializePotentialDragHandler>(
            data, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void move(PointerEventData& data, Vector2 position)
{
    // An unmoved finger sends no event and keeps its previous delta.
    if (position == data.position)
        return;
    data.delta = position - data.position;
    data.position = position;
    // Position is stored before this return because release raycasts there. A finger with nothing
    // to drag stays eligible for a click however far it moves.
    if (!data.drag.get() && !data.sharedScroll.get())
        return;
    // Distance is taken from the press point, not the last step, so slow movement adds up: at a
    // threshold of 10, straight steps of 4 pixels start the drag on the third (12).
    if (!data.dragging && (!data.useDragThreshold ||
                           glm::length(position - data.pressPosition) >= EventSystem::pixelDragThreshold)) {
        data.dragging = true;
        data.eligibleForClick = false;
        toDragTargets<IBeginDragHandler>(data, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    }
    if (!data.dragging)
        return;
    // A press on something that does not drag itself is let go once its parent takes the drag.
    if (data.press.get() && data.press.get() != data.drag.get()) {
        execute<IPointerUpHandler>(data.press.get(), data,
                                   [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        // Cleared so that release does not send a second pointer up.
        data.press = nullptr;
        data.rawPress = nullptr;
    }
    // The move that starts a drag also delivers its first OnDrag, directly after OnBeginDrag.
    toDragTargets<IDragHandler>(data, [&](IDragHandler& h) { h.OnDrag(data); });
}

void release(PointerEventData& data, Vector2 position, bool canceled)
{
    // The end may carry a new position. Running it through move first lets a last jump past the
    // threshold become a drag instead of a click.
    move(data, position);
    data.canceled = canceled;
    RaycastResult hit = EventSystem::Raycast(data.position);
    data.pointerCurrentRaycast = hit;
    // Read after move, which may have cleared the press when the drag took over.
    GameObject* pressed = data.press.get();
    if (pressed)
        execute<IPointerUpHandler>(pressed, data, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (!canceled && data.eligibleForClick) {
        // Compares handler objects, not raycast hits, so sliding from a button's icon to its label
        // still counts as a tap.
        if (pressed && pressed == handlerObject<IPointerClickHandler>(hit.gameObject)) {
            data.clickCount = 1;
            execute<IPointerClickHandler>(pressed, data,
                                          [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        }
        GameObject* raw = data.rawPress.get();
        // Links need a stricter match than clicks: the very object hit at the press must be hit
        // again at the release.
        if (raw && raw == hit.gameObject && raw->activeInHierarchy())
            if (auto* text = raw->GetComponent<Text>(); text && !text->onLinkClicked.empty()) {
                std::string id = text->FindLinkAt(data.position);
                if (!id.empty()) {
                    // The loop runs over a copy, so a listener may add or remove listeners while
                    // it is called.
                    auto callbacks = text->onLinkClicked;
                    for (auto& f : callbacks)
                        f(id);
                }
            }
    }
    // Comes after up and also runs for a cancelled touch; dragging stays true until the end
    // handlers have returned.
    if (data.dragging)
        toDragTargets<IEndDragHandler>(data, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.dragging = false;
}

} // namespace

RaycastResult EventSystem::Raycast(Vector2 screenPosition)
{
    RaycastResult r;
    r.screenPosition = screenPosition;
    std::vector<Graphic*> hits = Canvas::RaycastAll(screenPosition);
    if (!hits.empty()) {
        r.graphic = hits.front();
        r.gameObject = &hits.front()->gameObject();
    }
    return r;
}

void EventSystem::ProcessScroll(Vector2 screenPosition, Vector2 delta)
{
    RaycastResult hit = Raycast(screenPosition);
    GameObject* target = handlerObject<IScrollHandler>(hit.gameObject);
    if (!target)
        return;
    // Only the nearest object with a scroll handler gets the wheel; its ancestors are not told.
    for (IScrollHandler* h : handlersOn<IScrollHandler>(target))
        h->OnScroll(delta);
}

void EventSystem::ProcessTouches(const std::vector<Touch>& touches)
{
    State& s = S();
    std::vector<int> seen;
    for (const Touch& t : touches) {
        seen.push_back(t.fingerId);
        auto it = s.pointers.find(t.fingerId);
        switch (t.phase) {
        case TouchPhase::Began: {
            // The id is still held from an earlier press. That press is closed as cancelled at its
            // last position, without a click, before the new one starts.
            if (it != s.pointers.end()) {
                release(it->second, it->second.position, true);
                s.pointers.erase(it);
            }
            PointerEventData data;
            data.pointerId = t.fingerId;
            data.position = t.position;
            data.pressPosition = t.position;
            data.pressTime = t.time;
            // Stored before press runs, so IsPointerOverGameObject already counts this finger when
            // a handler asks.
            s.pointers[t.fingerId] = data;
            press(s.pointers[t.fingerId]);
            break;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (it != s.pointers.end())
                move(it->second, t.position);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (it != s.pointers.end()) {
                // The finger leaves the map before release, which works on a copy. Handlers that
                // query the pointers no longer see it, and one that calls Reset does not destroy
                // the data in use.
                PointerEventData data = it->second;
                s.pointers.erase(it);
                release(data, t.position, t.phase == TouchPhase::Canceled);
            }
            break;
        }
    }
    // A finger that vanished without an end (input reset) is cancelled.
    for (auto it = s.pointers.begin(); it != s.pointers.end();) {
        if (std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
            PointerEventData data = it->second;
            it = s.pointers.erase(it);
            release(data, data.position, true);
        } else {
            ++it;
        }
    }
}

// A negative id asks about all held fingers. The raycast is done anew at the finger's present
// position, so the answer can differ from what was under it at the press.
bool EventSystem::IsPointerOverGameObject(int pointerId)
{
    for (auto& [id, data] : S().pointers)
        if ((pointerId < 0 || id == pointerId) && Raycast(data.position).isValid())
            return true;
    return false;
}

GameObject* EventSystem::currentSelectedGameObject()
{
    return S().selected.get();
}

void EventSystem::SetSelectedGameObject(GameObject* object)
{
    State& s = S();
    GameObject* old = s.selected.get();
    if (old == object)
        return;
    // Stored before the callbacks, so OnDeselect can already read the new selection and selecting
    // the same object again from a callback returns at once.
    s.selected = object;
    for (IDeselectHandler* h : handlersOn<IDeselectHandler>(old))
        h->OnDeselect();
    for (ISelectHandler* h : handlersOn<ISelectHandler>(object))
        h->OnSelect();
}

// Handlers are not told: no pointer up, end of drag or deselect is sent.
void EventSystem::Reset()
{
    S().pointers.clear();
    S().selected = nullptr;
}

} // namespace platform
