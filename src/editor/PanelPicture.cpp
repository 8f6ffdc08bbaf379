/*
 * Decodes the panel's PNG pictures, keeps them in memory and paints them at the scale of the
 * drawing surface. The first draw at a scale goes through forScale, which decodes the 1x or 2x
 * data and hands it to keep; a picture decoded beforehand can be put in the same place with
 * adoptDecoded. Without a backdrop the decoded image itself is kept. With one, flatten may draw
 * the picture over it and store the result as compressed bands, which draw unpacks as the clip
 * area needs them. Two unpacked bands are remembered between draws, shared by both sizes.
 */
#include "PanelPicture.h"
#include "PictureMemory.h"

#include <png.h>

#include <cstring>

namespace
{
    // Our own pictures are 8-bit RGBA PNGs: those are read row by row straight into the
    // picture, as the toolkit's reader converts them (the same pixels), without its copy of
    // the whole picture first. Anything else goes to the toolkit's reader.
    struct PngSource
    {
        const juce::uint8* next;
        size_t left;
    };

    // libpng calls this for its input. png_error does not return, so a request beyond the end
    // never reaches the copy, and left cannot wrap below zero.
    void JUCE_CDECL readPng (png_structp png, png_bytep out, png_size_t length)
    {
        auto* source = static_cast<PngSource*> (png_get_io_ptr (png));

        if (length > source->left)
            png_error (png, "truncated");

        std::memcpy (out, source->next, length);
        source->next += length;
        source->left -= length;
    }

    // libpng requires that its error handler never returns; this one jumps to the setjmp of
    // whichever read function is running.
    void JUCE_CDECL pngFailed (png_structp png, png_const_charp) { png_longjmp (png, 1); }
    void JUCE_CDECL pngWarned (png_structp, png_const_charp) {}

    enum class Header { rgba, other, damaged };

    // Nothing here has a destructor: a failure jumps back into the setjmp.
    Header readPngHeader (png_structp png, png_infop info, png_uint_32& width, png_uint_32& height) noexcept
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return Header::damaged;

        png_read_info (png, info);
        int depth = 0, colourType = 0, interlace = 0;
        png_get_IHDR (png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);

        // Interlaced pictures are ruled out because their rows arrive over several passes, while
        // readPngRows takes each row once. The size limit keeps a picture to at most 16384 * 16384
        // * 4 bytes, which is 1 GiB; a larger one goes to the toolkit's reader.
        return depth == 8 && colourType == PNG_COLOR_TYPE_RGB_ALPHA && interlace == PNG_INTERLACE_NONE
                && png_get_valid (png, info, PNG_INFO_tRNS) == 0 && width > 0 && height > 0
                && width <= 16384 && height <= 16384
            ? Header::rgba : Header::other;
    }

    // Sets its own jump point, since the one in readPngHeader died when that function returned.
    // The row buffer and the pixel access belong to the caller, so a jump skips no destructor.
    bool readPngRows (png_structp png, png_bytep row, const juce::Image::BitmapData* pixels) noexcept
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        for (int y = 0; y < pixels->height; ++y)
        {
            png_read_row (png, row, nullptr);
            const auto* src = row;
            auto* dest = pixels->getLinePointer (y);

            for (int x = 0; x < pixels->width; ++x, src += 4, dest += pixels->pixelStride)
            {
                // The file has red, green, blue, alpha; setARGB wants alpha first. The toolkit's
                // ARGB images hold premultiplied colours: red 200 at alpha 128 is stored as 100.
                auto* p = reinterpret_cast<juce::PixelARGB*> (dest);
                p->setARGB (src[3], src[0], src[1], src[2]);
                p->premultiply();
            }
        }

        // Reads on to the end of the file, so one cut off after its last row also counts as
        // damaged.
        png_read_end (png, nullptr);
        return true;
    }

    juce::Image decodeRgbaPng (const void* data, size_t size)
    {
        auto png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
        auto info = png != nullptr ? png_create_info_struct (png) : nullptr;
        auto header = Header::damaged;
        juce::Image image;

        if (info != nullptr)
        {
            PngSource source { static_cast<const juce::uint8*> (data), size };
            png_set_read_fn (png, &source, readPng);
            png_uint_32 width = 0, height = 0;
            header = readPngHeader (png, info, width, height);

            if (header == Header::rgba)
            {
                auto decoded = PictureMemory::makeLarge (juce::Image::ARGB, (int) width, (int) height, false);

                // The rows are written as PixelARGB, so an image of another format, or none at
                // all, is not filled and the result stays a null image.
                if (decoded.getFormat() == juce::Image::ARGB)
                {
                    juce::HeapBlock<png_byte> row ((size_t) width * 4);
                    bool complete = false;
                    {
                        const juce::Image::BitmapData pixels (decoded, juce::Image::BitmapData::writeOnly);
                        complete = readPngRows (png, row.get(), &pixels);
                    }

                    if (complete)
                    {
                        // The toolkit's own PNG reader sets this property too, so the picture
                        // looks the same to code that asks for it.
                        decoded.getProperties()->set ("originalImageHadAlpha", true);
                        image = decoded;
                    }
                }
            }
        }

        // Reached on success and failure alike, because the jumps end inside the two read
        // functions. The structures may be missing, hence the null checks.
        png_destroy_read_struct (png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr, nullptr);

        // Another kind of PNG goes to the toolkit's reader; a damaged one to none (the
        // toolkit's reader does not survive every damage with the system's libpng).
        return header == Header::other ? juce::ImageFileFormat::loadFrom (data, size) : image;
    }
}

