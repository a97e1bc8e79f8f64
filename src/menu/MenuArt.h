// MenuArt: the menu's drawn pictures (disc, rounded plate, guest avatar, star, the four tab icons),
// rasterised once into white-on-clear textures that the images tint, so the menu needs no picture
// files.
#pragma once

#include <memory>

namespace platform {
struct Sprite;
}

namespace MenuArt {

std::shared_ptr<platform::Sprite> Disc();
// A rounded rectangle sliced so it stretches to any size with the same corners.
std::shared_ptr<platform::Sprite> Plate();
// A head and shoulders on a disc: the picture of a player who has not signed in.
std::shared_ptr<platform::Sprite> GuestAvatar();
std::shared_ptr<platform::Sprite> Star();
// The symbol of a menu tab, in tab order: a note, a flag, a podium, a gear.
std::shared_ptr<platform::Sprite> TabIcon(int index);

} // namespace MenuArt
