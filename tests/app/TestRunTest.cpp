#include <gtest/gtest.h>

#include "TestEnv.h"

#if JUCE_LINUX || JUCE_BSD
// Whatever display the run was started with (a desktop's, none, or one that goes away),
// the suite reaches no X server: DISPLAY names a socket in a folder that does not exist.
TEST (TestRun, NeverReachesAnOutsideDisplay)
{
    const juce::String display (std::getenv ("DISPLAY"));
    ASSERT_TRUE (display.isNotEmpty()) << "an empty DISPLAY means \":0\" to the toolkit";
    EXPECT_EQ (display, noDisplayForTests());
    EXPECT_TRUE (display.startsWithChar ('/'));
    EXPECT_FALSE (juce::File (display.upToLastOccurrenceOf (":", false, false)).getParentDirectory().exists());
}
#endif
