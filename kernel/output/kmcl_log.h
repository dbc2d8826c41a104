// Log-file sets of an output stream: the descriptors a stream copies its
// raw KMCL and its rendered lines to, and the 512-byte buffers that gather
// those copies. The attach/detach operations and the writing itself belong
// to the log commands, which come later; until then no set ever holds a
// file, and the hooks below find nothing to write to.
#pragma once
#include <cstdint>

struct log_file_set {
    int32_t count = 0;      // attached files, 0 to 5
    int32_t fd[5] = {};     // descriptors, in the order they were attached
    uint8_t open[5] = {};   // 1 while the file accepts writes
};

struct log_buffer {
    int32_t used = 0;       // bytes gathered
    char bytes[512];
};

// Append bytes to a set's buffer (the stream's KMCL copy and text copy).
void kmcl_log_append(log_file_set *set, log_buffer *buf, const char *bytes, int32_t count);
// The same, turning a final LF into CR LF.
void kmcl_log_write(log_file_set *set, log_buffer *buf, const char *bytes, int32_t count);
// Write bytes to every open file of a set.
void logset_flush_buffer(log_file_set *set, const char *bytes, int32_t count);
// Write a buffer out to its set and empty it.
void kmcl_log_buffer_out(log_file_set *set, log_buffer *buf);
