#include <gtest/gtest.h>

#include "TestEnv.h"
#include "TestSupport.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

   #if JUCE_LINUX || JUCE_BSD
    // The suite never meets an X server: with DISPLAY unset the toolkit would try ":0",
    // which may be a developer's desktop or another program's server that goes away
    // mid-run. A display named by a socket path that does not exist makes the X library
    // give up without connecting anywhere, so every run is headless.
    setTestEnv ("DISPLAY", noDisplayForTests());
   #endif

    // One toolkit initialiser for the whole run: components are built, laid out,
    // clicked and painted without a display.
    juce::ScopedJuceInitialiser_GUI toolkit;

    TestEnvironment environment;
    const auto result = RUN_ALL_TESTS();
    return result;
}
