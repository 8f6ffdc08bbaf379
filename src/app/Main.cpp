#include <juce_gui_basics/juce_gui_basics.h>

#include "app/MainApp.h"
#include "app/StandardStreams.h"

// Before the toolkit opens anything: a standard stream the caller closed keeps its number.
[[maybe_unused]] static const bool streamsHeld = [] { StandardStreams::holdClosedStreams(); return true; }();

START_JUCE_APPLICATION (MainApp)
