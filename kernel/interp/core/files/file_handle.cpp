#include "kernel/interp/core/files/file_handle.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

constexpr int HANDLE_NAME_CHARS = 32;
constexpr const char SPECIAL_CHARS[] = "\\!#$%^&*()-+=[]{}:;,'\"~<>?/|@.";

const char *handle_name(const file_handle *h)
{
    return nobj_record(const_cast<file_handle *>(h))->name;
}

// Brings a read-and-write handle's buffer into direction to_output; 0 or
// 691 after the message.
int switch_direction(file_handle *h, bool to_output)
{
    if (h->io_error) return err_report(691);
    if (h->mode != FH_READ_WRITE || (h->buffer_is_output != 0) == to_output) return 0;
    int64_t logical = filehandle_tell(h);
    if (logical < 0) {
        h->io_error = 1;
        return err_report(691);
    }
    if (h->buffer_is_output) {
        if (filehandle_flush(h)) return err_report(691);
    } else {
        h->pos = h->len = 0;
        h->eof = 0;
    }
    if (lseek(h->descriptor, static_cast<off_t>(logical), SEEK_SET) < 0) {
        h->io_error = 1;
        return err_report(691);
    }
    h->buffer_is_output = to_output ? 1 : 0;
    return 0;
}

}  // namespace

bool filehandle_name_has_special(const char *name)
{
    return std::strpbrk(name, SPECIAL_CHARS) != nullptr;
}

int filehandle_name_check(const char *name)
{
    bool ok = name && name[0];
    if (ok) {
        int64_t invalid = 0;
        int64_t n = static_cast<int64_t>(std::strlen(name));
        ok = ustr_count_chars(name, n, &invalid) + invalid <= HANDLE_NAME_CHARS;
        ok = ok && !filehandle_name_has_special(name);
        ok = ok && (name[0] == '_' || ustr_starts_with_letter(name, n) == 1);
        ok = ok && std::strcmp(name, "_all") != 0;
    }
    if (ok) return 0;
    err_print("\"" + std::string(name ? name : "") + "\" invalid file-handle name\n");
    return 198;
}

int filehandle_lookup(const char *name, file_handle **out)
{
    *out = nullptr;
    if (int rc = filehandle_name_check(name)) return rc;
    auto *h = static_cast<file_handle *>(nobj_find(name, NOBJ_FILE_HANDLE, nullptr));
    if (!h) {
        err_print("file handle ");
        return err_not_found(name);
    }
    *out = h;
    return 0;
}

int filehandle_lookup_read(const char *name, file_handle **out)
{
    if (int rc = filehandle_lookup(name, out)) return rc;
    file_handle *h = *out;
    if (h->mode == FH_WRITE) {
        err_print("may not read from write-only file handle " + std::string(name) + "\n");
        return 198;
    }
    if (h->io_error) return err_report(691);
    return switch_direction(h, false);
}

int filehandle_lookup_write(const char *name, file_handle **out)
{
    if (int rc = filehandle_lookup(name, out)) return rc;
    file_handle *h = *out;
    if (h->mode == FH_READ) {
        err_print("may not write to read-only file handle " + std::string(name) + "\n");
        return 198;
    }
    if (h->io_error) return err_report(691);
    return switch_direction(h, true);
}

int64_t filehandle_tell(const file_handle *h)
{
    off_t at = lseek(h->descriptor, 0, SEEK_CUR);
    if (at < 0) return -1;
    return static_cast<int64_t>(at) + (h->buffer_is_output ? h->pos : -(h->len - h->pos));
}

bool filehandle_flush(file_handle *h)
{
    if (h->io_error) return true;
    if (h->mode == FH_READ || !h->buffer_is_output || h->pos == 0) return false;
    int n = h->pos;
    int wrote = fd_write_all(h->descriptor, h->buffer, n);
    h->pos = h->len = 0;
    if (wrote != n) {
        h->io_error = 1;
        return true;
    }
    return false;
}

