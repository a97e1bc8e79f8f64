// Texture2D and Sprite: decoding pictures with SDL_image into straight-alpha RGBA rows.
#include "platform/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstring>

namespace platform {

namespace {

// Turns decoded SDL surfaces, or one plain colour, into textures of tightly packed RGBA bytes.
// Both loaders set up the codecs, then hand their surface to fromSurface, which owns it from then
// on: it frees it even when the conversion fails, and answers a null surface with null. Sprites
// only wrap a texture and start out showing the whole of it.
std::shared_ptr<Texture2D> fromSurface(SDL_Surface* loaded)
{
    if (!loaded)
        return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return nullptr;
    auto tex = std::make_shared<Texture2D>();
    tex->width = rgba->w;
    tex->height = rgba->h;
    tex->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // SDL may pad its rows, so pitch can exceed width * 4; copying row by row leaves the padding
    // behind.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(tex->rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return tex;
}

// IMG_Init is only needed for the codecs that load as plugins; calling it once is harmless.
void ensureImageCodecs()
{
    // The static's initialiser runs once, and the comma makes it true whatever IMG_Init returns.
    static bool done = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG), true);
    (void)done;
}

} // namespace

uint64_t Texture2D::NextId()
{
    static std::atomic<uint64_t> next{1};
    return next++;
}

std::shared_ptr<Texture2D> Texture2D::LoadFile(const std::string& path)
{
    ensureImageCodecs();
    return fromSurface(IMG_Load(path.c_str()));
}

std::shared_ptr<Texture2D> Texture2D::LoadMemory(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return nullptr;
    ensureImageCodecs();
    // The stream reads the caller's bytes in place; the 1 given to IMG_Load_RW makes it close the
    // stream even when decoding fails.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return fromSurface(rw ? IMG_Load_RW(rw, 1) : nullptr);
}

std::shared_ptr<Texture2D> Texture2D::Solid(int width, int height, uint32_t rgba)
{
    auto tex = std::make_shared<Texture2D>();
    // Sizes below 1 become 1, so the texture always has a pixel.
    tex->width = width > 0 ? width : 1;
    tex->height = height > 0 ? height : 1;
    tex->rgba.resize(static_cast<size_t>(tex->width) * tex->height * 4);
    // Shifting fixes the byte order on any machine: 0x11223344 is stored as 11 22 33 44, red
    // first.
    const uint8_t px[4] = {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                           static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
    for (size_t i = 0; i < tex->rgba.size(); i += 4)
        std::memcpy(tex->rgba.data() + i, px, 4);
    return tex;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, std::string name)
{
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
    sprite->name = std::move(name);
    return sprite;
}

} // namespace platform
