// Compiled as an engine source is (tests/CMakeLists.txt): the build must stop here.
#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

int reachesTheGui() { return juce::Component().getWidth(); }
