// Zip archives through minizip over zlib: _zipfile makes an archive from
// files and folders (deflated members, optional traditional encryption,
// local DOS times, UTF-8 names that keep their case), and _unzipfile
// extracts every member, or one, into the current folder; the update uses
// zip_extract quietly. Extraction checks every member name first and
// writes nothing when one could land outside the current folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int ZIP_BLOCK = 16384;          // bytes moved at a time
constexpr int ZIP_MEMBER_NAME_MAX = 256;  // bytes of a member name
constexpr int ZIP_PASSWORD_MAX = 5291;

// What both commands fill. The texts are kernel memory blocks owned by the
// job; zip_job_free releases them.
struct zip_job {
    char *archive = nullptr;
    char *password = nullptr;   // null: no password
    int32_t overwrite = 0;
    int32_t level = 6;          // deflate level 1 to 9
    // Files to add in the order collected; the archive receives them in
    // the reverse order.
    std::vector<std::string> files;
    void *handle = nullptr;     // the open archive while writing
};

// Replaces a text of the job by a copy of text. 1000 when either is
// missing, 909 when memory runs out, else 0.
int zip_job_set_text(char **slot, const char *text);
// Releases the texts and the file list; null is ignored.
void zip_job_free(zip_job *job);

// Opens an archive for reading (an unzFile; null when it cannot be opened
// or holds no archive). What is no regular file (a FIFO, a device, a
// folder) is refused without waiting, with *irregular set (when given).
// With fd_out, the descriptor of the same file for raw reads goes there
// (the caller closes it), else -1.
void *zip_open_regular(const char *path, int *fd_out, bool *irregular);

// Extracts every member (member null) or the one member named (letter case
// of a to z ignored) into the current folder. 0 or a return code; quiet
// prints nothing.
int zip_extract(zip_job *job, const char *member, int quiet);

// True when a member name may be written below the current folder: not
// empty, at most 256 bytes, not absolute, no ".." component, no backslash,
// no NUL or other control byte.
bool zip_member_name_safe(const char *name, size_t len);
// The name as messages show it: control bytes as \xNN.
std::string zip_member_name_shown(const char *name, size_t len);

// The CRC-32 the archive records for the member of that exact name: 0,
// 601 when the archive cannot be opened or has no such member, 691 when
// its entry cannot be read.
int zip_member_crc(const char *archive, const char *member, uint32_t *crc);

// The names of the members of an open archive (an unzFile), in archive
// order: 0, or 691 when the listing cannot be read to its end.
int zip_list_members(void *archive, std::vector<std::string> *names);

// The entry name of a path: leading "/" removed.
std::string zip_entry_name(const std::string &path);
// DOS date and time of a file time taken as local time; 1980-01-01 for
// earlier times.
uint32_t zip_dos_time(int64_t seconds);
