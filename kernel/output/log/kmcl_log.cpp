// Log-file sets of the output stream: changing a set, attaching and
// detaching KMCL and text logs, buffering the copies and writing them out.
#include "kernel/output/log/kmcl_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/log/log_records.h"
#include "kernel/output/output_state.h"

kmcl_log_state kmcl_log;

namespace {

// Remembers a descriptor whose write failed, once, for the log commands to
// report.
void note_failure(int fd, int err)
{
    for (int i = 0; i < kmcl_log.failed_count; ++i)
        if (kmcl_log.failed_fd[i] == fd)
            return;
    if (kmcl_log.failed_count < (int)(sizeof kmcl_log.failed_fd / sizeof kmcl_log.failed_fd[0])) {
        kmcl_log.failed_errno[kmcl_log.failed_count] = err;
        kmcl_log.failed_fd[kmcl_log.failed_count++] = fd;
    }
}

// Writes all bytes at the end of the file; true when all were written.
// On failure *err holds the system's reason (0 for a short write).
bool write_at_end(int fd, const char *bytes, int32_t count, int *err)
{
    lseek(fd, 0, SEEK_END);
    errno = 0;
    if (log_write_all(fd, bytes, count))
        return true;
    *err = errno;
    return false;
}

// The directives that make a newly attached (or left) KMCL log continue in
// the look of the output around it.
std::string state_directives(const kmcl_stream *s)
{
    std::string out = "{kmcl}\n";
    uint16_t style = s->style;
    if (!s->line_empty && s->runs[0] >= 1)
        style = s->runs[2];
    switch (style & KMCL_ST_CLASS) {
    case 1: out += "{res}"; break;
    case 2: out += "{txt}"; break;
    case 4: out += "{err}"; break;
    case 5: out += "{com}"; break;
    default: out += "{err}"; break;
    }
    if (style & KMCL_ST_ITALIC)
        out += "{it}";
    else if (style & KMCL_ST_BOLD)
        out += "{bf}";
    else
        out += "{sf}";
    out += (style & KMCL_ST_UL) ? "{ul on}" : "{ul off}";
    switch (s->mode) {
    case KMCL_MODE_ASIS:
        out += "{asis}\n";
        break;
    case KMCL_MODE_PARA: {
        // A line that holds no text yet has already been indented, and the
        // first-line indent has moved on to the following lines' one: the
        // text that comes next starts at the current line's own indent.
        int first = s->first_indent;
        if (s->line_empty) {
            first = 0;
            while (first < s->line_length && s->line_text[first] == ' ')
                ++first;
        }
        char p[64];
        std::snprintf(p, sizeof p, "{p %d %d %d}\n", first, s->next_indent,
                      s->saved_width - s->line_width);
        out += p;
        break;
    }
    case KMCL_MODE_OLDHELP:
        out += "{k6hlp}\n";
        break;
    default:
        break;
    }
    return out;
}

}  // namespace

int logset_update(log_file_set *set, int fd, int kind)
{
    for (int i = 0; i < set->count; ++i) {
        if (set->fd[i] != fd)
            continue;
        if (kind == LOGSET_ADD)
            return 0;
        for (int j = i; j + 1 < set->count; ++j) {
            set->fd[j] = set->fd[j + 1];
            set->open[j] = set->open[j + 1];
        }
        --set->count;
        set->fd[set->count] = 0;
        set->open[set->count] = 0;
        return 0;
    }
    if (kind != LOGSET_ADD || set->count >= LOGSET_MAX)
        return 1;
    set->fd[set->count] = fd;
    set->open[set->count] = 1;
    ++set->count;
    return 0;
}

int kmcl_log_attach(int fd, int how)
{
    kmcl_stream *s = out_state.results_stream;
    if (!s || s->logs_locked)
        return 1;
    if (how != LOG_DETACH_NOFLUSH)
        kmcl_log_buffer_out(&s->kmcl_logs, s->kmcl_log_buffer);
    if (logset_update(&s->kmcl_logs, fd, how == LOG_ATTACH ? LOGSET_ADD : LOGSET_REMOVE))
        return 1;
    // Failures of these writes are ignored: the file either stops at the
    // next real write or has just left the set.
    std::string head = state_directives(s);
    int err = 0;
    write_at_end(fd, head.data(), (int32_t)head.size(), &err);
    return 0;
}

