// Fuzz target: the picture header reader, which decides before any decoding whether a cover or a
// house-ad picture is small enough to unpack. Any bytes end in a size or in none; and where the
// decoder takes a picture whose header declares a small size, it unpacks exactly that size, so no
// header can declare a small picture while the decoder unpacks a large one.
#include "platform/render/Texture2D.h"
#include "platform/ui/ImageHeader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto header = platform::ImageHeader::Read(data, size);
    if (!header)
        return 0;
    if (header->width == 0 || header->height == 0)
        __builtin_trap();
    if (header->width > 256 || header->height > 256)
        return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    const auto texture = platform::Texture2D::LoadMemory(bytes);
    if (texture && (static_cast<uint32_t>(texture->width) != header->width ||
                    static_cast<uint32_t>(texture->height) != header->height))
        __builtin_trap();
    return 0;
}
