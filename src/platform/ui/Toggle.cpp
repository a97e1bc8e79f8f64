// Toggle and ToggleGroup: switching, and the group's one-on rule.
#include "platform/ui/Toggle.h"

#include <algorithm>

namespace platform {

// Keeps toggles and their group in step. A toggle that switches on tells its group, which switches
// the other members off through the same setter. Members are held as references that can become
// null, so they are checked before use.
void ToggleGroup::add(Toggle* t)
{
    if (std::find(toggles.begin(), toggles.end(), t) == toggles.end())
        toggles.push_back(t);
}

void ToggleGroup::remove(Toggle* t)
{
    std::erase_if(toggles, [&](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::notifyOn(Toggle* t)
{
    // Loops over a copy, since listeners called by SetIsOn may change the membership.
    for (auto& r : std::vector<Ref<Toggle>>(toggles))
        if (Toggle* other = r.get(); other && other != t && other->isOn())
            other->SetIsOn(false);
}

bool ToggleGroup::AnyTogglesOn() const
{
    return !ActiveToggles().empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle*> out;
    for (auto& r : toggles)
        if (Toggle* t = r.get(); t && t->isOn())
            out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff()
{
    // Lifts the keep-one-on rule for the loop; otherwise the last active toggle would refuse.
    bool keep = allowSwitchOff;
    allowSwitchOff = true;
    for (auto& r : std::vector<Ref<Toggle>>(toggles))
        if (Toggle* t = r.get())
            t->SetIsOn(false);
    allowSwitchOff = keep;
}

void Toggle::SetGroup(ToggleGroup* group)
{
    if (ToggleGroup* old = grp.get())
        old->remove(this);
    grp = group;
    if (group) {
        group->add(this);
        if (on)
            group->notifyOn(this);
    }
}

void Toggle::set(bool value, bool notify)
{
    ToggleGroup* g = grp.get();
    // In a group that must keep one on, the last one on stays on.
    if (!value && on && g && !g->allowSwitchOff && notify && g->ActiveToggles().size() <= 1)
        return;
    if (on == value)
        return;
    // Must precede notifyOn: with this toggle already counted, the old one is one of two active
    // and may switch off.
    on = value;
    if (Graphic* mark = graphic.get())
        mark->SetEnabled(on);
    // The others' listeners therefore run before this toggle's own.
    if (on && g)
        g->notifyOn(this);
    if (notify)
        onValueChanged.Invoke(on);
}

void Toggle::SetIsOn(bool value)
{
    set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value)
{
    // Bypasses set, so neither the group nor the listeners hear of it.
    on = value;
    if (Graphic* mark = graphic.get())
        mark->SetEnabled(on);
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (isActiveAndEnabled() && IsInteractable())
        SetIsOn(!on);
}

void Toggle::OnDestroy()
{
    if (ToggleGroup* g = grp.get())
        g->remove(this);
}

} // namespace platform
