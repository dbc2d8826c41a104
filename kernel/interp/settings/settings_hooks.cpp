/*
 * Passes each request of the settings code to a function pointer in one shared table, or answers
 * with a fixed result when that pointer is null, so callers need no test of their own.
 */
#include "kernel/interp/settings/settings_hooks.h"

// Static storage makes the pointers null from the start, so calls made before any registration
// take the fallback results.
settings_hooks settings_hook;

void settings_discard_all()
{
    if (settings_hook.discard_all) settings_hook.discard_all();
}

int settings_classes_start()
{
    return settings_hook.classes_start ? settings_hook.classes_start() : 0;
}

void settings_classes_free()
{
    if (settings_hook.classes_free) settings_hook.classes_free();
}

bool settings_kavu_running()
{
    return settings_hook.kavu_running && settings_hook.kavu_running();
}

bool settings_kavu_holds_objects()
{
    return settings_hook.kavu_holds_objects && settings_hook.kavu_holds_objects();
}

int settings_kavu_library_index()
{
    return settings_hook.kavu_library_index ? settings_hook.kavu_library_index() : 0;
}

bool settings_dialogs_loaded()
{
    return settings_hook.dialogs_loaded && settings_hook.dialogs_loaded();
}

int32_t settings_d2d_load()
{
    return settings_hook.d2d_load ? settings_hook.d2d_load() : -1;
}

int settings_margins_term(const char *word, std::string *text, const char **refused)
{
    *refused = nullptr;
    if (settings_hook.margins_term) return settings_hook.margins_term(word, text, refused);
    *text = word;
    return 0;
}
