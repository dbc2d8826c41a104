// The serset store: slots, the current serset's header and record window,
// and the temporary files behind them.
#include "kernel/graphics/serset/serset_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"

// Slot 0 is a real serset, so "none" has to be -1 and cannot be left to zero initialisation.
serset_store serset_sys = [] {
    serset_store s{};
    s.current = -1;
    return s;
}();

namespace {

std::string serset_file_name(int32_t number)
{
    char buf[PATH_BUF_SIZE];
    if (temp_filename(buf, 'J', number, 0, sizeof buf) != 0) return std::string();
    return buf;
}

// Packs the variables without alignment gaps: double, float, byte get offsets 0, 8 and 12, and
// lrecl is 13. Numbers may therefore lie at unaligned addresses, which is why they are copied in
// and out with memcpy. Must be run again whenever the types in the header change.
void serset_layout()
{
    serset_store &s = serset_sys;
    int32_t off = 0;
    for (int j = 0; j < s.hdr.K; ++j) {
        s.offsets[j] = off;
        off += storage_type_width(s.hdr.type[j]);
    }
    s.lrecl = off;
}

// Only resets the state. It neither writes nor closes anything, so callers flush and close, or
// unlink, beforehand.
void serset_set_none()
{
    serset_store &s = serset_sys;
    s.current = -1;
    s.in_use = 0;
    // 0 stands for "file not open"; serset_open_file relies on it.
    s.fd = 0;
    s.file_name.clear();
    s.hdr.K = s.hdr.N = 0;
    s.window_first = 0;
    s.window_changed = s.header_changed = 0;
}

bool write_at(int fd, int64_t pos, const void *bytes, int64_t n)
{
    if (::lseek(fd, pos, SEEK_SET) != pos) return false;
    const char *p = static_cast<const char *>(bytes);
    while (n > 0) {
        // Pieces of at most 1 MiB keep the count within an int; 2.5 MiB goes out as three writes.
        const int piece = n > (1 << 20) ? (1 << 20) : static_cast<int>(n);
        if (fd_write_all(fd, p, piece) != piece) return false;
        p += piece;
        n -= piece;
    }
    return true;
}

// Opens (creating exclusively on first use) the current serset's file. A
// name already taken by a file that this serset did not make is passed
// over for the next file number, so no file of another owner is touched.
bool serset_open_file()
{
    serset_store &s = serset_sys;
    if (s.fd != 0) return true;
    serset_slot &sl = s.slot[s.current];
    // The slot's file was made earlier, so it is opened without O_CREAT: if it has vanished, that
    // is an error and not a reason to start an empty one.
    if (sl.file_exists) {
        const int fd = ::open(s.file_name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return false;
        s.fd = fd;
        return true;
    }
    for (int tries = 0; tries < 1000; ++tries) {
        const int fd = ::open(s.file_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            s.fd = fd;
            sl.file_exists = 1;
            return true;
        }
        // Only a name already taken is worth another try; any other error would meet the next name
        // as well.
        if (errno != EEXIST) return false;
        // The slot's number and file_name change together, since serset_use and serset_drop
        // rebuild the name from the number.
        sl.file_number = ++s.file_counter;
        s.file_name = serset_file_name(sl.file_number);
    }
    return false;
}

void fill_missing_record(char *rec)
{
    const serset_store &s = serset_sys;
    for (int j = 0; j < s.hdr.K; ++j) {
        char *p = rec + s.offsets[j];
        const storage_type t = s.hdr.type[j];
        switch (t) {
        case ST_DOUBLE: {
            const double d = missing_double(0);
            std::memcpy(p, &d, 8);
            break;
        }
        case ST_FLOAT: {
            const float f = missing_float(0);
            std::memcpy(p, &f, 4);
            break;
        }
        case ST_LONG: {
            const int32_t x = missing_long(0);
            std::memcpy(p, &x, 4);
            break;
        }
        case ST_INT: {
            const int16_t x = missing_int(0);
            std::memcpy(p, &x, 2);
            break;
        }
        case ST_BYTE: {
            const int8_t x = missing_byte(0);
            std::memcpy(p, &x, 1);
            break;
        }
        default:
            // Strings are filled with zero bytes, which read back as empty.
            std::memset(p, 0, static_cast<size_t>(storage_type_width(t)));
        }
    }
}

// The system missing value ".", the smallest missing double.
constexpr double DOT = 0x1p1023;

// The range only grows: overwriting a value in a record does not shrink it again. The min and max
// in the header are thus bounds over everything stored so far.
inline void widen(int j, double x)
{
    serset_header &h = serset_sys.hdr;
    if (x < h.min[j]) h.min[j] = x;
    if (x > h.max[j]) h.max[j] = x;
}

}  // namespace

// Reading the failure also clears it, so each failure is reported once.
bool serset_io_failed()
{
    const bool f = serset_sys.io_failed != 0;
    serset_sys.io_failed = 0;
    serset_sys.io_errno = 0;
    return f;
}

int serset_io_check(int rc)
{
    // Has to be read before serset_io_failed(), which clears the errno along with the flag.
    const int why = serset_sys.io_errno;
    serset_sys.io_errno = 0;
    // Without a pending failure the caller's own code passes through, so 0 simply asks whether the
    // reads and writes so far have worked. A pending failure takes precedence over rc.
    if (!serset_io_failed()) return rc;
    // A file past the file-size limit is a full disk to its writer.
    if (why == ENOSPC || why == EDQUOT || why == EFBIG) {
        err_print("insufficient disk space\n");
        return 699;
    }
    err_print("I/O error on the serset's temporary file\n");
    return 691;
}

// Writes what has changed in memory to the file, which is created here if this is the first write.
// It prints nothing: a failure returns 691 and stays pending until serset_io_check turns it into a
// message. Callers that only move the window pass false, which spares a header write for each
// move.
int serset_flush(bool with_header)
{
    serset_store &s = serset_sys;
    if (!s.in_use) return 0;
    bool ok = true;
    if (with_header && s.header_changed) {
        s.header_changed = 0;
        if (!serset_open_file()) ok = false;
        else {
            // A copy is written so that reserved and padding bytes reach the file as zeros while
            // the header in memory keeps its own.
            serset_header copy = s.hdr;
            std::memset(copy.reserved, 0, sizeof copy.reserved);
            std::memset(copy.pad1, 0, sizeof copy.pad1);
            if (!write_at(s.fd, 0, &copy, SERSET_HEADER_BYTES)) ok = false;
        }
        // The mark is set again, so a later flush retries the header.
        if (!ok) s.header_changed = 1;
    }
    if (s.window_changed) {
        s.window_changed = 0;
        // A window that starts at N holds no record.
        if (s.window_first < s.hdr.N) {
            // Only records that exist are written, at most one window of them. With 10 records of
            // 8 bytes and window_first = 4, that is 48 bytes.
            const int64_t n = std::min<int64_t>(static_cast<int64_t>(s.hdr.N - s.window_first) * s.lrecl, SERSET_WINDOW);
            if (!serset_open_file() ||
                !write_at(s.fd, SERSET_HEADER_BYTES + static_cast<int64_t>(s.window_first) * s.lrecl, s.window, n))
                ok = false;
        }
    }
    if (!ok) {
        // The errno of the first failure is kept, because later ones are often only its
        // consequences.
        if (!s.io_failed) s.io_errno = errno;
        s.io_failed = 1;
        return 691;
    }
    return 0;
}

// Saves and closes the current serset but keeps its slot and file, so serset_use can bring it
// back. It returns no code: a failed write or close stays pending for the next serset_io_check.
void serset_release()
{
    serset_store &s = serset_sys;
    if (s.in_use) {
        serset_flush(true);
        if (s.fd > 0 && ::close(s.fd) != 0) {
            if (!s.io_failed) s.io_errno = errno;
            s.io_failed = 1;
        }
    }
    serset_set_none();
}

// First step in building a serset: then serset_add_var for each variable, serset_new to claim a
// slot, and serset_append for the records. The release must come first, since clearing K and N
// would otherwise spoil the header still to be written.
void serset_header_clear()
{
    serset_release();
    serset_sys.hdr.K = serset_sys.hdr.N = 0;
}

// Makes slot n current and returns 0, or 1 without a message. If the file cannot be opened or its
// header is unusable, the file is removed, the slot is freed and no serset is current afterwards.
int serset_use(int n)
{
    serset_store &s = serset_sys;
    if (n < 0 || n >= SERSET_SLOTS || s.slot[n].file_number == 0) return 1;
    // Going on would be wasteful here: the state in memory is at least as new as the file.
    if (s.in_use && s.current == n) return 0;
    serset_release();
    const std::string name = serset_file_name(s.slot[n].file_number);
    const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    serset_header h;
    bool ok = fd >= 0 && ::lseek(fd, 0, SEEK_SET) == 0 && fd_read_all(fd, &h, SERSET_HEADER_BYTES) == SERSET_HEADER_BYTES;
    // A header that cannot describe a serset is treated like one that
    // cannot be read.
    if (ok && (h.K < 0 || h.K > SERSET_MAX_VARS || h.N < 0)) ok = false;
    if (!ok) {
        if (fd >= 0) ::close(fd);
        file_unlink(name.c_str());
        s.slot[n].file_number = 0;
        s.slot[n].file_exists = 0;
        serset_set_none();
        return 1;
    }
    s.hdr = h;
    s.hdr.reserved[0] = 0;
    // Loops over K, which is why K was checked against its limits first.
    serset_layout();
    // A serset with variables needs a record length above 0 and within the limit; one with no
    // variables may have 0.
    if (s.lrecl > SERSET_MAX_LRECL || s.lrecl <= 0 && s.hdr.K > 0) {
        ::close(fd);
        file_unlink(name.c_str());
        s.slot[n].file_number = 0;
        s.slot[n].file_exists = 0;
        serset_set_none();
        return 1;
    }
    // Marks the window as empty. With N = 500 each record from 0 to 499 lies before window_first,
    // so the first access loads from the file, while an append goes to the start of the window.
    s.window_first = s.hdr.N;
    s.window_changed = 0;
    s.header_changed = 0;
    s.current = n;
    s.fd = fd;
    s.file_name = name;
    s.in_use = 1;
    return 0;
}

int64_t serset_use_rows(int n)
{
    // -1 tells failure apart from a serset with 0 observations.
    if (serset_use(n) != 0 || serset_sys.current < 0) return -1;
    return serset_sys.hdr.N;
}

void serset_select(int n)
{
    serset_store &s = serset_sys;
    if (n == -1) {
        serset_release();
        return;
    }
    if (s.in_use && s.current == n) return;
    serset_release();
    // The result is not passed on; after a failure in_use is 0.
    serset_use(n);
}

// Discards the current serset. Changes in memory are not written, since the file is going away
// too.
void serset_drop_current()
{
    serset_store &s = serset_sys;
    if (!s.in_use) return;
    if (s.fd > 0) ::close(s.fd);
    if (s.slot[s.current].file_exists) file_unlink(s.file_name.c_str());
    // A file number of 0 is what marks a slot as free.
    s.slot[s.current].file_number = 0;
    s.slot[s.current].file_exists = 0;
    serset_set_none();
}

int serset_drop(int n)
{
    serset_store &s = serset_sys;
    // The current serset needs its own path, because its descriptor must be closed and the state
    // in memory reset.
    if (s.in_use && s.current == n) {
        serset_drop_current();
        return 0;
    }
    if (n < 0 || n >= SERSET_SLOTS || s.slot[n].file_number == 0) return 1;
    file_unlink(serset_file_name(s.slot[n].file_number).c_str());
    s.slot[n].file_number = 0;
    s.slot[n].file_exists = 0;
    return 0;
}

void serset_drop_all()
{
    serset_drop_current();
    // Free slots just return 1, which is of no interest here.
    for (int n = 0; n < SERSET_SLOTS; ++n) serset_drop(n);
}

// Adds a variable to the header under construction and returns true when there is no room for it.
// Names and formats that are too long are cut to their fields.
bool serset_add_var(const char *name, const char *format, storage_type type)
{
    serset_header &h = serset_sys.hdr;
    if (h.K >= SERSET_MAX_VARS) return true;
    const int j = h.K;
    // The field is cleared to its end because the header is written to the file as raw bytes; this
    // also leaves a terminating zero after a cut name.
    std::memset(h.name[j], 0, SERSET_NAME_FIELD);
    std::strncpy(h.name[j], name, SERSET_NAME_FIELD - 1);
    std::memset(h.format[j], 0, SERSET_FMT_FIELD);
    std::strncpy(h.format[j], format, SERSET_FMT_FIELD - 1);
    // String references, and strings wider than the limit, are stored as strings of the greatest
    // width allowed.
    if (storage_type_is_ref(type) || (storage_type_is_str(type) && type > SERSET_STR_MAX)) type = SERSET_STR_MAX;
    h.type[j] = type;
    if (storage_type_is_numeric(type)) {
        // The range starts inside out, so the first ordinary value replaces both ends: after 3 and
        // then 7 it is 3 to 7. If none comes, max keeps this negative mark until
        // serset_fix_empty_max.
        h.min[j] = missing_double(0);
        h.max[j] = -missing_double(0);
    } else {
        h.min[j] = h.max[j] = missing_double(0);
    }
    ++h.K;
    serset_sys.header_changed = 1;
    return false;
}

// Claims the first free slot for the variables already in the header and makes it current. No file
// is made yet; that waits for the first flush with something to write.
int serset_new()
{
    serset_store &s = serset_sys;
    if (s.hdr.K == 0) return err_report(102);
    int n = 0;
    while (n < SERSET_SLOTS && s.slot[n].file_number != 0) ++n;
    if (n == SERSET_SLOTS) {
        err_print("too many sersets\n");
        return 1001;
    }
    s.current = n;
    s.slot[n].file_number = ++s.file_counter;
    s.slot[n].file_exists = 0;
    s.fd = 0;
    s.file_name = serset_file_name(s.slot[n].file_number);
    s.window_first = s.hdr.N;
    serset_layout();
    // Set before the length check, because serset_drop_current does nothing unless a serset is in
    // use, and the slot would stay taken.
    s.in_use = 1;
    if (s.lrecl > SERSET_MAX_LRECL) {
        err_print("serset:  too many string variables\n");
        serset_drop_current();
        return 103;
    }
    s.header_changed = 1;
    return 0;
}

// Adds one record and returns its place in the window. The bytes there are whatever was left
// behind, so the caller must fill in every variable. The pointer holds only until a later append
// or serset_record moves the window.
char *serset_append()
{
    serset_store &s = serset_sys;
    const int64_t i = s.hdr.N;
    // Where the new record would end in the window: with lrecl 8, window_first 0 and i = 2 it ends
    // at 24 and starts at 16.
    int64_t end = (i - s.window_first + 1) * s.lrecl;
    if (i < s.window_first || end > SERSET_WINDOW) {
        // Must run before N is raised, since the flush works out from N how many records the
        // window holds.
        serset_flush(false);
        s.window_first = static_cast<int32_t>(i);
        end = s.lrecl;
    }
    ++s.hdr.N;
    s.header_changed = s.window_changed = 1;
    return s.window + (end - s.lrecl);
}

// Stores x in the variable's type and widens the range. The record must lie in the window, because
// marking the window changed is what gets the value to the file. String variables are left alone.
void serset_put_value(char *record, int j, double x)
{
    serset_store &s = serset_sys;
    if (!record || j < 0 || j >= s.hdr.K) return;
    s.window_changed = 1;
    char *p = record + s.offsets[j];
    switch (s.hdr.type[j]) {
    case ST_DOUBLE:
        std::memcpy(p, &x, 8);
        // Missing values, and a NaN, fail this comparison and stay out of the range.
        if (x < DOT) widen(j, x);
        break;
    case ST_FLOAT: {
        float f;
        const int miss = dbl_to_float(x, &f);
        std::memcpy(p, &f, 4);
        // Widened with f and not x, so the range matches the rounded value that is read back.
        if (!miss) widen(j, f);
        break;
    }
    case ST_LONG: {
        const int32_t v = dbl_to_long(x);
        std::memcpy(p, &v, 4);
        if (v <= SERSET_MAX_OBS) widen(j, v);
        break;
    }
    case ST_INT: {
        const int16_t v = dbl_to_int(x);
        std::memcpy(p, &v, 2);
        if (v <= 32740) widen(j, v);
        break;
    }
    case ST_BYTE: {
        const int8_t v = dbl_to_byte(x);
        std::memcpy(p, &v, 1);
        if (v <= 100) widen(j, v);
        break;
    }
    default:
        break;
    }
}

// Returns record i inside the window, loading it if need be, or null when i is out of range. A
// load starts at i, so a forward scan reads the file once per window, whereas stepping backward
// past window_first loads again for each record. Earlier pointers into the window are stale after
// a load.
char *serset_record(int64_t i)
{
    serset_store &s = serset_sys;
    if (!s.in_use || i < 0 || i >= s.hdr.N) return nullptr;
    if (i >= s.window_first && (i - s.window_first + 1) * s.lrecl <= SERSET_WINDOW)
        return s.window + (i - s.window_first) * s.lrecl;
    // Changes have to reach the file before the read below overwrites them.
    serset_flush(false);
    // The last record loaded may be cut off by the window's end; the test above accepts whole
    // records only, so a cut one is loaded afresh when asked for.
    const int64_t want = std::min<int64_t>((s.hdr.N - i) * s.lrecl, SERSET_WINDOW);
    int64_t got = -1;
    const int64_t pos = SERSET_HEADER_BYTES + i * s.lrecl;
    if (serset_open_file() && ::lseek(s.fd, pos, SEEK_SET) == pos)
        got = fd_read_all(s.fd, s.window, static_cast<int>(want));
    if (got != want) {
        // Records not read hold missing values, never bytes of the window's
        // previous contents.
        if (!s.io_failed) s.io_errno = got < 0 ? errno : 0;
        // The caller still gets a pointer, so a failed read is noticed only through
        // serset_io_check.
        s.io_failed = 1;
        // Complete records are kept: with lrecl 12 and 30 bytes read, records 0 and 1 stay and
        // filling starts at record 2.
        const int64_t whole = got > 0 ? got / s.lrecl : 0;
        for (int64_t r = whole; r * s.lrecl < want; ++r) fill_missing_record(s.window + r * s.lrecl);
    }
    s.window_first = static_cast<int32_t>(i);
    s.window_changed = 0;
    return s.window;
}

// Reads several variables of one record without moving the window, so pointers from serset_record
// remain usable. It returns false only for no serset or a bad i; a failed read returns true with
// missing values and leaves the failure pending.
bool serset_values_at(int64_t i, const int *vars, int n, double *out)
{
    serset_store &s = serset_sys;
    if (!s.in_use || i < 0 || i >= s.hdr.N) return false;
    const char *r = nullptr;
    char one[SERSET_MAX_LRECL];
    if (i >= s.window_first && (i - s.window_first + 1) * s.lrecl <= SERSET_WINDOW) {
        r = s.window + (i - s.window_first) * s.lrecl;
    } else {
        // The window's edits go to the file first, so that the record read
        // is the one in memory.
        serset_flush(false);
        const int64_t pos = SERSET_HEADER_BYTES + i * s.lrecl;
        if (s.lrecl <= SERSET_MAX_LRECL && serset_open_file() && ::lseek(s.fd, pos, SEEK_SET) == pos &&
            fd_read_all(s.fd, one, s.lrecl) == s.lrecl)
            r = one;
        else if (!s.io_failed) {
            s.io_errno = errno;
            s.io_failed = 1;
        }
    }
    for (int k = 0; k < n; ++k) {
        const int j = vars[k];
        const bool known = j >= 0 && j < s.hdr.K;
        // For an unknown variable the type is a mere placeholder, as the test on known below
        // yields missing.
        const storage_type t = known ? s.hdr.type[j] : s.hdr.type[0];
        out[k] = r && known && t >= ST_DOUBLE && t <= ST_BYTE ? dsa_cell_number(t, r + s.offsets[j]) : missing_double(0);
    }
    return true;
}

// A string variable, an index out of range or no serset in use gives missing without a message.
double serset_value(int j, int64_t i)
{
    serset_store &s = serset_sys;
    if (!s.in_use || j < 0 || j >= s.hdr.K) return missing_double(0);
    const storage_type t = s.hdr.type[j];
    if (t < ST_DOUBLE || t > ST_BYTE) return missing_double(0);
    const char *r = serset_record(i);
    if (!r) return missing_double(0);
    // A NaN, which only a stream's bytes can hold, is a missing value.
    const double v = dsa_cell_number(t, r + s.offsets[j]);
    return v == v ? v : missing_double(0);
}

std::string serset_string(int j, int64_t i)
{
    serset_store &s = serset_sys;
    if (!s.in_use || j < 0 || j >= s.hdr.K || !storage_type_is_str(s.hdr.type[j])) return std::string();
    const char *r = serset_record(i);
    if (!r) return std::string();
    const char *p = r + s.offsets[j];
    const size_t w = s.hdr.type[j];
    // A string that fills its field has no terminating zero, so the length is bounded by the
    // width.
    return std::string(p, strnlen(p, w));
}

storage_type serset_var_type(int j)
{
    const serset_store &s = serset_sys;
    if (!s.in_use || j < 0 || j >= s.hdr.K) return 0;
    return s.hdr.type[j];
}

// Gives variables without a single ordinary value a missing max, to match their min. It belongs
// after the last value is stored: widen cannot raise a max that is already missing, so values put
// in later would not show.
void serset_fix_empty_max()
{
    serset_header &h = serset_sys.hdr;
    for (int j = 0; j < h.K; ++j)
        if (storage_type_is_numeric(h.type[j]) && h.max[j] == -missing_double(0)) h.max[j] = missing_double(0);
}

void serset_post_r()
{
    const serset_store &s = serset_sys;
    if (s.in_use) {
        ret_set_scalar("N", s.hdr.N, RESULT_VISIBLE);
        ret_set_scalar("k", s.hdr.K, RESULT_VISIBLE);
        ret_set_scalar("id", s.current, RESULT_VISIBLE);
    } else {
        // With no serset in use only id is set, to -1.
        ret_set_scalar("id", -1, RESULT_VISIBLE);
    }
}

int serset_too_many_obs()
{
    err_print("too many observations\n");
    char num[32];
    std::snprintf(num, sizeof num, "%11d", SERSET_MAX_OBS);
    err_print_kmcl(std::string("{p 4 4 2}\nGraphs can be drawn only with\n") + num +
                   "\nor fewer observations.  You are trying to draw\na graph with more observations than that.\n{p_end}\n");
    return 1001;
}

// Returns the 0-based index, or after a message the negated return code, so that callers can write
// "return -j".
int serset_var_find(const char *text)
{
    const serset_store &s = serset_sys;
    if (!s.in_use) {
        err_print("no serset in use\n");
        return -198;
    }
    const auto not_found = [&]() {
        err_print(std::string("serset variable ") + text + " not found\n");
        return -111;
    };
    if (int_text_check(text) == 0) {
        const long long v = std::strtoll(text, nullptr, 10);
        // Numbers are 1-based: with three variables, 1 to 3 give index 0 to 2, and 0 or 4 is not
        // found.
        if (v >= 1 && v <= s.hdr.K) return static_cast<int>(v - 1);
        char buf[64];
        std::snprintf(buf, sizeof buf, "serset variable %lld not found\n", v);
        err_print(buf);
        return -111;
    }
    std::string name = text;
    if (const char *dot = std::strchr(text, '.')) {
        // The part before the first dot is parsed as an operator and written out again by
        // ts_op_text, so the name is compared in that spelling and not as it was typed.
        const std::string prefix(text, dot);
        // The part after the dot must fit a variable name; a longer one
        // names no serset variable.
        if (std::strlen(dot + 1) > 128) return not_found();
        ts_operator op{};
        const uint8_t saved = interp.varname_internal;
        interp.varname_internal = 1;
        const int rc = ts_op_parse(&op, prefix.c_str());
        // Restored before rc is looked at, so the early return cannot leave the global setting
        // switched on.
        interp.varname_internal = saved;
        if (rc != 0) return not_found();
        name = std::string(ts_op_text(&op, true)) + (dot + 1);
    }
    // The match is exact, case included, and the first of two equal names wins.
    for (int j = 0; j < s.hdr.K; ++j)
        if (name == s.hdr.name[j]) return j;
    return not_found();
}