juce::Image PanelPicture::decodePng (const void* data, size_t size)
{
    return data != nullptr && size > 0 ? decodeRgbaPng (data, size) : juce::Image();
}

PanelPicture::PanelPicture (int w, int h, const char* d1, int s1, const char* d2, int s2)
    : width (w), height (h), data1x (d1), data2x (d2), size1x (s1), size2x (s2)
{
}

// The kept bands have the old backdrop drawn into them, so both sizes are dropped and decoded
// again when next needed. The unpacked bands must go too: they are recognised by address and
// index, which stay the same, and an old one would be taken for a new one.
void PanelPicture::setBackdrop (Backdrop backdropToUse)
{
    backdrop = std::move (backdropToUse);
    decoded1x = {};
    decoded2x = {};
    for (auto& band : unpacked)
        band = {};
}

bool PanelPicture::isDecoded (bool twice) const
{
    const auto& decoded = at (twice);
    return decoded.image.isValid() || ! decoded.bands.empty();
}

size_t PanelPicture::getKeptBytes (bool twice) const
{
    const auto& decoded = at (twice);
    size_t bytes = 0;

    if (decoded.image.isValid())
    {
        const juce::Image::BitmapData pixels (decoded.image, juce::Image::BitmapData::readOnly);
        bytes += (size_t) pixels.lineStride * (size_t) pixels.height;
    }

    for (auto& band : decoded.bands)
        bytes += band.getSize();

    // Unpacked bands are counted at 3 bytes a pixel, and only for the size asked about: 600 by 40
    // pixels add 72000.
    for (auto& band : unpacked)
        if (band.from == &decoded && band.image.isValid())
            bytes += (size_t) band.image.getWidth() * (size_t) band.image.getHeight() * 3;

    return bytes;
}

bool PanelPicture::isTwice (float physicalPixelsPerPixel) const noexcept
{
    // A picture shipped at one size only is drawn from it at every scale.
    return (physicalPixelsPerPixel > 1.0f && data2x != nullptr) || data1x == nullptr;
}

// Keeps nothing itself; the result can be given to adoptDecoded with the same scale factor, so
// that it lands at the same size.
juce::Image PanelPicture::decodeFor (float physicalPixelsPerPixel) const
{
    const bool twice = isTwice (physicalPixelsPerPixel);
    const auto* data = twice ? data2x : data1x;
    const auto size = twice ? size2x : size1x;
    return data != nullptr ? decodePng (data, (size_t) size) : juce::Image();
}

void PanelPicture::adoptDecoded (float physicalPixelsPerPixel, const juce::Image& full)
{
    auto& decoded = at (isTwice (physicalPixelsPerPixel));

    // What is already kept wins; a picture that comes late is ignored.
    if (! decoded.image.isValid() && decoded.bands.empty())
        keep (full, decoded);
}

void PanelPicture::keep (const juce::Image& full, Decoded& decoded) const
{
    // Set before flatten, which reads it. A picture 1600 wide for a width of 800 gives 2; a
    // division that comes to 0 is raised to 1.
    decoded.scale = full.isValid() && width > 0 ? juce::jmax (1, full.getWidth() / width) : 1;

    if (full.isValid() && backdrop != nullptr && keptFlattened)
        flatten (full, decoded);
    else
        decoded.image = full;
}

PanelPicture::Decoded& PanelPicture::forScale (float physicalPixelsPerPixel)
{
    auto& decoded = at (isTwice (physicalPixelsPerPixel));

    if (! decoded.image.isValid() && decoded.bands.empty())
        keep (decodeFor (physicalPixelsPerPixel), decoded);

    return decoded;
}

