// Calling native plug-ins: the callback table every plug-in reaches the
// kernel through, the three ways of calling a plug-in (plugin call, plugin
// xeq, the program's name typed as a command), the conversion of the
// arguments of plugin call into an argument vector, and the version check.
#pragma once
#include <cstdint>

#include "include/korva_plugin.h"

constexpr int PLUGIN_ARGS_MAX = 49;      // argument items of plugin call
constexpr int PLUGIN_ARG_BYTES = 5000;   // bytes of all argument texts together

// Kinds of plugin_invoke.
enum : int {
    PLUGIN_CALL_EXPORT = 0,   // plugin xeq: the export named next on the command line
    PLUGIN_CALL_ENTRY = 1,    // the program's name typed: korva_entry
    PLUGIN_CALL_ARGS = 2,     // plugin call: korva_call (argc, argv)
};

// The kernel's one callback table (its address never changes).
pg_callbacks *plugin_callbacks();

// The plug-in program of that name visible from the current file scope:
// the first one owned by the scope, else the last one without an owner;
// null when there is none.
void *plugin_find_visible(const char *name);

// plugin call: the rest of the line after the word call. Returns rc.
int plugin_call_args();

// The option items of the last standard-syntax parse as an argument
// vector: *argc texts stored one after another in buffer (PLUGIN_ARG_BYTES
// bytes), argv (PLUGIN_ARGS_MAX + 1 entries) pointing at them and ended by
// a null. 0, or 1003 after its message.
int plugin_call_argv(int *argc, char **argv, char *buffer);

// The length of one unquoted argument item at text: a word, and a
// parenthesised part that follows it directly, parentheses included.
int plugin_arg_length(const char *text);

// Checks the version, fills the callback table for the plug-in's interface
// version, finds the export of the kind and calls it with the copy of the
// plug-in record. Returns the plug-in's result, or 9997 (version), 9998 (no
// such export), 9999 (no library).
int plugin_invoke(void *record_copy, int kind, int argc, char **argv);
