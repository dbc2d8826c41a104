// What the data commands ask of the areas above them. Each hook is set by
// its area's registration routine; a null hook is what the program does
// without that area.
#pragma once

struct data_hooks {
    // A dataset file was used or saved under this displayed path, for the
    // host's list of recent files. Null: no list is kept.
    void (*note_recent_file)(const char *path, int rlevel);
    // debug kavu: the matrix language's memory. Null: nothing is shown.
    void (*kavu_memory_dump)();
    // The estimation-sample variable is dropped before a save: the number
    // of variables the saved dataset keeps. Null: all of them.
    int (*esample_var_drop)();
    // The pieces of discard that belong to the areas above, in the order
    // discard takes them: the dialogs (every dialog on the screen closed as
    // by Cancel and the loaded-dialog table emptied, before the class
    // instances go), the graphs' sersets (after the class instances),
    // the held estimation results, the graph windows and graph temporary
    // files, Kavu's automatically loaded functions, and last the held
    // results' file (the Java bridge's part, between the last two, is
    // programs_hook.java_discard). A null piece has nothing to drop.
    void (*discard_dialogs)();
    void (*discard_sersets)();
    void (*discard_est_holds)();
    void (*discard_graphs)();
    void (*discard_kavu)();
    void (*discard_est_hold_file)();
    // A path-diagram builder is open: it draws through the class instances
    // and Kavu objects of its model, so neither discard nor kavu clear may
    // free them now. Null: no builder is open.
    bool (*sem_builder_open)();
};

extern data_hooks data_hook;

// The calls through the hooks, doing nothing while a hook is not set.
void data_note_recent_file(const char *path, int rlevel);
void data_kavu_memory_dump();
int data_esample_var_drop();
// Calls a discard piece when it is set.
void data_discard_piece(void (*piece)());