void PanelPicture::flatten (const juce::Image& full, Decoded& into) const
{
    // The part of the picture that is not fully transparent, widened to whole panel pixels
    // so that it lands on whole physical pixels at any scale.
    const int scale = into.scale;
    // Starts inside out, so that the first visible pixel sets all four edges. If nothing shows,
    // right stays 0 and the test after the scan leaves without making bands.
    int left = full.getWidth(), top = full.getHeight(), right = 0, bottom = 0;
    {
        const juce::Image::BitmapData pixels (full, juce::Image::BitmapData::readOnly);
        const bool argb = full.getFormat() == juce::Image::ARGB;
        const auto alphaAt = [&] (int x, int y) -> juce::uint8
        {
            return argb ? reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha()
                        : pixels.getPixelColour (x, y).getAlpha();
        };

        // Each row from both ends: the first and the last pixel that shows.
        for (int y = 0; y < full.getHeight(); ++y)
        {
            int x = 0;

            while (x < full.getWidth() && alphaAt (x, y) == 0)
                ++x;

            // Skipping empty rows also guarantees that the scan from the right stops, at the
            // latest at x.
            if (x == full.getWidth())
                continue;

            int end = full.getWidth();

            while (alphaAt (end - 1, y) == 0)
                --end;

            left = juce::jmin (left, x);
            right = juce::jmax (right, end);
            top = juce::jmin (top, y);
            bottom = y + 1;
        }
    }

    if (right <= left || bottom <= top)
        return;

    // At scale 2, left 5 becomes 4 and right 11 becomes 12; the outer remainder keeps a right of
    // 12 at 12. An edge rounded past the picture shows only the backdrop there.
    left -= left % scale;
    top -= top % scale;
    right += (scale - right % scale) % scale;
    bottom += (scale - bottom % scale) % scale;
    into.area = { left, top, right - left, bottom - top };

    // Band by band: only one band's pixels exist unpacked at a time.
    const int rowsPerBand = bandRows * scale;

    for (int bandTop = top; bandTop < bottom; bandTop += rowsPerBand)
    {
        const int rows = juce::jmin (rowsPerBand, bottom - bandTop);
        // The pixels are not cleared, so the backdrop has to paint the whole band.
        juce::Image band (juce::Image::RGB, into.area.getWidth(), rows, false);
        {
            juce::Graphics g (band);
            // The backdrop draws in panel units: with scale 2, left 4 and bandTop 32, the point
            // (10, 20) lands on pixel (16, 8).
            g.addTransform (juce::AffineTransform::scale ((float) scale).translated ((float) -left, (float) -bandTop));
            backdrop (g);
        }
        {
            // A new context without that transform, as the picture is already in physical pixels.
            juce::Graphics g (band);
            g.drawImageAt (full, -left, -bandTop);
        }

        juce::MemoryOutputStream packed;
        {
            // Level 1 favours speed over size. The stream writes its last bytes when it is
            // destroyed, so this block must close before packed is stored.
            juce::GZIPCompressorOutputStream zip (packed, 1);
            const juce::Image::BitmapData pixels (band, juce::Image::BitmapData::readOnly);

            // Written row by row without the padding between lines; unpack reads back the same
            // number of bytes per row.
            for (int y = 0; y < rows; ++y)
                zip.write (pixels.getLinePointer (y), (size_t) (pixels.width * pixels.pixelStride));
        }
        into.bands.push_back (packed.getMemoryBlock());
    }
}

// Repeats the cutting done in flatten, so both must use the same band height. The last band gets
// only the rows that remain.
juce::Rectangle<int> PanelPicture::bandArea (const Decoded& decoded, size_t index) const
{
    const int rowsPerBand = bandRows * decoded.scale;
    const int bandTop = decoded.area.getY() + (int) index * rowsPerBand;
    return { decoded.area.getX(), bandTop, decoded.area.getWidth(), juce::jmin (rowsPerBand, decoded.area.getBottom() - bandTop) };
}

const juce::Image& PanelPicture::unpack (const Decoded& decoded, size_t index)
{
    for (auto& band : unpacked)
        if (band.from == &decoded && band.index == index && band.image.isValid())
            return band.image;

    // The two places are refilled in turn. A returned reference therefore holds through the next
    // band unpacked, but not the one after it.
    lastUnpacked = 1 - lastUnpacked;
    auto& slot = unpacked[lastUnpacked];
    const auto area = bandArea (decoded, index);

    slot = { &decoded, index, juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false) };

    // Reads the stored block in place, without a copy.
    juce::MemoryInputStream packed (decoded.bands[index], false);
    juce::GZIPDecompressorInputStream zip (packed);
    const juce::Image::BitmapData pixels (slot.image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto lineBytes = pixels.width * pixels.pixelStride;

        // A row that cannot be read in full turns black instead of showing uncleared memory.
        if (zip.read (pixels.getLinePointer (y), lineBytes) != lineBytes)
            std::fill (pixels.getLinePointer (y), pixels.getLinePointer (y) + lineBytes, (juce::uint8) 0);
    }

    return slot.image;
}

void PanelPicture::draw (juce::Graphics& g, float x, float y)
{
    const auto& decoded = forScale (g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto s = (float) decoded.scale;

    if (decoded.image.isValid())
    {
        // Dividing by the scale brings pixels back to panel units: 1600 pixels at scale 2 cover
        // 800.
        g.drawImage (decoded.image, { x, y, (float) decoded.image.getWidth() / s, (float) decoded.image.getHeight() / s },
                     juce::RectanglePlacement::stretchToFit);
        return;
    }

    const auto clip = g.getClipBounds().toFloat();

    for (size_t i = 0; i < decoded.bands.size(); ++i)
    {
        const auto area = bandArea (decoded, i).toFloat();
        const juce::Rectangle<float> onPanel (x + area.getX() / s, y + area.getY() / s, area.getWidth() / s, area.getHeight() / s);

        // Testing against the clip first means that a small redraw unpacks only the bands it
        // touches.
        if (onPanel.intersects (clip))
            g.drawImage (unpack (decoded, i), onPanel, juce::RectanglePlacement::stretchToFit);
    }
}
