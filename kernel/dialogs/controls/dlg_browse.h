// The BROWSE (FILE) control: an edit field with a button that opens a file
// chooser (open or save, one file or several) or a folder chooser, the
// file-type filter, the stored path; and the kernel's stand-alone file
// chooser, which the Java bridge asks through the main window. Both
// choosers remember where the last choice was made, and neither changes
// the kernel's current directory.
#pragma once
#include <string>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/java/file_chooser_request.h"
#include "kernel/programs/cls/dlg_member_table.h"

// The directory (after a single file: the path) of the last choice, the
// next chooser's starting place; filled from the working directory the
// first time a chooser opens. And the working directory the choosers work
// in, kept apart from the kernel's.
struct dlg_browse_state {
    std::string last_browse_dir;
    std::string chooser_work_dir;
};
extern dlg_browse_state dlg_browse;

// The default filter: all files, datasets, do-files, ado-files and text
// files in "desc|pattern|" form; the control's ends with two bars, the
// stand-alone chooser's without them.
std::string browse_default_filter(bool control);
// A "desc|pattern|desc|pattern|" filter as the chooser's entries
// "desc (pattern)" (a description that already ends in the pattern in
// parentheses stays as it is; ";" between patterns becomes a blank). An
// element without its pair is dropped.
std::vector<std::string> browse_filter_entries(const std::string &filter);

// The control's button: the file chooser (browse_on_push) or, with
// directory 1, the folder chooser (browse_folder); true when something was
// chosen and stored.
bool browse_on_push(const ctrlinfo *ci);
bool browse_folder(const ctrlinfo *ci);
// Shows the path in the control's field and stores it as value. 0, or 111
// (a null path, no field, no value) with a note under set debug.
int browse_setpath(const ctrlinfo *ci, const char *path);

// The stand-alone chooser: up to 500 chosen paths into the request; true
// when the user chose something.
bool dlg_file_chooser(file_chooser_request *req);

// The member programs of d_browse by exact name, or null.
dlg_member_fn browse_member(const char *name);
