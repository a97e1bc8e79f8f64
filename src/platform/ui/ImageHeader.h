// ImageHeader: the kind and size a PNG or JPEG file declares, read from its header without decoding,
// so a picture far larger than any screen is refused before it is unpacked into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

struct ImageHeader {
    enum class Kind { Png, Jpeg };
    Kind kind = Kind::Png;
    uint32_t width = 0;
    uint32_t height = 0;

    // None when the bytes are neither a PNG nor a JPEG, or when the header is cut short or names a
    // size of zero. A JPEG's size is that of its first frame header.
    static std::optional<ImageHeader> Read(const uint8_t* bytes, std::size_t size);
};

} // namespace platform
