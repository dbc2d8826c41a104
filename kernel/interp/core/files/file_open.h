// The file layer: the one routine that opens files by the names users type,
// the closing of descriptors (with the removal of downloaded copies), file
// deletion, the replace check, the removal of folder trees, and the file
// messages of return codes 601 to 699.
//
// Opening routines return a descriptor (0 or more) or the negated return
// code; with the quiet bit nothing is printed but the code is the same.
//
// No open here waits unheeded: a FIFO read as a stream is waited for in
// steps that notice Break, FOPEN_REGULAR and FOPEN_NO_SPECIAL refuse one at
// once, and a FIFO named as the target of any write is refused (601, "is
// not a regular file"). No read waits unheeded either: the readers' loops
// read through file_read_stoppable, which asks Break before every read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/interp/core/files/path_rules.h"

// Open flags.
enum : int {
    FOPEN_WRITE = 0x001,       // create or truncate, with the existence rules
    FOPEN_TEXT = 0x002,        // text mode (the same as binary on this system)
    FOPEN_DEVICE = 0x004,      // a name ending in ":" is a device: ":" dropped, no existence rules
    FOPEN_QUIET = 0x008,       // no messages
    FOPEN_REPLACE = 0x010,     // an existing file is erased first; a missing one gets a note
    FOPEN_UNUSED20 = 0x020,
    FOPEN_SYSFILE = 0x040,     // reading: a relative name not found is looked for by sysfile_find
    FOPEN_APPEND = 0x080,
    FOPEN_NOCHECKSUM = 0x100,  // no checksum test of a downloaded copy
    FOPEN_NO_URL = 0x200,      // a web address is refused
    FOPEN_UNUSED400 = 0x400,
    FOPEN_NO_EXIST_RULES = 0x800,  // write without "already exists" and without the replace step
    FOPEN_PUBLIC = 0x1000,     // copies: the file made is readable by all, writable by its owner only (0644)
    // Reading a file whole: the open never waits, and what is no regular
    // file (a FIFO, a device, a folder) is refused with 601 and the file
    // paragraph "is not a regular file".
    FOPEN_REGULAR = 0x2000,
    // Reading a file that must be a file (a dataset, a copy's source, a
    // checksum's file): a FIFO, whose open would wait for a writer, a
    // device (/dev/zero never ends) and a socket are refused at once with
    // 601 and "is not a regular file"; a folder goes on to the open's 603.
    FOPEN_NO_SPECIAL = 0x4000,
};

constexpr int FILE_URL_SLOTS = 10;

