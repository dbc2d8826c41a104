// The commands of the Kavu system.
#pragma once

// The kavu command: one statement, or Kavu mode up to a line "end".
int kavu_command(int arg);
// Kavu mode: how many blocks are reading statements now (each until its
// line "end"); the interface leaves the mode before it ends the program.
struct kavu_mode_state {
    int depth = 0;
};
extern kavu_mode_state kavu_mode;
inline bool kavu_mode_active() { return kavu_mode.depth > 0; }
// kavu describe, memory, rename, drop, clear and which (reached from the
// kavu preprocessor commands as kavu_describe ...).
int kavu_describe_cmd(int arg);
int kavu_memory_cmd(int arg);
int kavu_rename_cmd(int arg);
int kavu_drop_cmd(int arg);
int kavu_clear_cmd(int arg);
int kavu_which_cmd(int arg);
// kavu klib ... and kavu kosave ...
int kavu_klib_cmd(int arg);
int kavu_kosave_cmd(int arg);
