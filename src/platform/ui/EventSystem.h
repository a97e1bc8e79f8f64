// EventSystem: routes the fingers to the UI. A finger that goes down is sent to the topmost
// raycast target under it; the events climb from that object to the first ancestor (itself
// included) that handles them. Components opt in by implementing the handler interfaces below.
//
//   down  → IPointerDownHandler (the press object; the click handler's object when none handles down)
//   moved past pixelDragThreshold → IBeginDragHandler, then IDragHandler on every move
//   up    → IPointerUpHandler, then IPointerClickHandler when no drag started and the finger is
//           still over the same object (a tap), then IEndDragHandler when a drag was running.
//
// A drag that begins on a handler inside a ScrollRect also reaches the scroll view (its begin,
// every step and its end), so dragging a list row both tells the row and scrolls the list; a
// drag handler that wants the gesture for itself (a slider) returns false from
// sharesDragWithScrollView. A ScrollRect ignores an event it has already received, so a row
// that forwards the events by hand does not scroll the list twice.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <vector>

namespace platform {

class GameObject;
class Graphic;
struct Touch;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Vector2 screenPosition{0, 0};
    bool isValid() const { return gameObject != nullptr; }
};

struct PointerEventData {
    int pointerId = 0;
    Vector2 position{0, 0};      // window pixels, origin bottom left
    Vector2 delta{0, 0};         // since the last event of this finger
    Vector2 pressPosition{0, 0}; // where the finger went down
    double pressTime = 0;        // when it went down: the touch's own game-clock time
    float clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    bool canceled = false; // the touch was cancelled (focus lost), not released

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    GameObject* pointerPress() const { return press.get(); }
    GameObject* rawPointerPress() const { return rawPress.get(); }
    GameObject* pointerDrag() const { return drag.get(); }

    uint64_t serial = 0; // grows with every event dispatched; lets a receiver spot a repeat

    Ref<GameObject> press;
    Ref<GameObject> rawPress;
    Ref<GameObject> drag;
    Ref<GameObject> sharedScroll; // the scroll view that also gets this finger's drag
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
    virtual bool sharesDragWithScrollView() const { return true; }
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// The mouse wheel over an object: delta in notches, y up (away from the user).
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(Vector2 delta) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

class EventSystem {
public:
    // Once per frame after Input::BeginFrame: reads Input's touches and dispatches.
    static void Process();
    // The same for a given list of touches (the injection point for tests and tools).
    static void ProcessTouches(const std::vector<Touch>& touches);
    // Sends a wheel turn to the first scroll handler at or above the object under the point.
    static void ProcessScroll(Vector2 screenPosition, Vector2 delta);

    // Movement (window pixels) before a press becomes a drag.
    static inline float pixelDragThreshold = 10;

    // The topmost raycast target under a screen point.
    static RaycastResult Raycast(Vector2 screenPosition);
    static bool IsPointerOverGameObject(int pointerId = -1);

    // The selected object (a focused input field); selecting sends deselect/select.
    static GameObject* currentSelectedGameObject();
    static void SetSelectedGameObject(GameObject* object);

    // Drops every finger's state (a scene load, tests).
    static void Reset();
};

} // namespace platform
