// What the do-file runner and the log commands need from subsystems that are not built yet:
// the preserve level of the data commands and the end of a level's
// results. Each answers as its subsystem does when the object is absent
// (nothing preserved, no pending r() results to publish); ending a level
// still frees the level's local macros and pending return() macros, which
// live in the named-object store.
#pragma once
#include <cstdint>

// The preserve level the data commands keep: 0 when nothing is preserved.
int32_t preserve_level();
// restore(1): brings back the data preserved at the current level; 0 or a
// return code.
int preserve_restore(int flag);

// Frees the local macros of the ending level (kind interp.local_kind) and
// its pending return() macros, publishes an r-class program's pending
// return() values as r(), and drops named objects under temporary names
// newer than the counter.
void level_end_results(int32_t temp_counter, int class_word);

// The trace's boundary line of a program that starts (end 0) or ends
// (end 1) at the given depth; the program subsystem's trace writes it.
void trace_program_boundary(const char *name, const char *file, int depth, int end);

// Stores an r() macro (an empty text stores nothing). r() is kept by the
// estimation subsystem, which this build does not have yet: like
// ret_clear, nothing is kept.
void ret_set_macro(const char *name, const char *text, int attribute);

// log translate, texman, html and webhtml (kinds 1 to 4): the translation
// of KMCL files, which comes with the translators.
int log_translate(int kind);
