// What the do-file runner and the log commands need from subsystems that are not built yet:
// the preserve level of the data commands and the program trace's boundary
// lines. Each answers as its subsystem does when the object is absent
// (nothing preserved, no trace settings).
#pragma once
#include <cstdint>

// The preserve level the data commands keep: 0 when nothing is preserved.
int32_t preserve_level();
// restore(1): brings back the data preserved at the current level; 0 or a
// return code.
int preserve_restore(int flag);

// The trace's boundary line of a program that starts (end 0) or ends
// (end 1) at the given depth; the program subsystem's trace writes it.
void trace_program_boundary(const char *name, const char *file, int depth, int end);

// log translate, texman, html and webhtml (kinds 1 to 4): the translation
// of KMCL files, which comes with the translators.
int log_translate(int kind);
