#include <gtest/gtest.h>

#include "TestSupport.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // One toolkit initialiser for the whole run: components are built, laid out,
    // clicked and painted without a display.
    juce::ScopedJuceInitialiser_GUI toolkit;

    TestEnvironment environment;
    const auto result = RUN_ALL_TESTS();
    return result;
}
