// Native plug-in loading: `program define name, plugin [using(file)]`
// finds a shared library, loads it, greets it through its pginit export
// with the address of the kernel's callback table, and records it as a
// plug-in program (a named object of kind 31).
#pragma once
#include <cstdint>

constexpr int PLUGIN_RECORD_BYTES = 5440;
constexpr int PLUGIN_MAX_MAJOR = 3;   // interface versions served: up to 3.0
constexpr int PLUGIN_MAX_MINOR = 0;

// The payload of a plug-in program object; fixed size.
struct plugin_program {
    int32_t ado_serial;     // serial of the ado-file load in progress when it was loaded
    int32_t loaded_at;      // use clock when it was loaded
    void *handle;           // the loader's handle of the library
    int16_t major;          // interface version reported by pginit
    int16_t minor;
    uint8_t return_class;   // always 1 (rclass)
    char file[5290];        // the file name as given, or the name plus ".plugin"
    char scope[129];        // empty, or the file scope that loaded it
};
static_assert(sizeof(plugin_program) == PLUGIN_RECORD_BYTES, "the plug-in record has its fixed size");

// Loads the plug-in of that name (file null: name + ".plugin" along the
// ado-path) and records it. 0, or 110, 601, 9999, 9998, 9997, 950.
int plugin_load(const char *name, int return_class, const char *file);
// Releases the library of a plug-in record (before the record is freed).
void plugin_release(plugin_program *p);
