#pragma once

// Where the main window goes on its screen, and at what scale: inside the work area, at
// the screen's own scale when the window fits there, otherwise at the largest whole scale
// that fits (never below 1).

#include <juce_graphics/juce_graphics.h>

struct WindowPlacement
{
    double scale = 1.0;              // the scale the window is drawn at
    juce::Point<int> topLeft;        // of the window's frame, in physical pixels

    // windowSize: the window without its frame, in logical pixels; frame: the title bar and
    // borders the window manager adds, in physical pixels; workArea: the screen's work
    // area in physical pixels; screenScale: the scale the screen asks for.
    static WindowPlacement choose (juce::Point<int> windowSize, juce::BorderSize<int> frame,
                                   juce::Rectangle<int> workArea, double screenScale);
};
