// Temporary file names and temporary object names, and the run's private
// temporary folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

struct temp_state {
    long pid = 0;               // process number, recorded by the probe
    std::string dir;            // private temporary folder, ending in "/"; empty until made
    std::string b_file;         // the window layer's kernel file of kind "B" (number 1)
    // Absolute names handed out by temp_file_next and not yet dropped: the
    // files this session may delete on its own (results clearing checks a
    // recorded path against it before deleting).
    std::set<std::string> issued;
};

extern temp_state tempfiles;

constexpr int32_t TEMP_FILE_WRAP = 1544000000;   // last file number before wrapping to 1
constexpr int32_t TEMP_NAME_LAST = 2146483646;   // last name value before wrapping to 0

// Makes the run's private temporary folder (mode 0700) with mkdtemp below
// KORVATMP, else TMPDIR, else /tmp; when that cannot be made, below the
// current folder, else below "/tmp". Records it in tempfiles.dir. 0, or 1
// when no folder could be made.
int temp_dir_make();
// Removes the private folder and everything left in it.
void temp_dir_remove();

// Records the process number, creates the probe file (kind "_", number 0)
// exclusively with mode 0600 in the temporary folder and writes one byte.
// True on success.
bool temp_dir_probe();

// Advances the file counter (after 1,544,000,000 it starts at 1 again) and
// writes the absolute name of kind "_" with the new number into buffer
// (PATH_BUF_SIZE bytes). 0, or 2 when the name does not fit.
int temp_file_next(char *buffer);

// True when path is a name temp_file_next handed out in this session and
// that was not dropped since, inside the private temporary folder.
bool temp_file_is_issued(const char *path);

// Deletes every temporary file numbered after level and sets the counter
// back to level; nothing when the counter is below level.
void temp_files_drop(int32_t level);

// Writes the next temporary name "__" + six base-36 digits (9 bytes with
// the NUL) and advances the name counter.
char *temp_name_new(char *buffer);

// True when name has the temporary-name form and its value lies in
// [level, counter), with the wrap of the counter taken into account.
bool temp_name_is_newer(const char *name, int32_t level);
