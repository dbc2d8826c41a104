// Texts the renderer takes from other parts of the system: help aliases
// ({findalias}) and c() values ({ccl}). The language sets the hooks at
// start-up; with a hook null {findalias} finds no alias and {ccl} shows
// nothing.
#pragma once

struct renderer_source_hooks {
    // 0 with the alias text (KMCL) of a word in out, from the KMCL alias files.
    int (*help_alias)(const char *word, char *out) = nullptr;
    // The text of c(name) in dest (size bytes).
    const char *(*c_value_text)(const char *name, char *dest, int size) = nullptr;
};
extern renderer_source_hooks renderer_sources;
