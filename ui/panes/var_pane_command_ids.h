// The command ids of the Variables pane's context menu, the numbers its
// items carry (the Variables Manager's list uses the same ones for the
// same commands).
#pragma once

enum : int {
    VARPANE_CMD_DROP = 33196,
    VARPANE_CMD_KEEP = 33197,
    VARPANE_CMD_COPY = 33199,
    VARPANE_CMD_SEND = 33206,
    VARPANE_CMD_SELECT_ALL = 33211,
    VARPANE_CMD_FONT = 32912,
};
