#include "SheetPicture.h"

#include "UnitPicture.h"
#include "PanelLookAndFeel.h"

#include <array>
#include <cstdlib>
#include <future>

namespace
{
    juce::uint32 crc32 (const void* data, size_t size)
    {
        static const auto table = []
        {
            std::array<juce::uint32, 256> t {};

            for (juce::uint32 n = 0; n < 256; ++n)
            {
                auto c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
                t[n] = c;
            }

            return t;
        }();

        juce::uint32 c = 0xffffffffu;
        const auto* bytes = static_cast<const juce::uint8*> (data);

        for (size_t i = 0; i < size; ++i)
            c = table[(c ^ bytes[i]) & 0xff] ^ (c >> 8);

        return c ^ 0xffffffffu;
    }
}

namespace SheetPicture
{
    juce::Rectangle<int> unitArea (bool extender)
    {
        return UnitPicture::unitArea (extender);
    }

    juce::Image draw (const Map& map, bool extender, int page, float scale)
    {
        // The map alone, in that view on that page.
        MapSet maps;
        maps.put (map);
        ViewState view;
        view.mode = map.mode;
        view.extender = extender;
        view.jogPage = extender ? 0 : page;
        EditingSession session (maps, view);

        // The unit's artwork is decoded while the picture is made.
        const auto background = UnitPicture::backgroundPicture (extender);
        auto decoding = std::async (std::launch::async, [&background, scale] { return background.decodeFor (scale); });

        UnitPicture picture;
        picture.setSize (extender ? 786 : 1000, 576);
        picture.show (session);
        picture.drawPicturesWhole (scale, decoding.get());
        return picture.drawUnit (scale);
    }

    void lookForNoSystemFonts (const juce::File& folder)
    {
       #if JUCE_LINUX || JUCE_BSD
        if (! PanelLookAndFeel::hasPanelTypeface())
            return;

        // The toolkit's list of the system's fonts is made once, from this variable's folders.
        ::setenv ("JUCE_FONT_PATH", folder.getFullPathName().toRawUTF8(), 1);
       #else
        juce::ignoreUnused (folder);
       #endif
    }

    juce::MemoryBlock toPng (const juce::Image& image)
    {
        // The panel is opaque: 8-bit RGB rows, each with the "sub" filter, deflated at the
        // fastest level. A picture at print size packs several times quicker than with the
        // toolkit's writer, at a size within a few per cent of it.
        const int w = image.getWidth(), h = image.getHeight();
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        juce::MemoryOutputStream deflated;
        {
            juce::GZIPCompressorOutputStream zip (deflated, 1);
            juce::HeapBlock<juce::uint8> row ((size_t) w * 3 + 1);

            for (int y = 0; y < h; ++y)
            {
                row[0] = 1; // sub: each byte less the byte of the pixel to its left
                juce::uint8 left[3] = { 0, 0, 0 };

                for (int x = 0; x < w; ++x)
                {
                    const auto c = pixels.getPixelColour (x, y);
                    const juce::uint8 rgb[3] = { c.getRed(), c.getGreen(), c.getBlue() };

                    for (int k = 0; k < 3; ++k)
                    {
                        row[1 + (size_t) x * 3 + (size_t) k] = (juce::uint8) (rgb[k] - left[k]);
                        left[k] = rgb[k];
                    }
                }

                zip.write (row.getData(), (size_t) w * 3 + 1);
            }

            zip.flush();
        }

        juce::MemoryOutputStream png;
        const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        png.write (signature, sizeof (signature));

        const auto chunk = [&png] (const char* type, const void* data, size_t size)
        {
            juce::MemoryBlock body (type, 4);
            body.append (data, size);
            png.writeIntBigEndian ((int) size);
            png.write (body.getData(), body.getSize());
            png.writeIntBigEndian ((int) crc32 (body.getData(), body.getSize()));
        };

        juce::MemoryOutputStream header;
        header.writeIntBigEndian (w);
        header.writeIntBigEndian (h);
        const juce::uint8 format[] = { 8, 2, 0, 0, 0 }; // 8 bits, RGB, deflate, adaptive filters, no interlace
        header.write (format, sizeof (format));

        chunk ("IHDR", header.getData(), header.getDataSize());
        chunk ("IDAT", deflated.getData(), deflated.getDataSize());
        chunk ("IEND", nullptr, 0);
        return png.getMemoryBlock();
    }
}
