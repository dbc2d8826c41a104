// Log hooks of the output stream. Files are attached only by the log
// commands, which are not part of the kernel yet, so every set is empty:
// each hook checks the set and returns without writing. The buffers are
// still kept exact so that the stream's flush and free paths are the real
// ones.
#include "kernel/output/kmcl_log.h"

#include <cstring>

void logset_flush_buffer(log_file_set *set, const char *bytes, int32_t count)
{
    // No descriptor can be attached yet, so there is nothing to write to.
    (void)bytes;
    if (!set || count <= 0 || set->count == 0)
        return;
}

void kmcl_log_buffer_out(log_file_set *set, log_buffer *buf)
{
    if (!buf || buf->used == 0)
        return;
    logset_flush_buffer(set, buf->bytes, buf->used);
    buf->used = 0;
}

void kmcl_log_append(log_file_set *set, log_buffer *buf, const char *bytes, int32_t count)
{
    if (!set || !buf || count <= 0 || set->count == 0)
        return;
    if (count > (int32_t)sizeof buf->bytes) {
        kmcl_log_buffer_out(set, buf);
        logset_flush_buffer(set, bytes, count);
        return;
    }
    if (buf->used + count > (int32_t)sizeof buf->bytes)
        kmcl_log_buffer_out(set, buf);
    std::memcpy(buf->bytes + buf->used, bytes, (size_t)count);
    buf->used += count;
}

void kmcl_log_write(log_file_set *set, log_buffer *buf, const char *bytes, int32_t count)
{
    if (!set || count <= 0 || set->count == 0)
        return;
    if (bytes[count - 1] == '\n') {
        kmcl_log_append(set, buf, bytes, count - 1);
        kmcl_log_append(set, buf, "\r\n", 2);
    } else {
        kmcl_log_append(set, buf, bytes, count);
    }
}
