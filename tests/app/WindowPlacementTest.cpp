// The main window is placed inside the screen's work area, at the screen's scale when it
// fits there and otherwise at the largest whole scale that fits.

#include <gtest/gtest.h>

#include "app/WindowPlacement.h"

TEST (WindowPlacement, InsideTheWorkAreaAtTheLargestWholeScaleThatFits)
{
    struct Row
    {
        const char* what;
        juce::Rectangle<int> workArea;
        double screenScale;
        double scale;
        juce::Point<int> topLeft;
    };

    const juce::Point<int> window (1000, 576);
    const juce::BorderSize<int> frame (30, 2, 2, 2);   // outer size at scale s: 1000 s + 4, 576 s + 32

    const Row rows[] = {
        { "scale 1, room to spare: centred", { 0, 0, 1920, 1080 }, 1.0, 1.0, { 458, 236 } },
        { "scale 2 on a large screen", { 0, 0, 2560, 1600 }, 2.0, 2.0, { 278, 208 } },
        { "scale 2 on 1600x1000: back to 1, centred", { 0, 0, 1600, 1000 }, 2.0, 1.0, { 298, 196 } },
        { "a panel at the top takes 40 pixels", { 0, 40, 1600, 960 }, 2.0, 1.0, { 298, 216 } },
        { "scale 3 where only 2 fits", { 0, 0, 2200, 1300 }, 3.0, 2.0, { 98, 58 } },
        { "fractional 1.5 where it does not fit: 1", { 0, 0, 1400, 800 }, 1.5, 1.0, { 198, 96 } },
        { "fractional 1.5 where it fits stays", { 0, 0, 1600, 1000 }, 1.5, 1.5, { 48, 52 } },
        { "even scale 1 too large: the top left corner stays on screen", { 100, 20, 800, 500 }, 1.0, 1.0, { 100, 20 } },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        const auto p = WindowPlacement::choose (window, frame, r.workArea, r.screenScale);
        EXPECT_DOUBLE_EQ (p.scale, r.scale);
        EXPECT_EQ (p.topLeft, r.topLeft);
        EXPECT_GE (p.topLeft.x, r.workArea.getX());
        EXPECT_GE (p.topLeft.y, r.workArea.getY());
    }
}
