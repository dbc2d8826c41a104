// The do-file editor's windows: whatever the hooks open.
#include "kernel/winhost/window/doedit_windows.h"

// Passes each editor request to its hook in this shared table, testing the hook first, so that an
// unset one gives null or does nothing.
doedit_windows_hooks doedit_windows;

void *gui_doedit_open(void *unused, const char *path)
{
    (void)unused;
    return doedit_windows.open ? doedit_windows.open(path) : nullptr;
}

void *doedit_open_project(const char *project, const char *folder)
{
    // A null project opens nothing, while a null folder reaches the hook as empty text.
    return doedit_windows.open_file && project ? doedit_windows.open_file(project, folder ? folder : "") : nullptr;
}

void gui_doedit_settings_save(const char *set)
{
    if (doedit_windows.settings_save)
        doedit_windows.settings_save(set ? set : "");
}

void gui_doedit_settings_delete()
{
    if (doedit_windows.settings_delete)
        doedit_windows.settings_delete();
}
