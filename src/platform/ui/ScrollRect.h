// ScrollRect: a scroll view. Its content (a child of the viewport) follows the finger, keeps
// moving after release with inertia that decays by decelerationRate per second, and springs back
// when pulled past its ends (elastic). Positions are the content's anchoredPosition; for a list
// anchored at the top, y = 0 shows the first row and grows towards the end.
#pragma once

#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIEvent.h"

namespace platform {

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport; // this object's rectangle when not set
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f; // seconds the spring takes to settle, roughly
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept after one second
    UIEvent<Vector2> onValueChanged; // normalized position
    float scrollSensitivity = 60;    // canvas units a wheel notch moves the content

    Vector2 velocity() const { return speed; }
    void SetVelocity(Vector2 v) { speed = v; }
    void StopMovement() { speed = {0, 0}; }
    bool isDragging() const { return dragging; }

    // 0 at the bottom/left end, 1 at the top/right end.
    Vector2 normalizedPosition();
    float horizontalNormalizedPosition();
    float verticalNormalizedPosition();
    void SetNormalizedPosition(Vector2 v);
    void SetHorizontalNormalizedPosition(float v) { setNormalized(v, 0); }
    void SetVerticalNormalizedPosition(float v) { setNormalized(v, 1); }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    bool sharesDragWithScrollView() const override { return false; }
    void OnScroll(Vector2 delta) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    RectTransform& view();
    void updateBounds();
    Vector2 calculateOffset(Vector2 delta) const;
    void setContentPosition(Vector2 position);
    void setNormalized(float value, int axis);
    bool repeat(int phase, const PointerEventData& e);

    Rect viewBounds, contentBounds, prevViewBounds, prevContentBounds;
    Vector2 prevPosition{0, 0};
    bool hasPrev = false;
    Vector2 speed{0, 0};
    bool dragging = false;
    Vector2 pointerStartLocal{0, 0};
    Vector2 contentStartPosition{0, 0};
    uint64_t seenSerial[4] = {0, 0, 0, 0};
};

} // namespace platform
