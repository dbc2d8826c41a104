// What the settings ask of the areas above them when memory is set up or
// its limits change. Each hook is set by its area's registration routine; a
// null hook is what the program does without that area.
#pragma once
#include <cstdint>
#include <string>

struct settings_hooks {
    // discard: drops what was loaded from files or built for programs
    // (set maxvar, and after new files were installed). Set by the data
    // commands; null: nothing loaded is dropped.
    void (*discard_all)();
    // The class system starts with an empty table (0, or the code that
    // stops start-up) and is freed when memory cannot be set up. Set by the
    // programs; null: there is no class system.
    int (*classes_start)();
    void (*classes_free)();
    // set maxvar may not run while Kavu runs a statement, nor while Kavu
    // holds objects after what can go without asking has gone. Set by Kavu;
    // null: there is no Kavu.
    bool (*kavu_running)();
    bool (*kavu_holds_objects)();
    // Rebuilds the Kavu library list from the library files along the ado
    // path (set kavulibs to nothing, the Kavu query panel, a package that
    // installs or removes library files); 0. Set by Kavu; null: there is no
    // Kavu, and the list stays as it is.
    int (*kavu_library_index)();
    // set maxdb may not run while the loaded-dialog table holds a dialog.
    // Set by the dialogs; null: no dialog is ever loaded.
    bool (*dialogs_loaded)();
    // Binds the drawing library's entry points (0 when all are bound, a
    // negative code otherwise); the outcome decides whether the direct2d
    // graph renderer can be chosen. Set by the graphics; null: there is no
    // drawing library (-1).
    int32_t (*d2d_load)();
    // One word of a margins variable list read as a stripe term: 0 with the
    // term written back in its canonical form (at most 150 bytes) in *text;
    // 198 with the refusal's message in *refused (an e. term, a latent
    // variable, a function, an interaction or a product), or with *refused
    // null when the word is no term at all. Set by the matrices; null: the
    // word is kept as typed.
    int (*margins_term)(const char *word, std::string *text, const char **refused);
};

extern settings_hooks settings_hook;

// The calls through the hooks, doing what a null hook stands for while a
// hook is not set.
void settings_discard_all();
int settings_classes_start();
void settings_classes_free();
bool settings_kavu_running();
bool settings_kavu_holds_objects();
int settings_kavu_library_index();
bool settings_dialogs_loaded();
int32_t settings_d2d_load();
int settings_margins_term(const char *word, std::string *text, const char **refused);
