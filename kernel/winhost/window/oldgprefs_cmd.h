// oldgprefs: the earlier graph preferences sheet, shown by the desktop
// program; the terminal host has none.
#pragma once

// The desktop program's sheet (modal), null on the terminal host.
extern void (*gui_oldgprefs_sheet)();
