// State of the dialog runtime that the interpreter touches.
#pragma once
#include <cstdint>

struct dialog_state {
    // Stops the per-prompt programs of open dialogs; set by _ondot_block,
    // cleared by _ondot_unblock.
    uint8_t ondot_block_switch = 0;
};

extern dialog_state dlg;
