// Slider: a value between minValue and maxValue set by pressing or dragging along its track.
// The fill rectangle stretches to the value and the handle sits at it (both by anchors inside
// their parents, the fill area and the handle area).
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace platform {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged;

    float value() const { return current; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    bool sharesDragWithScrollView() const override { return false; }
    void OnInitializePotentialDrag(PointerEventData& eventData) override
    {
        eventData.useDragThreshold = false;
    }
    void Start() override { updateVisuals(); }

private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    void updateDrag(const PointerEventData& eventData);
    void updateVisuals();
    float current = 0;
};

} // namespace platform