// State of the file layer, with the settings it reads.
struct file_layer_state {
    // Downloaded copies: -1 free, -2 being fetched, else the open descriptor.
    int url_slot[FILE_URL_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t unlink_counter = 1;      // number of the next rename-first deletion, 1..10,000
    uint8_t moveunlink = 1;          // set moveunlink
    int32_t unlinktimeout = 100;     // set unlinktimeout (milliseconds)
    int32_t postunlinktimeout = 0;   // set postunlinktimeout (milliseconds)
    uint8_t checksum = 0;            // set checksum
};
extern file_layer_state file_layer;

// The downloads behind the opening of a web address, which the network
// commands provide and set at start-up. A null entry is what the program
// does without them: no error to clear, a web address refused (632), no
// checksum to test.
struct file_url_hooks {
    // Clears the error the last download left.
    void (*error_clear)() = nullptr;
    // Copies the URL into the local file under the open flags: 0 or a
    // return code (after its message unless FOPEN_QUIET).
    int (*fetch)(const char *url, const char *local, int flags) = nullptr;
    // Tests a downloaded copy against the checksum published beside its
    // URL: 0 or a return code.
    int (*checksum)(const char *url, const char *local) = nullptr;
};
extern file_url_hooks file_url_hook;

// name is changed in place when it stands between double quotes (both are
// dropped). name_out (name_out_size bytes, may be null) receives the
// local name opened.
int file_open(char *name, int flags, char *name_out = nullptr, size_t name_out_size = PATH_BUF_SIZE);
int file_open_local(const char *name, int flags);
int file_open_append(const char *name, int flags);
// Opens a local path that a reader takes whole and whose missing file it
// reports its own way: the descriptor; -601 when the path is no regular
// file (a FIFO, a device, a socket, a folder), after "file NAME is not a
// regular file" unless quiet; -1 when it cannot be opened (errno set,
// nothing printed). The open never waits. With update the file is opened
// for reading and writing.
int file_open_whole(const char *path, const char *name, bool quiet = false, bool update = false);
// No messages: the descriptor or -1 (also for a FIFO, which is not waited
// for).
int file_open_rw(const char *name, int flags);
int file_open_flags(const char *name, int oflags);
int file_open_mode(const char *name, int oflags, int pmode);
int url_open_read(const char *url, int flags, char *name_out = nullptr, size_t name_out_size = PATH_BUF_SIZE);
// The read of every loop that reads a file by its name: Break is asked
// before each read (the host's events pumped now and then), and a pipe, a
// FIFO or a device that sends nothing is waited for in steps that notice
// it, so that no input, endless or silent, holds the session. The bytes
// read, 0 at the end, -1 after a failed read (errno set), -2 when Break
// was pressed (the reader then ends with code 1).
long file_read_stoppable(int fd, void *buf, size_t n);
// The same, reading on until n bytes are had or the input ends (the short
// count then), as fd_read_all does; -1 and -2 as above. *kept, when given,
// receives the bytes read before a -1 or -2, so that a reader that stays
// open (a file handle on a pipe) keeps what had come before Break.
long file_read_full(int fd, void *buf, size_t n, size_t *kept = nullptr);
// Closes a descriptor; the copy of a downloaded URL is deleted with it.
int file_close(int fd);
// 0 when the file was deleted, non-zero otherwise.
int file_unlink(const char *name);
// 0 when a new file of that name can be made (an existing one is deleted),
// else 608 (with its message when verbose). A symbolic link is deleted as
// a link, what it names kept. What is no regular file (a device, a FIFO, a
// folder) is never deleted: 608. (The writers refuse a FIFO or a folder
// before, by file_write_target.)
int file_check_replace(const char *name, int verbose);
// The paragraph of a file that exists but could not be deleted ("file NAME
// cannot be modified or erased; likely cause is read-only directory or
// file") in the error style; returns 608.
int file_erase_refused(const char *name);
// Deletes a folder with everything below it; symbolic links are removed
// as links and never followed. 0, or non-zero when something remained.
int path_remove_tree(const char *path);
// Replacing a file whole: the new bytes go to a temporary file in the
// target's folder, which is renamed over the target only once it is
// complete, so a failed write leaves the old file as it was. path is a
// local path ("~" already expanded). file_temp_beside gives the descriptor
// of a new temporary file (with the permissions of an existing target, else
// those of a new file) and its name in *temp, or -1 with errno set;
// file_rename_over moves the closed temporary file onto path: 0, or -1
// after removing the temporary file (also when path is a device, a FIFO or
// a socket, whose node is never replaced).
int file_temp_beside(const char *path, std::string *temp);
// Removes from the folder dir the temporary files of file_temp_beside that
// a writer left when it was killed: only regular files (links are never
// followed) of this user, named exactly as that routine names them, whose
// process is gone (no process has its id, or the one that has it started
// later and does not hold the file open) and that have not changed for a
// minute. file_temp_beside calls it for the folder it writes in.
void file_temp_sweep(const char *dir);
int file_rename_over(const std::string &temp, const char *path);

// A file written whole under the existence rules of file_open with
// FOPEN_WRITE: without replace an existing file is refused (602, "already
// exists"); with it a missing one gets the "(note: file ... not found)"
// line and an existing one must be writable (608 otherwise). The bytes go
// to a temporary file beside the target, which file_out_commit moves onto
// it; file_out_abandon drops it. So a writer that fails or is interrupted
// leaves the old file, or no file, as it was. What is there is judged by
// file_write_target: a symbolic link is replaced as a link, never written
// through; a device is written in place; a FIFO or a folder is refused
// (601, "is not a regular file"), as by every write of the file layer.
struct file_out {
    int fd = -1;
    std::string name;   // as typed, for messages
    std::string path;   // the target's local path
    std::string temp;   // the temporary file; empty when writing the target itself
};
// 0, or the code after its message (none with FOPEN_QUIET in flags).
int file_out_open(file_out *f, const char *name, bool replace, int flags = 0);
// Closes the file and moves it onto the target. 0; 693 when the close
// fails, 603 when the move fails (the temporary file removed, nothing
// printed).
int file_out_commit(file_out *f);
// Closes and removes what was written; the target is left as it was.
void file_out_abandon(file_out *f);
// The local path of a typed name ("~" expanded, a leading double quote
// dropped); false when it does not fit the path buffer.
bool file_local_path(const char *name, std::string *out);

// True when the typed name ("~" expanded, a leading double quote dropped)
// is a FIFO; nothing is opened.
bool file_names_fifo(const char *name);
// True when the typed name is a FIFO, a device or a socket (symbolic links
// followed), what FOPEN_NO_SPECIAL refuses; nothing is opened.
bool file_names_special(const char *name);
// True when the typed name names something that exists and is no regular
// file (a FIFO, a device, a socket, a folder; symbolic links followed);
// nothing is opened. For the commands that hand a file on to a library or
// a window that would open it blocking.
bool file_names_irregular(const char *name);
// What a writer finds where it is to write: the entry of that name itself,
// a symbolic link not followed.
enum file_entry_kind {
    ENTRY_NONE,       // nothing of that name
    ENTRY_REGULAR,    // a regular file
    ENTRY_LINK,       // a symbolic link, dangling or to a regular file
    ENTRY_DEVICE,     // a character or block device named as itself
    ENTRY_IRREGULAR,  // a FIFO, a socket, a folder, or a link to one of them or to a device
};
file_entry_kind file_entry_at(const char *path);
// The one rule of every writer for what is already at path (name as typed,
// for messages): a FIFO, a socket, a folder, or a link to one of them or to
// a device is no file to write (601, "is not a regular file"); anything
// else that is there, a symbolic link too, dangling or not, is an existing
// entry, refused without replace (602, "already exists"). 0 when the writer
// may go on (then *kind, when given, says what is there). A link is never
// written through: with replace the link itself is replaced (the new file
// made beside and renamed over it, or made anew once the link is removed),
// and what it names is left as it was. Messages unless FOPEN_QUIET.
int file_write_target(const char *name, const char *path, bool replace, int flags, file_entry_kind *kind = nullptr);
// The same for a writer that adds to the end of what is there: a missing
// entry is made, a regular file (or a device) is added to; a symbolic link
// or anything else is no file to add to (601). 0 or the code, as above.
int file_append_target(const char *name, const char *path, int flags, file_entry_kind *kind = nullptr);

// True when an open failed with err for want of a descriptor: the
// process's limit (EMFILE, `ulimit -n`) or the system's (ENFILE) was
// reached. No fault of the file, which may well exist and be writable.
bool file_no_descriptor(int err);
// The report of an open of name that failed with errno err, for a caller
// whose code for that failure is rc (601 for a reader, 603 or 608 for a
// writer): with no descriptor left (or rc 681, which a quiet open gave),
// 681 and "too many open files"; otherwise rc and its file message. Nothing printed when quiet. Returns
// the code.
int file_open_failed(int rc, const char *name, int err, bool quiet = false);

// The words of the file paragraph of a name that is no regular file.
inline constexpr const char *FILE_NOT_REGULAR = "is not a regular file";
// The file paragraph "file NAME is not a regular file" in the error style
// (the output level kept); returns 601.
int file_not_regular(const char *name);

// The file paragraph: "file <name> <msg>" with a hanging indent, in the
// error style. msg is KMCL; the name is plain text.
void file_error_msg(const char *name, const char *msg);
// The standard file message of a return code; returns rc.
int file_error_rc(int rc, const char *name);
