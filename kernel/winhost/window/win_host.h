// Window-layer services of start-up on the terminal host: the single-key
// wait, window settings, the saved window placement and files next to the
// program file.
#pragma once
#include <cstdint>
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/interp/core/win_prefs.h"

// The placement record, whose shape the desktop's door holds.
#include "include/korva/host/win_settings.h"

// Reads up to count comma-separated integers of value name in section
// "Korva", stopping at an empty field; the number read.
int win_read_rect(int16_t *numbers, int count, const char *name);
// Reads the saved main-window placement ("KorvaWin" of "Korva": x, y,
// width, height and the maximised flag). 0 when a placement was read. An
// empty value, or an empty fifth field, clears *maximised; a value without
// a fifth field leaves it as the caller set it.
int win_read_placement(win_placement *rect, int *maximised);

// Replaces the name in buffer (at least 5,286 bytes) by the full path of
// that name next to the program file; true when that file exists.
bool win_program_file(char *buffer);
