/*
 * Converts between jog pages and control ids by adding direction 0 or 1 to 73, 86 or 88: page 2,
 * direction 1 is 89.
 */
#include "JogWheel.h"

int jogControlId (int page, int direction)
{
    if (page == 1) return 86 + direction;
    if (page == 2) return 88 + direction;
    return 73 + direction;
}

int jogButtonControl (ControlMode mode, int page, int direction)
{
    return isUserMode (mode) ? jogControlId (page, direction) : 73 + direction;
}

bool isJogDirection (int id)          { return id == 73 || id == 74 || (id >= 86 && id <= 89); }
// Check isJogDirection first: other ids get a page too, 100 giving 2.
int pageOfJogDirection (int id)       { return id <= 74 ? 0 : (id <= 87 ? 1 : 2); }
int directionOfJogDirection (int id)  { return (id == 73 || id == 86 || id == 88) ? 0 : 1; }