bool filehandle_write(file_handle *h, const void *bytes, int64_t n)
{
    if (h->mode == FH_READ) return true;
    if (n <= 0) return false;
    if (h->io_error) return true;
    if (!h->buffer_is_output) {
        // Output begins where the reader stands, not where the descriptor
        // has read ahead to.
        if (h->mode == FH_READ_WRITE && h->pos < h->len &&
            lseek(h->descriptor, -static_cast<off_t>(h->len - h->pos), SEEK_CUR) < 0) {
            h->io_error = 1;
            return true;
        }
        h->pos = h->len = 0;
        h->column = 0;
        h->buffer_is_output = 1;
    } else if (h->pos == FILE_HANDLE_BUFFER && filehandle_flush(h)) {
        return true;
    }
    const auto *p = static_cast<const uint8_t *>(bytes);
    while (n > FILE_HANDLE_BUFFER - h->pos) {
        if (h->pos > 0) {
            int room = FILE_HANDLE_BUFFER - h->pos;
            std::memcpy(h->buffer + h->pos, p, static_cast<size_t>(room));
            h->pos = FILE_HANDLE_BUFFER;
            p += room;
            n -= room;
            h->column += room;
            if (filehandle_flush(h)) return true;
        } else {
            if (fd_write_all(h->descriptor, p, FILE_HANDLE_BUFFER) != FILE_HANDLE_BUFFER) {
                h->io_error = 1;
                return true;
            }
            p += FILE_HANDLE_BUFFER;
            n -= FILE_HANDLE_BUFFER;
            h->column += FILE_HANDLE_BUFFER;
        }
    }
    std::memcpy(h->buffer + h->pos, p, static_cast<size_t>(n));
    h->pos += static_cast<int32_t>(n);
    h->column += static_cast<int32_t>(n);
    return false;
}

int filehandle_fill(file_handle *h)
{
    if (h->io_error) return FH_FILL_ERROR;
    if (h->pos < h->len) return FH_FILL_DATA;
    if (h->eof) return FH_FILL_END;
    h->pos = 0;
    // Break is asked before every read: a FIFO whose writer stops sending
    // does not hold the session. After Break the input ends for this read
    // (not for good); the command then ends with Break's code, and the
    // bytes that had come stay in the buffer for the next read: a pipe
    // cannot give them again.
    size_t kept = 0;
    const int got = static_cast<int>(file_read_full(h->descriptor, h->buffer, FILE_HANDLE_BUFFER, &kept));
    if (got == -2) {
        h->len = static_cast<int32_t>(kept);
        return FH_FILL_END;
    }
    if (got < 0) {
        h->io_error = 1;
        h->len = 0;
        return FH_FILL_ERROR;
    }
    h->len = got;
    if (got == 0) {
        h->eof = 1;
        return FH_FILL_END;
    }
    return FH_FILL_DATA;
}

int64_t filehandle_read(file_handle *h, void *dest, int64_t n, bool binary_required)
{
    if (n <= 0) return 0;
    if (h->mode == FH_WRITE) return -3;
    if (binary_required && !h->binary) return -2;
    if (h->mode == FH_READ_WRITE && h->buffer_is_output && filehandle_flush(h)) return -1;
    auto *out = static_cast<uint8_t *>(dest);
    int64_t done = 0;
    while (done < n) {
        int f = filehandle_fill(h);
        if (f == FH_FILL_ERROR) return -1;
        if (f == FH_FILL_END) break;
        int64_t take = std::min<int64_t>(n - done, h->len - h->pos);
        std::memcpy(out + done, h->buffer + h->pos, static_cast<size_t>(take));
        h->pos += static_cast<int32_t>(take);
        done += take;
    }
    return done;
}

void filehandle_discard(file_handle *h)
{
    filehandle_flush(h);
    file_close(h->descriptor);
    nobj_free(h);
}

void filehandle_close_temporary(int32_t level)
{
    char name[NOBJ_NAME_MAX + 1];
    void *p = nobj_iterate(nullptr, name, NOBJ_FILE_HANDLE, nullptr);
    while (p) {
        void *next = nobj_iterate(p, name, NOBJ_FILE_HANDLE, nullptr);
        if (temp_name_is_newer(handle_name(static_cast<file_handle *>(p)), level))
            filehandle_discard(static_cast<file_handle *>(p));
        p = next;
    }
}
