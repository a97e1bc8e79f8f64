// MenuWidgets: the look the menu's screens share (colours, sizes of the frame) and the small
// builders of its UI objects.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/ui/Text.h"

#include <string>

namespace platform {
class GameObject;
class Image;
class Transform;
} // namespace platform

namespace MenuWidgets {

// The frame: header on top, tab bar at the bottom, the pages between.
constexpr float kHeaderHeight = 150;
constexpr float kTabBarHeight = 150;
constexpr int kCorner = 24; // corner radius of the rounded plates
// On a wide window the tabs stand in a rail down the left edge under the header, and the header's
// parts reach out towards the window's edges.
constexpr float kRailWidth = 210;
constexpr float kWideMargin = 24;

const platform::Color kInk = platform::Color::FromHex(0xFFFFFF);
const platform::Color kInkSoft = platform::Color::FromHex(0xB8C0FF);
const platform::Color kBar = platform::Color::FromHex(0x161A38);
const platform::Color kStarColor = platform::Color::FromHex(0xFFC857);

// An object with a RectTransform under parent.
platform::GameObject* uiObject(const std::string& name, platform::Transform* parent);
platform::Image* image(const std::string& name, platform::Transform* parent, platform::Color color);
// A one-line label stretched over its parent with insets.
platform::Text* label(platform::Transform* parent, const std::string& name, const std::string& value,
                      int size, platform::Color color, platform::TextAnchor anchor);
// A label with no placement of its own (the caller places it), one line unless told otherwise.
platform::Text* text(platform::Transform* parent, const std::string& name, int size,
                     platform::FontStyle style, platform::Color color, platform::TextAnchor anchor);
// A colour from 0..255 channels, the way the screens' colours are written down.
platform::Color rgba(int r, int g, int b, int a);
// A list row's card: `name` of `size` whose own image, tinted `rim`, shows as a rim of `inset` around a
// solid "Card" child of `card`; the rim's colour is the one the lists change for focus and touch.
platform::GameObject* rimmedCard(platform::Transform* parent, const std::string& name, platform::Vector2 size,
                                 float inset, platform::Color rim, platform::Color card);
// The same label showing a language key, relabelled when the language changes.
platform::Text* languageLabel(platform::Transform* parent, const std::string& name, const std::string& key,
                              int size, platform::Color color, platform::TextAnchor anchor);

} // namespace MenuWidgets
