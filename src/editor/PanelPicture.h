#pragma once

// A picture of the editor panel, kept as its compressed data at the sizes it ships in and
// decoded only when first drawn at a scale: on a screen scaled by two the 2x picture, so
// the unit stays sharp; the views that are not shown cost no memory.

#include <juce_graphics/juce_graphics.h>

class PanelPicture
{
public:
    PanelPicture() = default;
    PanelPicture (int width, int height, const char* data1x, int size1x, const char* data2x = nullptr, int size2x = 0);

    // The size it covers on the panel, in the panel's own (1x) pixels.
    juce::Rectangle<float> getArea (float x, float y) const { return { x, y, (float) width, (float) height }; }
    int getWidth() const noexcept  { return width; }
    int getHeight() const noexcept { return height; }
    bool isAvailable() const noexcept { return data1x != nullptr || data2x != nullptr; }

    // The picture for a context whose physical pixels are this many per panel pixel.
    const juce::Image& forScale (float physicalPixelsPerPixel);

    // Draws it with its top-left corner at (x, y), at the context's scale.
    void draw (juce::Graphics& g, float x, float y);

    // Whether the picture for that scale has been decoded (for the tests).
    bool isDecoded (bool twice) const { return (twice ? image2x : image1x).isValid(); }

private:
    int width = 0, height = 0;
    const char* data1x = nullptr;
    const char* data2x = nullptr;
    int size1x = 0, size2x = 0;
    juce::Image image1x, image2x;
};
