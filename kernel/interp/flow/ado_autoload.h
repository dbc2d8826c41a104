// Ado-file autoloading and the program cache. A command word that is
// neither built in nor a defined program is looked for as <word>.ado along
// the ado-path and the file is run (run mode), which defines the program.
// Programs loaded from files form a cache bounded by the adosize setting;
// the least recently used are dropped after every load.
#pragma once
#include <cstdint>

// Leading fields of a program record (the payload of a kind-7 object,
// program_record of the program store) that the cache reads.
struct program_cache_fields {
    int32_t file_id;        // use-clock value of the load that defined it; 0 when not from a file
    int32_t last_use;       // use clock when it last started to run
    uint8_t running;        // set while it runs
    uint8_t file_scope;     // defined by a file that defines several programs
    char scope[129];        // the file's name for its other programs; empty for its main program
};

struct ado_state {
    int32_t nesting = 0;          // autoloads in progress
    int32_t file_id = 0;          // identifier of the file being loaded (0: none)
    uint8_t class_load = 0;       // the load in progress is a class file
    uint8_t do_clears_scope = 1;  // do may clear the file scope
    int32_t adosize = 1000;       // set adosize: cache limit in kilobytes
};
extern ado_state ado;

// extension "ado" (unknown commands) or "class" (class files); the word is
// interp.command_word. 0 when the file ran (and, with must_define, defined
// the program); else its code, 199 for the refusals.
int ado_autoload(const char *extension, int must_define);
// Drops least recently used file-loaded programs while the cache is over
// its limit.
void ado_cache_trim();
// Drops every file-loaded program that is not running.
void program_drop_unused();
