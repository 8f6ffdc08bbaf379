#pragma once

// Pictures of several megabytes (the unit at print size, its decoded artwork), made so
// that the system maps their memory in large pages where it can: a picture drawn once
// then costs a few page faults instead of thousands, most of a sheet's time on a
// machine where faults are dear. Elsewhere a plain picture.

#include <juce_graphics/juce_graphics.h>

namespace PictureMemory
{
    juce::Image makeLarge (juce::Image::PixelFormat format, int width, int height, bool clearImage);
}
