// ImageHeader: the size a PNG or JPEG declares, read without decoding, for the pictures the game
// refuses before they unpack into more memory than a phone has.
#include "platform/ui/ImageHeader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::ImageHeader;

namespace {

// Builds just the first 29 bytes of a PNG, up to the end of the IHDR data, without checksum or
// pixels. A reader that wanted more than the header would fail the valid cases.
std::vector<uint8_t> png(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift : {24, 16, 8, 0})
            b.push_back(static_cast<uint8_t>(v >> shift));
    b.insert(b.end(), {8, 6, 0, 0, 0});
    return b;
}

// Start of image, an APP0 segment of some length, then a frame header of the given marker.
std::vector<uint8_t> jpeg(uint8_t frameMarker, uint16_t width, uint16_t height)
{
    // The APP0 length of 16 counts its own two bytes, so the next marker is at 2 + 2 + 16 = 20.
    // The reader has to step over the segment by that length to find the frame.
    std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',
                              0,    1,    1,    0,    0, 1,  0,   1,   0,   0};
    // A frame header stores height before width. The bytes end at the component count, short of
    // the declared 17.
    b.insert(b.end(),
             {0xFF, frameMarker, 0, 17, 8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
              static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 3});
    return b;
}

} // namespace

TEST(ImageHeader, ReadsTheDeclaredSizeOrNothing)
{
    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
        std::optional<std::pair<uint32_t, uint32_t>> size;
    };
    std::vector<uint8_t> cutPng = png(3, 2);
    // Keeps the width, bytes 16 to 19, and loses the height.
    cutPng.resize(20);
    std::vector<uint8_t> cutJpeg = jpeg(0xC0, 640, 480);
    // Cuts 30 bytes to 26, in the middle of the height.
    cutJpeg.resize(cutJpeg.size() - 4);
    std::vector<uint8_t> scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0, 4, 0, 0};
    // 0xC4 lies among the frame markers' numbers but starts a Huffman table, so a plain range
    // check would wrongly find a size there.
    const std::vector<Case> cases{
        {"png", png(3, 2), std::pair{3u, 2u}},
        {"a bomb of a png", png(20000, 20000), std::pair{20000u, 20000u}},
        {"png of no width", png(0, 5), std::nullopt},
        {"png cut in its header", cutPng, std::nullopt},
        {"baseline jpeg after an APP0", jpeg(0xC0, 640, 480), std::pair{640u, 480u}},
        {"progressive jpeg", jpeg(0xC2, 16000, 16000), std::pair{16000u, 16000u}},
        {"jpeg whose frame header is cut", cutJpeg, std::nullopt},
        {"jpeg with its scan before any frame", scanFirst, std::nullopt},
        {"a Huffman table is no frame", jpeg(0xC4, 10, 10), std::nullopt},
        {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto header = ImageHeader::Read(c.bytes.data(), c.bytes.size());
        // Asserted rather than expected, so that c.size is never read when it is empty.
        ASSERT_EQ(header.has_value(), c.size.has_value()) << c.what;
        if (header) {
            EXPECT_EQ(header->width, c.size->first) << c.what;
            EXPECT_EQ(header->height, c.size->second) << c.what;
        }
    }
    EXPECT_FALSE(ImageHeader::Read(nullptr, 10));
}
