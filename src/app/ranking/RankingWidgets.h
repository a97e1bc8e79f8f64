// RankingWidgets: the look and the builders the three ranking lists share (the result screen's
// ranking in the game, the top list and the song ranking in the menu): the scrolling list with its
// table view, the row card, labels, the avatar with the player's initial behind the picture, and the
// gold rim of the signed-in player's own row.
#pragma once

#include "platform/core/Math.h"
#include "platform/json/JSONNode.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>

namespace platform {
class Behaviour;
class GameObject;
class Image;
class Transform;
struct Sprite;
} // namespace platform

namespace RankingWidgets {

const platform::Color kInk(1, 1, 1, 1);
const platform::Color kInkSoft = platform::Color::FromHex(0xB8C0FF);
const platform::Color kGold = platform::Color::FromHex(0xFFC857);
const platform::Color kCard = platform::Color::FromHex(0x2A2D5A);
// The rim of a row card, and of the signed-in player's own row.
const platform::Color kRim(1, 1, 1, 120 / 255.0f);
const platform::Color kOwnRim(1, 246 / 255.0f, 6 / 255.0f, 200 / 255.0f);

// A scroll view named name over parent's whole rectangle: "Viewport/Content" and a TableView whose
// default row height is rowHeight.
platform::GameObject* ScrollList(platform::Transform* parent, const std::string& name, float rowHeight);
// What a picture shows until it has loaded: nothing, so what lies under it shows through.
std::shared_ptr<platform::Sprite> ClearSprite();
// What a song's cover shows until its picture has loaded: the two-tone square the song list uses.
std::shared_ptr<platform::Sprite> CoverPlaceholder();
// A rounded card of the given size at the parent's centre; its own image is the rim, child "Card"
// the face.
platform::GameObject* Card(platform::Transform* parent, const std::string& name, platform::Vector2 size);
// A one-line label centred at pos in a box of the given size; it shrinks to fit down to half size,
// and a text still too long there ends in an ellipsis.
platform::Text* Label(platform::Transform* parent, const std::string& name, int size,
                      platform::FontStyle style, platform::Color color, platform::TextAnchor align,
                      platform::Vector2 pos, platform::Vector2 box);
// An avatar named name at pos: a disc with the player's initial ("Initial"), and over it the picture
// maskName/imageName (imageName alone when maskName is empty) once it has loaded.
platform::GameObject* Avatar(platform::Transform* parent, const std::string& name,
                             const std::string& maskName, const std::string& imageName, platform::Vector2 pos,
                             float size);
// Fills an avatar for a ranking entry or the user record: the initial of "FullName", then the
// picture its "UserId", "Picture" or "Fb_Id" names at 150 pixels when the entry has one.
void ShowAvatar(platform::Behaviour* host, platform::GameObject* avatar, platform::Image* picture,
                const platform::JSONNode& entry);
// A spinner named "Loading" at the parent's centre, hidden: a list shows it while a page is on its way.
platform::GameObject* Spinner(platform::Transform* parent);
// Whether the entry is the signed-in player's own.
bool IsOwnEntry(const platform::JSONNode& entry);
// A card's rim: gold for the player's own row, soft white for the others.
void Highlight(platform::GameObject* card, bool own);

} // namespace RankingWidgets
