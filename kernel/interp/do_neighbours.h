// What the do-file runner and the log commands need from subsystems that are not built yet:
// the preserve level of the data commands and the log translators. Each
// answers as its subsystem does when the object is absent (nothing
// preserved, no translators).
#pragma once
#include <cstdint>

// The preserve level the data commands keep: 0 when nothing is preserved.
int32_t preserve_level();
// restore(1): brings back the data preserved at the current level; 0 or a
// return code.
int preserve_restore(int flag);

// log translate, texman, html and webhtml (kinds 1 to 4): the translation
// of KMCL files, which comes with the translators.
int log_translate(int kind);
