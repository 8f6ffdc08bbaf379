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

        // Kept flattened (the editor) and drawn whole over the backdrop (a sheet).
        for (const bool flattened : { true, false })
        {
            auto picture = unitPicture();
            picture.setKeptFlattened (flattened);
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

            EXPECT_EQ (differing, 0) << "scale " << s << ", clip " << c.clip.toString() << (flattened ? ", flattened" : ", whole");
            EXPECT_TRUE (picture.isDecoded (s == 2));
            EXPECT_FALSE (picture.isDecoded (s != 2));
        }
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

// The program's own reading of its pictures gives the toolkit's pixels, for every picture
// it ships; another kind of PNG is left to the toolkit's reader, and damaged data gives no
// picture (the toolkit's reader does not survive that with the system's libpng).
TEST (PanelPictureTest, ReadsEveryPictureAsTheToolkitDoes)
{
    const auto samePixels = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.isValid() != b.isValid() || a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    return false;

        return true;
    };

    int pictures = 0;
    for (int i = 0; i < LayraAssets::namedResourceListSize; ++i)
    {
        const juce::String file (LayraAssets::originalFilenames[i]);
        if (! file.endsWithIgnoreCase (".png"))
            continue;

        int size = 0;
        const auto* data = LayraAssets::getNamedResource (LayraAssets::namedResourceList[i], size);
        const auto ours = PanelPicture::decodePng (data, (size_t) size);
        EXPECT_TRUE (ours.isValid()) << file;
        EXPECT_TRUE (samePixels (ours, juce::ImageFileFormat::loadFrom (data, (size_t) size))) << file;
        ++pictures;
    }
    EXPECT_GE (pictures, 5);

    // An opaque picture (written as RGB: the toolkit's path) and one with half-transparent
    // pixels (RGBA: the quick path, premultiplied as the toolkit does).
    juce::Image rgb (juce::Image::RGB, 37, 11, true), withAlpha (juce::Image::ARGB, 5, 3, true);
    for (int x = 0; x < 37; ++x)
        rgb.setPixelAt (x, x % 11, juce::Colour ((juce::uint8) (x * 7), 200, (juce::uint8) (255 - x), (juce::uint8) 255));
    withAlpha.setPixelAt (2, 1, juce::Colour (0x80c04010));
    withAlpha.setPixelAt (4, 2, juce::Colour (0x07fffffe));

    for (auto* picture : { &rgb, &withAlpha })
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (*picture, png);
        const auto ours = PanelPicture::decodePng (png.getData(), png.getDataSize());
        EXPECT_TRUE (samePixels (ours, juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize())));
    }

    // Cut short, a byte changed, or not a picture at all.
    int size = 0;
    const auto* data = LayraAssets::getNamedResource ("background_mplus_png", size);
    for (const int cut : { 0, 8, 40, size / 2, size - 20 })
        EXPECT_FALSE (PanelPicture::decodePng (data, (size_t) cut).isValid()) << "cut at " << cut;

    juce::MemoryBlock changed (data, (size_t) size);
    changed[(size_t) size / 3] ^= 0x5a;
    EXPECT_FALSE (PanelPicture::decodePng (changed.getData(), changed.getSize()).isValid());
    EXPECT_FALSE (PanelPicture::decodePng ("GIF89a", 6).isValid());
}
