#pragma once

// A picture of the editor panel, kept as its compressed data at the sizes it ships in and
// decoded only when first drawn at a scale: on a screen scaled by two the 2x picture, so
// the unit stays sharp; the views that are not shown cost no memory.
//
// A picture given what lies under it on the panel (its backdrop) is kept flattened: the
// backdrop painted once under it, cut to the part the picture covers, in bands of rows
// that are stored compressed and unpacked when a redraw reaches them (the last two stay
// unpacked). It draws the same pixels as the picture drawn over its backdrop, in a
// fraction of the decoded picture's memory: the panel's picture is mostly even surfaces.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

class PanelPicture
{
public:
    // Paints, in panel pixels, what the panel shows under the picture.
    using Backdrop = std::function<void (juce::Graphics&)>;

    PanelPicture() = default;
    PanelPicture (int width, int height, const char* data1x, int size1x, const char* data2x = nullptr, int size2x = 0);

    void setBackdrop (Backdrop backdropToUse);

    // For a panel drawn once (a sheet): the picture is drawn whole over its backdrop, which
    // gives the same pixels without the work of flattening and packing it.
    void setKeptFlattened (bool shouldBeKept) noexcept { keptFlattened = shouldBeKept; }

    // A PNG as the toolkit reads it (the same pixels; an 8-bit RGBA one read more quickly).
    static juce::Image decodePng (const void* data, size_t size);

    // Decodes the picture drawn at a scale; on any thread, as it changes nothing here.
    juce::Image decodeFor (float physicalPixelsPerPixel) const;

    // Takes a picture decodeFor gave as if it had been decoded when first drawn at that scale.
    void adoptDecoded (float physicalPixelsPerPixel, const juce::Image& full);

    // The size it covers on the panel, in the panel's own (1x) pixels.
    juce::Rectangle<float> getArea (float x, float y) const { return { x, y, (float) width, (float) height }; }
    int getWidth() const noexcept  { return width; }
    int getHeight() const noexcept { return height; }
    bool isAvailable() const noexcept { return data1x != nullptr || data2x != nullptr; }

    // Draws it with its top-left corner at (x, y), at the context's scale.
    void draw (juce::Graphics& g, float x, float y);

    // Whether the picture for that scale has been decoded, and the bytes it keeps for it
    // (for the tests).
    bool isDecoded (bool twice) const;
    size_t getKeptBytes (bool twice) const;

    // Rows per band, in panel pixels.
    static constexpr int bandRows = 32;

private:
    struct Decoded
    {
        int scale = 1;
        juce::Image image;                     // a picture without a backdrop, whole
        juce::Rectangle<int> area;             // the flattened part, in the picture's physical pixels
        std::vector<juce::MemoryBlock> bands;  // its rows, band by band, compressed
    };

    struct UnpackedBand
    {
        const Decoded* from = nullptr;
        size_t index = 0;
        juce::Image image;
    };

    bool isTwice (float physicalPixelsPerPixel) const noexcept;
    void keep (const juce::Image& full, Decoded& into) const;
    Decoded& forScale (float physicalPixelsPerPixel);
    Decoded& at (bool twice) { return twice ? decoded2x : decoded1x; }
    const Decoded& at (bool twice) const { return twice ? decoded2x : decoded1x; }
    void flatten (const juce::Image& full, Decoded& into) const;
    const juce::Image& unpack (const Decoded& decoded, size_t index);
    juce::Rectangle<int> bandArea (const Decoded& decoded, size_t index) const;

    int width = 0, height = 0;
    const char* data1x = nullptr;
    const char* data2x = nullptr;
    int size1x = 0, size2x = 0;
    Backdrop backdrop;
    bool keptFlattened = true;
    Decoded decoded1x, decoded2x;
    UnpackedBand unpacked[2];
    int lastUnpacked = 0;
};
