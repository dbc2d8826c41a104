// Log-file sets of an output stream: every stream copies its raw KMCL to up
// to five KMCL logs and its finished lines, as plain text, to up to five
// text logs. A set holds the attached descriptors; a 512-byte buffer per
// set gathers the copies, written out when it would overflow, at a flush,
// before a set changes and when the stream is freed. Every write first
// moves to the end of its file, so other writers of the same file are
// never overwritten. Log lines end with LF.
#pragma once
#include <cstdint>

struct kmcl_stream;

constexpr int LOGSET_MAX = 5;           // files per set
constexpr int LOG_BUFFER_SIZE = 512;
constexpr char KMCL_LOG_EOL[] = "\n";   // line end of text and KMCL logs

struct log_file_set {
    int32_t count = 0;              // attached files, 0 to 5
    int32_t fd[LOGSET_MAX] = {};    // descriptors, in the order they were attached
    uint8_t open[LOGSET_MAX] = {};  // 1 while the file accepts writes; 0 after a write failed
};

struct log_buffer {
    int32_t used = 0;               // bytes gathered
    char bytes[LOG_BUFFER_SIZE];
};

// Kinds of logset_update and the ways of the attach calls.
enum : int { LOGSET_ADD = 1, LOGSET_REMOVE = 2 };
enum : int { LOG_ATTACH = 1, LOG_DETACH = 2, LOG_DETACH_NOFLUSH = 3 };

// The module's state: descriptors whose writes failed and that the log
// commands have not reported yet.
struct kmcl_log_state {
    int32_t failed_count = 0;
    int32_t failed_fd[2 * LOGSET_MAX] = {};
    int32_t failed_errno[2 * LOGSET_MAX] = {};   // the system's reason for each failure
};
extern kmcl_log_state kmcl_log;

// Adds (kind 1) or removes (kind 2) a descriptor; returns 1 when refused
// (a sixth file, or removing one that is not there), else 0. Adding one
// that is there already changes nothing and succeeds.
int logset_update(log_file_set *set, int fd, int kind);

// Attaches (how 1) or detaches (how 2: after writing the buffer out; how 3:
// without) a descriptor to the KMCL log set of the Results stream. The file
// then receives the header and the directives of the stream's current look.
// 1 when refused (logs locked, or the set refuses), else 0.
int kmcl_log_attach(int fd, int how);
// The same for the text log set of a stream; nothing is written to the file.
int kmcl_text_log_attach(kmcl_stream *s, int fd, int how);

// Appends bytes to a set's buffer; more than 512 bytes go out at once,
// after what the buffer held.
void kmcl_log_append(log_file_set *set, log_buffer *buf, const char *bytes, int32_t count);
// The same for the stream's KMCL copy (its line ends are already LF).
void kmcl_log_write(log_file_set *set, log_buffer *buf, const char *bytes, int32_t count);
// Writes bytes to every open file of a set; a file whose write comes up
// short stops receiving anything.
void logset_flush_buffer(log_file_set *set, const char *bytes, int32_t count);
// Writes a buffer out to its set and empties it.
void kmcl_log_buffer_out(log_file_set *set, log_buffer *buf);
// Writes bytes to the open files of a set, stopping at the first failure;
// 0, or -1 when a file failed.
int logset_write(log_file_set *set, const char *bytes, int32_t count);
// Writes a text straight into the text logs of the current stream, with a
// line end when add_newline is set; 0 or -1.
int kmcl_text_log_write(const char *text, int add_newline);

// While set, the finished lines a stream copies to its text logs are
// written as HTML text (&, < and > as entities): the logs then hold an
// HTML document around them (_dyndo).
extern bool kmcl_text_log_html;

// Takes the recorded write failure of one descriptor out of the list (its
// owner reports it itself); true when one was recorded.
bool kmcl_log_forget_failure(int fd);
// Takes the next descriptor whose write failed and that is not yet
// reported; -1 when none.
int kmcl_log_take_failure();
// The same with the system's error number of the failed write (0 when a
// write came up short without one).
int kmcl_log_take_failure_errno(int *err);
