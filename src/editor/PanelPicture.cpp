#include "PanelPicture.h"

PanelPicture::PanelPicture (int w, int h, const char* d1, int s1, const char* d2, int s2)
    : width (w), height (h), data1x (d1), data2x (d2), size1x (s1), size2x (s2)
{
}

const juce::Image& PanelPicture::forScale (float physicalPixelsPerPixel)
{
    const bool twice = physicalPixelsPerPixel > 1.0f && data2x != nullptr;
    auto& image = twice ? image2x : image1x;

    if (! image.isValid())
    {
        const auto* data = twice ? data2x : data1x;
        const auto size = twice ? size2x : size1x;

        if (data != nullptr)
            image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    return image;
}

void PanelPicture::draw (juce::Graphics& g, float x, float y)
{
    const auto& image = forScale (g.getInternalContext().getPhysicalPixelScaleFactor());

    if (image.isValid())
        g.drawImage (image, getArea (x, y), juce::RectanglePlacement::stretchToFit);
}
