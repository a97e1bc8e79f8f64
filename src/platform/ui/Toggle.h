// Toggle and ToggleGroup: an on/off control whose graphic (the check mark) shows while it is on;
// in a group, turning one on turns the others off.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

#include <vector>

namespace platform {

class Toggle;

class ToggleGroup : public UIBehaviour {
public:
    bool allowSwitchOff = false;
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff();

private:
    friend class Toggle;
    void add(Toggle* t);
    void remove(Toggle* t);
    void notifyOn(Toggle* t);
    std::vector<Ref<Toggle>> toggles;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic; // shown while on
    UIEvent<bool> onValueChanged;

    bool isOn() const { return on; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    ToggleGroup* group() const { return grp.get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnDestroy() override;

private:
    void set(bool value, bool notify);
    bool on = false;
    Ref<ToggleGroup> grp;
};

} // namespace platform
