#pragma once

// The caption the editor shows for a control: its function, note, controller or pitch
// bend in the current mode.

#include "ControlModes.h"

juce::String captionText (ControlMode mode, ControlKind kind, int id, int value, int value1, int value2);

// The caption of a control record, with the kind its id gives it.
juce::String captionOfControl (ControlMode mode, int id, const juce::ValueTree& control);

// Where a control sits on the unit ("strip 3 mute", "jog wheel left", "master fader").
juce::String controlPlaceName (int id);
