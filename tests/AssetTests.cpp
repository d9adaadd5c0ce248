/*
 * Checks the embedded picture arrays against what the drawing code relies on. Each array must hold
 * exactly one 8-bit, non-interlaced RGBA PNG file with only IHDR, IDAT and IEND chunks, ending
 * where IEND ends. The arrays must sit back to back in kPictures order. JUCE's image cache must
 * decode each to its listed size with transparent corners. A few probe pixels must show the
 * colours and features the drawing code expects. readChunks walks the raw chunk headers for the
 * first test; the rest go through decoded images.
 */
#include "OrvalenAssets.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
// One embedded array, with the width and height it must decode to.
struct Picture
{
    const char* name;
    const unsigned char* data;
    size_t size;
    int width, height;
};

// The order matters: LieBackToBackInTheirOrder expects each entry's bytes to start where the
// previous entry's end.
const Picture kPictures[] = {
    { "body", orvalen_assets::kBodyPng, sizeof (orvalen_assets::kBodyPng), 1051, 798 },
    { "knob", orvalen_assets::kKnobPng, sizeof (orvalen_assets::kKnobPng), 280, 280 },
    { "track", orvalen_assets::kTrackPng, sizeof (orvalen_assets::kTrackPng), 940, 105 },
    { "thumb", orvalen_assets::kThumbPng, sizeof (orvalen_assets::kThumbPng), 140, 202 },
};

// PNG stores numbers most significant byte first, so the bytes 0, 0, 1, 0 give 256.
juce::uint32 bigEndian (const unsigned char* p)
{
    return (juce::uint32) p[0] << 24 | (juce::uint32) p[1] << 16 | (juce::uint32) p[2] << 8 | (juce::uint32) p[3];
}

struct Chunks
{
    std::set<std::string> types;
    size_t end = 0;             // where the IEND chunk ends
    unsigned char bitDepth = 0, colourType = 0, interlace = 0;
};

Chunks readChunks (const Picture& p)
{
    Chunks chunks;

    // Chunks start after the 8-byte signature; a chunk needs at least 12 bytes (length, type,
    // CRC), so the loop stops before a cut-off header.
    for (size_t pos = 8; pos + 12 <= p.size;)
    {
        const auto length = bigEndian (p.data + pos);
        const std::string type (reinterpret_cast<const char*> (p.data + pos + 4), 4);
        chunks.types.insert (type);

        // IHDR data starts at pos + 8 and opens with 4 bytes of width and 4 of height. That puts
        // the bit depth at pos + 16 and the colour type at pos + 17. Compression and filter
        // follow, so interlace is at pos + 20.
        if (type == "IHDR")
        {
            chunks.bitDepth = p.data[pos + 16];
            chunks.colourType = p.data[pos + 17];
            chunks.interlace = p.data[pos + 20];
        }

        // 12 covers the length, type and CRC fields, so an empty IEND advances exactly 12 bytes.
        pos += 12 + length;

        // If no IEND is found, end stays 0 and the size check below fails.
        if (type == "IEND")
        {
            chunks.end = pos;
            break;
        }
    }

    return chunks;
}
} // namespace

TEST (Pictures, EachArrayIsExactlyOnePlainRgbaPngFile)
{
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    for (const auto& p : kPictures)
    {
        ASSERT_GT (p.size, sizeof (signature)) << p.name;
        EXPECT_EQ (std::memcmp (p.data, signature, sizeof (signature)), 0) << p.name;

        const auto chunks = readChunks (p);
        // Bytes after IEND, or an IEND past the array, make these differ.
        EXPECT_EQ (chunks.end, p.size) << p.name << ": the array ends where the end chunk ends";
        EXPECT_EQ (chunks.types, (std::set<std::string> { "IHDR", "IDAT", "IEND" })) << p.name;
        EXPECT_EQ (chunks.bitDepth, 8) << p.name;
        EXPECT_EQ (chunks.colourType, 6) << p.name << ": RGBA";
        EXPECT_EQ (chunks.interlace, 0) << p.name;
    }
}

TEST (Pictures, LieBackToBackInTheirOrder)
{
    for (size_t i = 1; i < std::size (kPictures); ++i)
        EXPECT_EQ (kPictures[i].data, kPictures[i - 1].data + kPictures[i - 1].size) << kPictures[i].name;
}

TEST (Pictures, DecodeToTheirSizesWithTransparentCorners)
{
    for (const auto& p : kPictures)
    {
        const auto image = juce::ImageCache::getFromMemory (p.data, (int) p.size);

        ASSERT_TRUE (image.isValid()) << p.name;
        EXPECT_EQ (image.getWidth(), p.width) << p.name;
        EXPECT_EQ (image.getHeight(), p.height) << p.name;
        EXPECT_TRUE (image.hasAlphaChannel()) << p.name;

        for (const auto& [x, y] : { std::pair { 0, 0 }, { p.width - 1, 0 }, { 0, p.height - 1 }, { p.width - 1, p.height - 1 } })
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << p.name << " corner " << x << "," << y;
    }
}

TEST (Pictures, ShowTheirFeaturesWhereTheDrawingCodeExpectsThem)
{
    const auto body = juce::ImageCache::getFromMemory (orvalen_assets::kBodyPng, (int) sizeof (orvalen_assets::kBodyPng));
    const auto knob = juce::ImageCache::getFromMemory (orvalen_assets::kKnobPng, (int) sizeof (orvalen_assets::kKnobPng));
    const auto thumb = juce::ImageCache::getFromMemory (orvalen_assets::kThumbPng, (int) sizeof (orvalen_assets::kThumbPng));

    // The body: opaque device, a mint-green glass lighter in its centre than at its rim.
    EXPECT_EQ (body.getPixelAt (525, 640).getAlpha(), 255);
    const auto glassCentre = body.getPixelAt (535, 320);
    EXPECT_GT (glassCentre.getGreen(), glassCentre.getRed() + 10);
    EXPECT_GT (glassCentre.getBrightness(), body.getPixelAt (150, 165).getBrightness());
    EXPECT_LT (body.getPixelAt (525, 640).getBrightness(), 0.3f) << "a dark control panel";

    // The knob's pointer dot: the bluest bright pixel lies straight above the centre, about 74 px out.
    juce::Point<int> bluest;
    auto best = -1.0f;

    // Scores each pixel by blue minus red; the strict comparison keeps the first (topmost, then
    // leftmost) pixel on ties.
    for (int y = 0; y < knob.getHeight(); ++y)
        for (int x = 0; x < knob.getWidth(); ++x)
            if (const auto c = knob.getPixelAt (x, y); (float) c.getBlue() - (float) c.getRed() > best)
                best = (float) c.getBlue() - (float) c.getRed(), bluest = { x, y };

    EXPECT_NEAR (bluest.x, 140, 4);
    // The knob is 280 px square, so its centre is 140. Image y grows downward, which makes 140 - y
    // the distance above the centre.
    EXPECT_NEAR (140 - bluest.y, 74, 5);

    // The thumb's light runs down its vertical centre line.
    const auto line = thumb.getPixelAt (thumb.getWidth() / 2, thumb.getHeight() / 2);
    EXPECT_GT (line.getBlue(), 180);
    EXPECT_LT (line.getRed(), line.getBlue() - 60);
}
