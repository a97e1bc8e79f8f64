// FrameSignature: one number for everything a frame hands the GPU (the scene's camera, light, fog,
// meshes with their materials and textures, particles, and the UI's triangles and textures), so the
// window can keep the frame it shows while nothing on screen changes.
#pragma once

#include <cstdint>

namespace platform {

struct SceneDrawList;
struct UIDrawList;

// Equal for two frames that draw the same pixels at the same size (`ui` may be null: no UI).
uint64_t FrameSignature(const SceneDrawList& scene, const UIDrawList* ui, int width, int height);

} // namespace platform
