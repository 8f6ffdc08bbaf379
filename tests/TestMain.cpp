#include <gtest/gtest.h>

#include "TestEnv.h"
#include "TestSupport.h"

#include <csignal>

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

   #ifdef SIGPIPE
    // The test servers write to clients that may hang up early (a probe reads the status
    // and goes): a write to them fails instead of ending the run.
    std::signal (SIGPIPE, SIG_IGN);
   #endif

    // One toolkit initialiser for the whole run: components are built, laid out,
    // clicked and painted without a display.
    juce::ScopedJuceInitialiser_GUI toolkit;

    TestEnvironment environment;
    const auto result = RUN_ALL_TESTS();
    return result;
}
