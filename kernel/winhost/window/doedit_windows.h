// The do-file editor's windows as the kernel opens them. The do-file editor
// fills the hooks; until it does (and on the terminal host) nothing opens
// and the answer is the null frame.
#pragma once

struct doedit_windows_hooks {
    // A frame on the file at path (null: a new empty document).
    void *(*open)(const char *path) = nullptr;
    // The frame that shows the project file, brought forward, or a new
    // frame with the project manager showing it; folder is the current
    // directory with its trailing "/".
    void *(*open_file)(const char *project, const char *folder) = nullptr;
};
extern doedit_windows_hooks doedit_windows;

// Opens a do-file editor frame on path (null: a new document); the frame,
// or null when it cannot be made.
void *gui_doedit_open(void *unused, const char *path);
// Opens the project in a do-file editor's project manager; the frame, or
// null.
void *doedit_open_project(const char *project, const char *folder);
