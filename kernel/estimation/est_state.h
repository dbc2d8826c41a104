// State of the estimation infrastructure that the interpreter touches.
#pragma once
#include <cstdint>

struct est_state {
    // Per-command mode word of the estimation and analysis-of-variance
    // commands; the dispatcher sets it to 5 before every command.
    int32_t mode_word = 5;
};

extern est_state est;
