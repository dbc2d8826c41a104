// The program store as the language sees it: the runner, the loops, the
// ado-file loader and the macro functions find, define and drop programs
// through these services, which the program store sets when it registers.
// A null service is what the program does without the store: no program
// is found, none can be defined or dropped.
#pragma once
#include <cstdint>

struct program_hooks {
    // The record of a defined program or null. Mode 1: programs; mode 2:
    // plug-in programs; mode 3: both. The one of that name whose scope
    // equals scope, else the public one; kind_out (may be null) receives
    // the kind found.
    void *(*find)(const char *name, const char *scope, int mode, int *kind_out);
    // When the name equals the scope, the public program of that name;
    // otherwise the program of that name in that scope, or null; found
    // (may be null) as the store describes it.
    void *(*find_visible)(const char *name, const char *scope, int *found);
    // Drops the public program of that name with its file's private
    // programs; false when nothing was dropped.
    bool (*drop)(const char *name);
    // Reads the body of an n-class program that is not byable (from the
    // line source, or a brace-delimited body that starts with first_line)
    // and stores it under name. 0 or a return code.
    int (*define_body)(const char *name, const char *first_line);
    // The properties() text of a defined program.
    const char *(*properties)(void *program);
    // The letter of a program record's declared return class ('n', 'r',
    // 's', 'e'); 'n' for a record too short to carry one.
    char (*class_letter)(const void *record);
    // Whether a program record was declared sortpreserve.
    bool (*sortpreserve)(const void *record);
    // The compiled Kavu functions an ado-file defined for its own use are
    // filed under the file's name; Kavu sets these two services. The
    // first calls each with the function's name and its bytes (record and
    // code) for every such function of scope; the second frees them.
    void (*kavu_members)(const char *scope, void (*each)(void *ctx, const char *fn, int64_t bytes),
                         void *ctx);
    void (*kavu_members_drop)(const char *scope);
};
extern program_hooks program_hook;

// The calls through the services, with the answers of a missing store.
void *stored_program_find(const char *name, const char *scope, int mode, int *kind_out = nullptr);
void *stored_program_find_visible(const char *name, const char *scope);
bool stored_program_drop(const char *name);
// 9611 without a store.
int stored_program_define_body(const char *name, const char *first_line);
// "" without a store.
const char *stored_program_properties(void *program);
char stored_program_class_letter(const void *record);
bool stored_program_sortpreserve(const void *record);
// Frees the compiled Kavu functions of a file's scope; nothing without Kavu.
void stored_program_kavu_members_drop(const char *scope);
