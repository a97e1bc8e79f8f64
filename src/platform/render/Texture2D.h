// Texture2D and Sprite: pictures kept on the CPU as RGBA8 pixels. The renderer uploads a texture
// when it first sees it and again whenever its version changes (text re-rendered, a picture loaded).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Texture2D {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // rows top to bottom, 4 bytes a pixel, straight alpha
    uint64_t id = NextId();
    uint64_t version = 1;
    bool smooth = true; // linear filtering

    void MarkChanged() { ++version; }
    static uint64_t NextId();
    // PNG or JPEG from a file; null when it cannot be read or decoded.
    static std::shared_ptr<Texture2D> LoadFile(const std::string& path);
    static std::shared_ptr<Texture2D> LoadMemory(const std::vector<uint8_t>& bytes);
    // One colour everywhere, given as 0xRRGGBBAA.
    static std::shared_ptr<Texture2D> Solid(int width, int height, uint32_t rgba);
};

struct Sprite {
    std::shared_ptr<Texture2D> texture;
    // The part of the texture this sprite shows, in texture pixels (whole texture when w or h is 0).
    float x = 0, y = 0, w = 0, h = 0;
    std::string name;
    // Sliced images keep these margins (texture pixels) unstretched: left, bottom, right, top.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    bool hasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }

    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture, std::string name = {});
    float width() const { return w > 0 ? w : (texture ? static_cast<float>(texture->width) : 0); }
    float height() const { return h > 0 ? h : (texture ? static_cast<float>(texture->height) : 0); }
};

} // namespace platform
