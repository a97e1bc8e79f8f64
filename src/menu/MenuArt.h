// MenuArt: the menu's drawn pictures (guest avatar, star, the four tab icons), rasterised once into
// textures, so the menu needs no picture files; the white ones take the image's colour as their tint.
#pragma once

#include <memory>

namespace platform {
struct Sprite;
}

namespace MenuArt {

// A head and shoulders on a disc: the picture of a player who has not signed in.
std::shared_ptr<platform::Sprite> GuestAvatar();
// Laid over the player's picture: the header's colour outside a round hole, and a gold ring round
// the hole, so a square downloaded picture shows as a round one. Its hole is kAvatarHole of its size.
std::shared_ptr<platform::Sprite> AvatarFrame();
constexpr float kAvatarHole = 92.0f / 136.0f;
std::shared_ptr<platform::Sprite> Star();
// A half-clear rounded plate behind a tab, sliced to any size: its tint stays a soft wash.
std::shared_ptr<platform::Sprite> TabPlate();
// The symbol of a menu tab, in tab order: a note, a flag, a podium, a gear.
std::shared_ptr<platform::Sprite> TabIcon(int index);

} // namespace MenuArt
