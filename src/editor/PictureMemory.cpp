/*
 * Allocates an image and, on Linux, advises the kernel to back its pixels with large pages before
 * anything writes to them.
 */
#include "PictureMemory.h"

#if JUCE_LINUX
 #include <sys/mman.h>
 #include <unistd.h>
#endif

namespace PictureMemory
{
    juce::Image makeLarge (juce::Image::PixelFormat format, int width, int height, bool clearImage)
    {
        // Made without clearing, so that no page is touched before the advice is given.
        juce::Image image (format, width, height, false);

       #if JUCE_LINUX && defined (MADV_HUGEPAGE)
        if (image.isValid())
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
            const auto start = reinterpret_cast<juce::pointer_sized_uint> (pixels.data);
            const auto page = (juce::pointer_sized_uint) ::sysconf (_SC_PAGESIZE);
            // The advice must start on a page boundary, so the start is rounded up: with 4096-byte
            // pages, 4100 becomes 8192. A picture too small to reach past that boundary gets no
            // advice.
            const auto first = (start + page - 1) / page * page;
            const auto end = start + (juce::pointer_sized_uint) pixels.size;

            if (page > 0 && end > first)
                ::madvise (reinterpret_cast<void*> (first), (size_t) (end - first), MADV_HUGEPAGE); // advice only
        }
       #endif

        if (clearImage && image.isValid())
            image.clear (image.getBounds());

        return image;
    }
}
