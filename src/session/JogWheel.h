#pragma once

// The jog wheel's pages: which control a jog-wheel direction edits on a page.

#include "document/ControlModes.h"

// The control a jog-wheel direction edits on a page (73/74, 86/87, 88/89).
int jogControlId (int page, int direction);

// The control the panel's jog-wheel button of a direction stands for on a page: in the
// user-defined modes the page's own control, in the fixed modes the wheel (73/74), which
// then stands for the page's direction.
int jogButtonControl (ControlMode mode, int page, int direction);

// Whether an id is one of the jog wheel's directions on some page, its page and direction.
bool isJogDirection (int id);
int pageOfJogDirection (int id);
int directionOfJogDirection (int id);
