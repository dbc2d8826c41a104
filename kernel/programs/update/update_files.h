// What the component and executable updates share: the temporary area
// <install>/.tmp, the date-tracking files, the private work folders in
// which archives are unpacked, extraction in a folder, the copy of one
// downloaded file into place and the progress texts.
#pragma once
#include <functional>
#include <string>

// The folder with a final "/".
std::string update_with_slash(std::string folder);
// Ends an installation's hold on a folder: its lock file is deleted, and
// the outcome does not matter.
void update_unlock(const std::string &folder);

// Runs a step that writes into folder while holding the folder's lock
// (the folder made first when create); the lock goes whatever the step
// returned. The lock's code (603, 689) or the step's.
int update_locked(const std::string &folder, bool create, const std::function<int()> &step);

// <install>/.tmp/ and one of its component folders ("ado", "docs",
// "utilities", "bins"), ending in "/".
std::string update_temp_root();
std::string update_temp_folder(const std::string &root, const char *component);
// Empties and removes a folder of the temporary area, its subfolders too
// (a listed name may hold a folder), without following links.
void update_temp_clear(const std::string &folder);

// Replaces the file "update" of the folder by one line: the date and LF.
// 0, or 603 when it cannot be created or written (nothing printed).
int date_tracking_write(const std::string &folder, const std::string &date);

// A new folder "STUP_XXXXXX" made by mkdtemp in the run's private
// temporary folder (mode 0700); 0 with its path (ending in "/"), or 603
// after the message.
int update_work_folder(std::string *out);
// Removes a work folder with everything in it; an empty name is ignored.
void update_work_folder_remove(std::string *folder);

// Extracts the archive (every member, or the one named) into folder,
// overwriting, through the checked extraction; the current folder is put
// back afterwards. 0, or the extractor's code after "error extracting
// contents from <archive>".
int update_extract(const std::string &folder, const std::string &archive, const char *member);

// Copies a downloaded file to its place in a temporary-area folder: a text
// file (by its extension) with copytextfile, anything else as a quiet
// binary copy; the folders of a name with subfolders are made. 0 or the
// copy's code.
int update_place_file(const std::string &source, const std::string &target);
// Makes the folders above a target path that are missing.
void update_make_parents(const std::string &target);

// The progress text of a stage padded with blanks to 38 characters, so
// that the "complete" after it lines up.
std::string update_progress(const std::string &text);
// Plain text and KMCL in the text style.
void update_text(const std::string &text);
void update_kmcl(const std::string &kmcl);
// A path of a web site with every "#" sent as "%23".
std::string update_url_escape(const std::string &source, bool is_url);
