#pragma once

// The jog wheel's pages: which control a jog-wheel direction edits on a page, and the
// value the jog wheel stands for there in a mode.

#include "ControlModes.h"

// The control a jog-wheel direction edits on a page (73/74, 86/87, 88/89).
int jogControlId (int page, int direction);

// The control the panel's jog-wheel button of a direction is bound to on a page: in the
// user-defined modes the page's own control, in the fixed modes the wheel (73/74), which
// then stands for the page's value.
int jogButtonControl (ControlMode mode, int page, int direction);

// The value the jog-wheel button of a page and direction stands for in a mode, read from
// the mode's tables; a byte 0..255.
int jogValueInMode (ControlMode mode, int page, int direction);
