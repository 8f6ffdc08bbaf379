#include <juce_gui_basics/juce_gui_basics.h>

#include "app/MainApp.h"

START_JUCE_APPLICATION (MainApp)
