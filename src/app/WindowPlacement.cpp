/*
 * Picks a scale and then a position for a window, purely from the numbers passed in. The scale is
 * settled first because the outer size that is centred and clamped depends on it.
 */
#include "WindowPlacement.h"

#include <cmath>

WindowPlacement WindowPlacement::choose (juce::Point<int> windowSize, juce::BorderSize<int> frame,
                                         juce::Rectangle<int> workArea, double screenScale)
{
    const auto outerSize = [&] (double scale)
    {
        // Only the content is scaled, as the frame is already in physical pixels.
        return juce::Point<int> ((int) std::ceil (windowSize.x * scale) + frame.getLeftAndRight(),
                                 (int) std::ceil (windowSize.y * scale) + frame.getTopAndBottom());
    };

    const auto fits = [&] (double scale)
    {
        const auto size = outerSize (scale);
        return size.x <= workArea.getWidth() && size.y <= workArea.getHeight();
    };

    WindowPlacement placement;
    placement.scale = screenScale > 0.0 ? screenScale : 1.0;

    if (! fits (placement.scale))
    {
        // Whole scales below the screen's, down to 1.
        double whole = std::floor (placement.scale);

        // A whole screen scale has just failed, so the search starts one lower: 3.0 starts at 2,
        // and 2.5 also at 2.
        if (whole >= placement.scale)
            whole -= 1.0;

        while (whole > 1.0 && ! fits (whole))
            whole -= 1.0;

        placement.scale = juce::jmax (1.0, whole);
    }

    // Centred in the work area, and never above or left of it: the title bar and the
    // command buttons stay reachable.
    const auto size = outerSize (placement.scale);
    juce::Rectangle<int> outer (size.x, size.y);
    outer.setCentre (workArea.getCentre());
    // The outer jmax has the last word: a window larger than the work area starts at its top left
    // corner and runs over on the right and bottom.
    outer.setPosition (juce::jmax (workArea.getX(), juce::jmin (outer.getX(), workArea.getRight() - size.x)),
                       juce::jmax (workArea.getY(), juce::jmin (outer.getY(), workArea.getBottom() - size.y)));
    placement.topLeft = outer.getPosition();
    return placement;
}
