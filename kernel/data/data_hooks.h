// What the data commands ask of the areas above them. Each hook is set by
// its area's registration routine; a null hook is what the program does
// without that area.
#pragma once

struct data_hooks {
    // Dataset variable k (counted from 1) is being dropped: the matrix
    // language's dataset views renumber their variable entries. Null: no
    // view can exist.
    void (*views_drop_var)(int k);
    // A dataset file was used or saved under this displayed path, for the
    // host's list of recent files. Null: no list is kept.
    void (*note_recent_file)(const char *path, int rlevel);
    // debug kavu: the matrix language's memory. Null: nothing is shown.
    void (*kavu_memory_dump)();
};

extern data_hooks data_hook;

// The calls through the hooks, doing nothing while a hook is not set.
void data_views_drop_var(int k);
void data_note_recent_file(const char *path, int rlevel);
void data_kavu_memory_dump();
