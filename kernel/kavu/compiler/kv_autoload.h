// Autoloading: a Kavu function, class or structure definition that is
// called but not in memory is looked for in an object file named after it
// (NAME.ko, or CLASS.ko for a class member) along the ado-path and in the
// libraries of the library list, in the order kavukofirst chooses. Members
// compiled by a release outside this one's window are skipped (a note
// names the file). Loaded functions are marked autoloaded and count
// against kavucache; after each statement the least recently run ones
// that nothing else holds are freed until the total fits.
#pragma once
#include <cstdint>
#include <string>

struct KavuValue;

struct ko_search_state {
    int32_t status = 1;   // 0 found, 1 not found, 2 too old, 3 too new, 4 an error
    int16_t stamp = 0;
    std::string path;
    KavuValue *loaded = nullptr;
    int32_t cand_kind = 0;
    int16_t cand_stamp = 0;
    std::string cand_path;
};

// Searches for (cls, name) (cls empty for a plain function; with name
// empty, cls is the plain function's name); with load, brings it into
// memory.
void kv_autoload(ko_search_state *s, bool load, const char *cls, const char *name);
// The function loaded, or null (status not 0).
KavuValue *kv_autoload_function(const char *cls, const char *name);
// Search without loading: the .ko path or library name in *where.
bool kv_locate_function(const char *cls, const char *name, std::string *where);
// kv_find_function, and when that finds nothing the autoloader.
KavuValue *kv_find_or_load(const char *scope, const char *name, const char *subname);
// When the generation counter reaches its limit: the counter restarts at
// 2, every function's lookup caches are cleared (a cache filled under an
// old generation of the same number would be trusted) and autoloaded
// functions count as least recently run.
void kv_reset_code_ptrs();
// Shrinks the autoloaded functions to the kavucache limit.
void kv_purge_autoloaded();
