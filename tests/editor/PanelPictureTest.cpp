#include "editor/PanelPicture.h"

#include "LayraAssets.h"

#include <gtest/gtest.h>

namespace
{
    // Something under the picture that shows any misplacement: a gradient across the panel.
    void gradientBackdrop (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 1000.0f, 600.0f, false));
        g.fillRect (0, 0, 1000, 600);
    }

    PanelPicture unitPicture()
    {
        using namespace LayraAssets;
        PanelPicture picture (1000, 600, background_mplus_png, background_mplus_pngSize, background_mplus_2x_png, background_mplus_2x_pngSize);
        picture.setBackdrop (gradientBackdrop);
        return picture;
    }

    juce::Image artwork (int scale)
    {
        using namespace LayraAssets;
        return scale == 1 ? juce::ImageFileFormat::loadFrom (background_mplus_png, (size_t) background_mplus_pngSize)
                          : juce::ImageFileFormat::loadFrom (background_mplus_2x_png, (size_t) background_mplus_2x_pngSize);
    }
}

// Drawn whole or in part, at either scale, the flattened picture gives the pixels of the
// artwork drawn over its backdrop, across the seams of its bands.
TEST (PanelPictureTest, DrawsTheArtworkOverItsBackdropAtEachScaleAndClip)
{
    struct Case { int scale; juce::Rectangle<int> clip; };
    const Case cases[] = {
        { 1, { 0, 0, 1000, 600 } },
        { 1, { 300, 80, 50, 90 } },      // across band seams
        { 1, { 975, 455, 25, 20 } },     // the unit's corner and the last band
        { 2, { 0, 0, 1000, 600 } },
        { 2, { 301, 93, 7, 64 } },
    };

    for (auto& c : cases)
    {
        const int s = c.scale;
        juce::Image expected (juce::Image::ARGB, 1000 * s, 600 * s, true);
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale ((float) s));
            gradientBackdrop (g);
        }
        {
            juce::Graphics g (expected);
            g.drawImageAt (artwork (s), 0, 0);
        }

        auto picture = unitPicture();
        juce::Image drawn (juce::Image::ARGB, 1000 * s, 600 * s, true);
        {
            juce::Graphics g (drawn);
            g.addTransform (juce::AffineTransform::scale ((float) s));
            gradientBackdrop (g);
            g.reduceClipRegion (c.clip);
            picture.draw (g, 0.0f, 0.0f);
        }

        int differing = 0;
        for (int y = c.clip.getY() * s; y < c.clip.getBottom() * s; ++y)
            for (int x = c.clip.getX() * s; x < c.clip.getRight() * s; ++x)
                differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << "scale " << s << ", clip " << c.clip.toString();
        EXPECT_TRUE (picture.isDecoded (s == 2));
        EXPECT_FALSE (picture.isDecoded (s != 2));
    }
}

// What stays in memory is a small part of the decoded artwork at either scale.
TEST (PanelPictureTest, KeepsFarLessThanTheDecodedArtwork)
{
    for (int s : { 1, 2 })
    {
        auto picture = unitPicture();
        juce::Image drawn (juce::Image::RGB, 1000 * s, 600 * s, false);
        juce::Graphics g (drawn);
        g.addTransform (juce::AffineTransform::scale ((float) s));
        picture.draw (g, 0.0f, 0.0f);

        EXPECT_GT (picture.getKeptBytes (s == 2), (size_t) 0);
        EXPECT_LT (picture.getKeptBytes (s == 2), (size_t) 1000 * 600 * s * s * 4 / 8) << "scale " << s;
    }
}
