// The do-file editor's windows as the kernel opens them, and the editor's
// kept settings that the preference sets save and remove
// (kernel/winhost/window/doedit_windows.h; the settings record is the
// editor's own, ui/doedit/doedit_settings.h). The do-file editor fills the
// hooks; until it does nothing opens, the answer is the null frame and the
// settings are neither saved nor removed.
#pragma once
#include <string>

struct doedit_windows_hooks {
    // A frame on the file at path (null: a new empty document).
    void *(*open)(const char *path) = nullptr;
    // The frame that shows the project file, brought forward, or a new
    // frame with the project manager showing it; folder is the current
    // directory with its trailing "/".
    void *(*open_file)(const char *project, const char *folder) = nullptr;
    // Saves the editor's kept settings into the set's copy (set empty: the
    // editor's own section); nothing when they were never made.
    void (*settings_save)(const char *set) = nullptr;
    // Removes the editor's section with every key below it.
    void (*settings_delete)() = nullptr;
};
// The table the kernel calls, for the desktop to install its handlers in.
doedit_windows_hooks &host_doedit_windows();
// Opens a do-file editor frame on path (null: a new document); the frame,
// or null when it cannot be made.
void *host_doedit_open(const char *path);
// Saves the editor's kept settings into the set's copy (set empty: the
// editor's own section); nothing when they were never made. Removes the
// editor's section with every key below it.
void host_doedit_settings_save(const std::string &set);
void host_doedit_settings_delete();
