// The do-file editor's windows as the kernel opens them. This build has no
// do-file editor: nothing opens and the answer is the null frame.
#pragma once

// Opens a do-file editor frame on path (null: a new document); the frame,
// or null when it cannot be made.
void *gui_doedit_open(void *unused, const char *path);
