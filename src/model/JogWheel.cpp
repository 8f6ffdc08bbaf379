/*
 * Maps a jog page and direction to a control id and to the value it stands for. Fixed modes keep
 * the ids 73 and 74 on every page, so there the page shows only in the value.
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

int jogValueInMode (ControlMode mode, int page, int direction)
{
    if (mode == modeProTools)
    {
        if (page == 1) return direction == 0 ? 87 : 89;
        if (page == 2) return direction == 0 ? 90 : 86;
        return 17;
    }

    if (mode == modeUsrdefHui)
    {
        if (page == 0)
            return direction;

        const auto position = huiButtonPosition (jogControlId (page, direction));
        return position >= 0 && position < numHuiButtonPositions ? huiButtonPositionPairs()[(size_t) position] : 0;
    }

    // Page 0 takes slot 80 for direction 0 and 79 for direction 1, the reverse of the rising order
    // on the other pages.
    int slot = direction == 0 ? 80 : 79;
    if (page == 1) slot = 69 + direction;
    if (page == 2) slot = 67 + direction;

    return slotRecord (mode, slot).data1;
}
