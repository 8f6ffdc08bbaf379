#if defined (_WIN32)
 #define NOMINMAX
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
#endif

#include <gtest/gtest.h>

#include "TestEnv.h"
#include "TestSupport.h"

#include <csignal>
#include <cstdio>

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
    int result = 1;

    {
        TestEnvironment environment;
        result = RUN_ALL_TESTS();
    }

   #if defined (_WIN32)
    // Under Wine a test process that has finished and said so now and then never ends
    // (the teardown of the toolkit and the system's libraries waits on something): the
    // run ends here, its folders cleaned, with the tests' result.
    std::fflush (stdout);
    std::fflush (stderr);
    ::TerminateProcess (::GetCurrentProcess(), (UINT) result);
   #endif

    return result;
}
