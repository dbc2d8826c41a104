// What the do-file runner needs from subsystems that are not built yet:
// the preserve level of the data commands. Each answers as its subsystem
// does when the object is absent (nothing preserved).
#pragma once
#include <cstdint>

// The preserve level the data commands keep: 0 when nothing is preserved.
int32_t preserve_level();
// restore(1): brings back the data preserved at the current level; 0 or a
// return code.
int preserve_restore(int flag);