int kmcl_text_log_attach(kmcl_stream *s, int fd, int how)
{
    if (!s || s->logs_locked)
        return 1;
    if (how != LOG_DETACH_NOFLUSH)
        kmcl_log_buffer_out(&s->text_logs, s->text_log_buffer);
    return logset_update(&s->text_logs, fd, how == LOG_ATTACH ? LOGSET_ADD : LOGSET_REMOVE);
}

void logset_flush_buffer(log_file_set *set, const char *bytes, int32_t count)
{
    if (!set || count <= 0)
        return;
    for (int i = 0; i < set->count; ++i) {
        if (!set->open[i])
            continue;
        int err = 0;
        if (!write_at_end(set->fd[i], bytes, count, &err)) {
            set->open[i] = 0;
            note_failure(set->fd[i], err);
        }
    }
}

bool kmcl_text_log_html = false;

int logset_write(log_file_set *set, const char *bytes, int32_t count)
{
    if (!set || count <= 0)
        return 0;
    for (int i = 0; i < set->count; ++i) {
        if (!set->open[i])
            continue;
        int err = 0;
        if (!write_at_end(set->fd[i], bytes, count, &err)) {
            set->open[i] = 0;
            note_failure(set->fd[i], err);
            return -1;
        }
    }
    return 0;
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
    if (!set || !buf || count <= 0)
        return;
    if (count > LOG_BUFFER_SIZE) {
        kmcl_log_buffer_out(set, buf);
        logset_flush_buffer(set, bytes, count);
        return;
    }
    if (buf->used + count > LOG_BUFFER_SIZE)
        kmcl_log_buffer_out(set, buf);
    std::memcpy(buf->bytes + buf->used, bytes, (size_t)count);
    buf->used += count;
}

void kmcl_log_write(log_file_set *set, log_buffer *buf, const char *bytes, int32_t count)
{
    // The copy keeps the bytes as written: logs end their lines with LF.
    kmcl_log_append(set, buf, bytes, count);
}

int kmcl_text_log_write(const char *text, int add_newline)
{
    kmcl_stream *s = out_state.current_stream;
    if (!s)
        return 0;
    if (out_state.output_level >= out_state.quiet_level)
        kmcl_flush(s);
    if (s->text_logs.count == 0)
        return 0;
    if (logset_write(&s->text_logs, text, (int32_t)std::strlen(text)))
        return -1;
    if (add_newline)
        return logset_write(&s->text_logs, KMCL_LOG_EOL, 1);
    return 0;
}

int kmcl_log_take_failure()
{
    int err = 0;
    return kmcl_log_take_failure_errno(&err);
}

bool kmcl_log_forget_failure(int fd)
{
    for (int i = 0; i < kmcl_log.failed_count; ++i) {
        if (kmcl_log.failed_fd[i] != fd)
            continue;
        for (int j = i + 1; j < kmcl_log.failed_count; ++j) {
            kmcl_log.failed_fd[j - 1] = kmcl_log.failed_fd[j];
            kmcl_log.failed_errno[j - 1] = kmcl_log.failed_errno[j];
        }
        --kmcl_log.failed_count;
        return true;
    }
    return false;
}

int kmcl_log_take_failure_errno(int *err)
{
    if (kmcl_log.failed_count == 0)
        return -1;
    int fd = kmcl_log.failed_fd[0];
    *err = kmcl_log.failed_errno[0];
    for (int i = 1; i < kmcl_log.failed_count; ++i) {
        kmcl_log.failed_fd[i - 1] = kmcl_log.failed_fd[i];
        kmcl_log.failed_errno[i - 1] = kmcl_log.failed_errno[i];
    }
    --kmcl_log.failed_count;
    return fd;
}
