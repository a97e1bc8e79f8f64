// ImageHeader: PNG's IHDR chunk and JPEG's first start-of-frame marker.
#include "platform/ui/ImageHeader.h"

#include <cstring>

namespace platform {

namespace {

uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t bigEndian16(const uint8_t* p)
{
    return (uint32_t(p[0]) << 8) | uint32_t(p[1]);
}

std::optional<ImageHeader> png(const uint8_t* bytes, std::size_t size)
{
    // Signature, then the IHDR chunk: length 13, type, width, height.
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 24 || std::memcmp(bytes, signature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return std::nullopt;
    ImageHeader header{ImageHeader::Kind::Png, bigEndian32(bytes + 16), bigEndian32(bytes + 20)};
    return header.width && header.height ? std::optional(header) : std::nullopt;
}

// Start-of-frame markers C0 to CF, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
// coding conditions).
bool isFrameMarker(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ImageHeader> jpeg(const uint8_t* bytes, std::size_t size)
{
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF)
            return std::nullopt;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // Markers that stand alone carry no length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, or scan data before any frame header
            return std::nullopt;
        const uint32_t length = bigEndian16(bytes + at + 2);
        if (length < 2)
            return std::nullopt;
        if (isFrameMarker(marker)) {
            // Length, precision, height, width.
            if (length < 7 || at + 9 > size)
                return std::nullopt;
            ImageHeader header{ImageHeader::Kind::Jpeg, bigEndian16(bytes + at + 7),
                               bigEndian16(bytes + at + 5)};
            return header.width && header.height ? std::optional(header) : std::nullopt;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageHeader> ImageHeader::Read(const uint8_t* bytes, std::size_t size)
{
    if (!bytes)
        return std::nullopt;
    if (auto header = png(bytes, size))
        return header;
    return jpeg(bytes, size);
}

} // namespace platform
