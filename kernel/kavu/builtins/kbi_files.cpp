// Built-ins of the Kavu file handles: fopen, fclose, fautoclose, fget,
// fgetnl, fread, fstatus, fwrite, fput, fseek, ftruncate and the twins
// whose names begin with an underscore. A twin turns the failure of the
// operation itself into its result; argument faults and invalid handles
// stop the statement in both.
#include <sys/types.h>
#include <unistd.h>

#include <cmath>
#include <initializer_list>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_files.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_stream.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Carries out file operations on handles for scripts, with one shared body for each plain built-in
// and its twin. A body checks its arguments, turns the handle into a slot of kv_files, does the
// work, and then polls for Break before it pushes a result. Operations report failure as a
// negative code: the plain form negates it into the error word, the twin returns it or an empty
// result. Reads, seeks, truncation and matrix transfers also leave their outcome in the file's
// status, which fstatus reads later. Reads share the record's read-ahead buffer, so work done
// directly on the descriptor must first reconcile or drop it.
bool fail(int32_t code)
{
    kv_vm.error_word = code;
    return false;
}

// The checks of a scalar argument: a matrix (3102), 1 x 1 (3204), of the
// element type (3253 real, 3254 string).
bool scalar_arg(KavuValue *v, bool string)
{
    // The function test comes first because the tests below read fields that belong to a value.
    if (kv_is_function(v)) return fail(3102);
    if (v->rows != 1 || v->cols != 1) return fail(3204);
    if (string ? v->eltype != KV_STRING : v->eltype != KV_REAL) return fail(string ? 3254 : 3253);
    return true;
}

// 3206 for a real view of time-series-operated variables, whose values
// would need their time-series settings reloaded first.
bool plain_views(std::initializer_list<KavuValue *> args)
{
    for (KavuValue *v : args)
        if (v->view == 3 || v->view == 4) return fail(3206);
    return true;
}

// Reads a scalar that has already passed scalar_arg; an empty value has no element to read here.
double real_of(KavuValue *v) { return v->view ? kv_view_get(v, 0, 0) : kv_real(v)[0]; }

// An array element is copied by its stored length, so zero bytes inside it survive; a view's text
// comes from the view reader instead.
std::string string_of(KavuValue *v)
{
    if (v->view) return kv_sview_get_at(v, 0, 0);
    const void *e = static_cast<void **>(v->data)[0];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

// The handle argument checked and validated; -1 with the error set.
int handle_arg(KavuValue *v)
{
    if (!scalar_arg(v, false)) return -1;
    const int slot = kv_fh_index(v);
    if (slot < 0) fail(3601);
    return slot;
}

// True means that Break is pending and the error word is already 1, so the caller must return
// without pushing a result. fail returns false, hence the negation.
bool polled_break()
{
    if (interp_poll_break(winpoll.pollrate[0])) return !fail(1);
    return false;
}

void give_real(int32_t n, double x)
{
    KavuValue *v = kv_new_real(x);
    if (v) kv_builtin_return(n, v);
}

void give_void(int32_t n)
{
    KavuValue *v = kv_new_matrix(KV_REAL, 0, 0);
    if (v) kv_builtin_return(n, v);
}

// The new value belongs to this function until kv_builtin_return takes it, so it is freed when
// storing the text fails. The length must fit int32_t, which callers ensure by their own limits.
void give_string(int32_t n, const char *bytes, size_t len)
{
    KavuValue *v = kv_new_matrix(KV_STRING, 1, 1);
    if (!v) return;
    if (kv_str_set(static_cast<void **>(v->data), 0, bytes, static_cast<int32_t>(len))) {
        kv_free_value(v);
        return;
    }
    kv_builtin_return(n, v);
}

// A 0 x 0 string matrix stands for no data, which a script can tell from the 1 x 1 empty string
// that a blank line gives.
void give_empty_strings(int32_t n)
{
    KavuValue *v = kv_new_matrix(KV_STRING, 0, 0);
    if (v) kv_builtin_return(n, v);
}

// Checks run in a fixed order: count, types, mode (3603), then name (3602), so a call with both a
// bad mode and a bad name reports the mode.
void open_body(int32_t n, bool twin)
{
    kv_vm.running_builtin = twin ? "_fopen()" : "fopen()";
    if (n < 2 || n > 3) return (void)fail(3001);
    KavuValue *name = kv_arg(n, 1), *mode = kv_arg(n, 2);
    if (!scalar_arg(name, true) || !scalar_arg(mode, true)) return;
    bool pub = false;
    if (n >= 3) {
        KavuValue *p = kv_arg(n, 3);
        if (!scalar_arg(p, false) || !plain_views({p})) return;
        // A missing value differs from 0, so it turns the flag on.
        pub = real_of(p) != 0;
    }
    const std::string m = string_of(mode), nm = string_of(name);
    if (kv_fh_mode(m.c_str()) == 0) return (void)fail(3603);
    if (nm.empty() || nm.size() > 5287) return (void)fail(3602);
    const int r = kv_fopen(nm.c_str(), m.c_str(), pub, twin);
    // kv_fopen gives either a handle number or a negative code. The twin passes both on, so its
    // script must test the sign.
    if (r < 0 && !twin) return (void)fail(-r);
    give_real(n, r);
}

void kbi_fopen(int32_t n, int32_t) { open_body(n, false); }
void kbi__fopen(int32_t n, int32_t) { open_body(n, true); }

void close_body(int32_t n, bool twin)
{
    kv_vm.running_builtin = twin ? "_fclose()" : "fclose()";
    if (n != 1) return (void)fail(3001);
    const int slot = handle_arg(kv_arg(n, 1));
    if (slot < 0) return;
    // The file is closed before Break is polled, so an interrupted statement still leaves the
    // handle closed.
    kv_fh_close(slot);
    if (polled_break()) return;
    if (twin)
        give_real(n, 0);
    else
        give_void(n);
}

void kbi_fclose(int32_t n, int32_t) { close_body(n, false); }
void kbi__fclose(int32_t n, int32_t) { close_body(n, true); }

void kbi_fautoclose(int32_t n, int32_t)
{
    kv_vm.running_builtin = "fautoclose()";
    if (n != 1) return (void)fail(3001);
    const int slot = handle_arg(kv_arg(n, 1));
    if (slot < 0) return;
    kv_files[slot]->autoclose = 1;
    give_void(n);
}

// The four line readers differ only in keep_end and twin. The text may lie in the static buffer or
// in the file's read-ahead, so it has to be copied into the result before another read on the
// handle.
void get_body(int32_t n, bool twin, bool keep_end, const char *name)
{
    kv_vm.running_builtin = name;
    if (n != 1) return (void)fail(3001);
    const int slot = handle_arg(kv_arg(n, 1));
    if (slot < 0) return;
    // One line buffer for every call, made once: filling a fresh buffer of
    // the longest line for each line read cost more than the read.
    // A line that lies whole in the read-ahead is copied once, from there
    // into the result.
    static std::vector<char> buf(KV_LINE_MAX + 2);
    const char *line = buf.data();
    int r = kv_fget_line_ref(slot, buf.data(), &line);
    // Removes one line end: "abc\r\n" has r = 5 and becomes 3, and a lone "\r" or "\n" takes off
    // 1. The test of r >= 2 keeps the look at line[r - 2] inside the line.
    if (r > 0 && !keep_end) {
        if (r >= 2 && line[r - 2] == '\r' && line[r - 1] == '\n')
            r -= 2;
        else if (line[r - 1] == '\r' || line[r - 1] == '\n')
            r -= 1;
        // The status follows the shortened length, so it counts the bytes handed to the script and
        // not the line end.
        kv_files[slot]->status = r;
    }
    if (polled_break()) return;
    if (r >= 0) return give_string(n, line, static_cast<size_t>(r));
    // -1 is the end of the file, not a fault: even the plain form answers it with the empty
    // matrix.
    if (r != -1 && !twin) return (void)fail(-r);
    give_empty_strings(n);
}

void kbi_fget(int32_t n, int32_t) { get_body(n, false, false, "fget()"); }
void kbi__fget(int32_t n, int32_t) { get_body(n, true, false, "_fget()"); }
void kbi_fgetnl(int32_t n, int32_t) { get_body(n, false, true, "fgetnl()"); }
void kbi__fgetnl(int32_t n, int32_t) { get_body(n, true, true, "_fgetnl()"); }

// Takes what the read-ahead holds first, then goes to the file at most once more. The result can
// therefore be shorter than the length asked for.
void read_body(int32_t n, bool twin)
{
    kv_vm.running_builtin = twin ? "_fread()" : "fread()";
    if (n != 2) return (void)fail(3001);
    KavuValue *h = kv_arg(n, 1), *l = kv_arg(n, 2);
    if (!scalar_arg(h, false) || !scalar_arg(l, false) || !plain_views({h, l})) return;
    const int slot = kv_fh_index(h);
    if (slot < 0) return (void)fail(3601);
    const double x = real_of(l);
    // The negated test also catches NaN. The upper bound keeps the length within int32_t for
    // give_string; a length of 2.9 reads 2 bytes.
    if (!(x >= 0) || x >= 2147483647.0) return (void)fail(3300);
    const int64_t want = static_cast<int64_t>(x);
    KavuFile *f = kv_files[slot];
    int64_t got = 0, code = 0;
    std::unique_ptr<char[]> buf;
    if (!f->readable) {
        code = -3622;
    } else if (want > 0) {
        // The nothrow form lets a failed allocation end as error 3900 instead of an exception
        // passing through the machine.
        buf.reset(new (std::nothrow) char[static_cast<size_t>(want)]);
        if (!buf) return (void)fail(3900);
        const int64_t have = f->filled - f->consumed;
        const int64_t take = have < want ? have : want;
        std::memcpy(buf.get(), f->buffer + f->consumed, static_cast<size_t>(take));
        f->consumed += static_cast<int32_t>(take);
        got = take;
        // With 10 bytes wanted and 4 buffered, those 4 are already copied and rest is 6.
        if (got < want) {
            const int64_t rest = want - got;
            // A large remainder is read straight into the result, which saves a copy through the
            // read-ahead. The buffer is used up by now, and resetting both counters marks it
            // empty.
            if (rest >= KV_FREAD_DIRECT) {
                f->consumed = f->filled = 0;
                const int64_t r = kv_fh_fill(f, buf.get() + got, rest);
                if (r > 0) got += r; else code = r;
            } else {
                const int r = kv_fh_refill(f);
                if (r != 0) {
                    code = r;
                } else {
                    const int64_t h2 = f->filled - f->consumed;
                    const int64_t t2 = h2 < rest ? h2 : rest;
                    std::memcpy(buf.get() + got, f->buffer + f->consumed, static_cast<size_t>(t2));
                    f->consumed += static_cast<int32_t>(t2);
                    got += t2;
                }
            }
        }
    }
    // Bytes already obtained win over an end or error met after them: 4 bytes followed by the end
    // of the file are returned as a success, and the end is left for a later read to report.
    if (got > 0) code = 0;
    f->status = code < 0 ? code : got;
    if (polled_break()) return;
    // A length of 0 on a readable file arrives here with no buffer and gives the 1 x 1 empty
    // string, not the 0 x 0 matrix.
    if (code == 0) return give_string(n, buf ? buf.get() : "", static_cast<size_t>(got));
    if (code != -1 && !twin) return (void)fail(static_cast<int32_t>(-code));
    give_empty_strings(n);
}

void kbi_fread(int32_t n, int32_t) { read_body(n, false); }
void kbi__fread(int32_t n, int32_t) { read_body(n, true); }

void kbi_fstatus(int32_t n, int32_t)
{
    kv_vm.running_builtin = "fstatus()";
    if (n != 1) return (void)fail(3001);
    const int slot = handle_arg(kv_arg(n, 1));
    if (slot < 0) return;
    if (polled_break()) return;
    const int64_t s = kv_files[slot]->status;
    // A status of zero or more may be a byte count or a position; a script sees 0 for all of these
    // and the code itself only when negative.
    give_real(n, s < 0 ? static_cast<double>(s) : 0);
}

// The twin answers 0 on success, not the number of bytes written.
void write_body(int32_t n, bool twin, bool line_end, const char *name)
{
    kv_vm.running_builtin = name;
    if (n != 2) return (void)fail(3001);
    KavuValue *h = kv_arg(n, 1), *t = kv_arg(n, 2);
    if (!scalar_arg(h, false) || !scalar_arg(t, true)) return;
    const int slot = kv_fh_index(h);
    if (slot < 0) return (void)fail(3601);
    std::string text = string_of(t);
    // Text from a view is cut at its first zero byte, while an array string is written at full
    // length.
    if (t->view) text = text.c_str();
    int64_t r = kv_fwrite(slot, text.data(), static_cast<int64_t>(text.size()));
    // The line end is a second write, tried only when the first succeeded, so a failure here can
    // leave the text in the file without its line end.
    if (r >= 0 && line_end) r = kv_fwrite(slot, "\r\n", 2);
    if (polled_break()) return;
    if (r < 0 && !twin) return (void)fail(static_cast<int32_t>(-r));
    if (twin)
        give_real(n, r < 0 ? static_cast<double>(r) : 0);
    else
        give_void(n);
}

void kbi_fwrite(int32_t n, int32_t) { write_body(n, false, false, "fwrite()"); }
void kbi__fwrite(int32_t n, int32_t) { write_body(n, true, false, "_fwrite()"); }
void kbi_fput(int32_t n, int32_t) { write_body(n, false, true, "fput()"); }
void kbi__fput(int32_t n, int32_t) { write_body(n, true, true, "_fput()"); }

void seek_body(int32_t n, bool twin)
{
    kv_vm.running_builtin = twin ? "_fseek()" : "fseek()";
    if (n != 3) return (void)fail(3001);
    KavuValue *h = kv_arg(n, 1), *o = kv_arg(n, 2), *w = kv_arg(n, 3);
    if (!scalar_arg(h, false) || !scalar_arg(o, false) || !scalar_arg(w, false) || !plain_views({h, o, w})) return;
    const int slot = kv_fh_index(h);
    if (slot < 0) return (void)fail(3601);
    const double off = real_of(o), origin = real_of(w);
    // Comparing with floor rejects fractions, and NaN too since it is unequal to itself; infinity
    // is stopped by the missing-value test.
    if (off >= MATH_MISSING || std::floor(off) != off) return (void)fail(3300);
    if (origin != -1 && origin != 0 && origin != 1) return (void)fail(3300);
    KavuFile *f = kv_files[slot];
    int64_t r;
    if (f->error) {
        r = -691;
    } else if (f->append) {
        r = -3623;
    } else {
        // The descriptor may stand ahead of what the script has consumed, because of the
        // read-ahead. A move from the current place needs the two reconciled first; the other
        // origins set an absolute place, so the buffer is just dropped.
        if (origin == 0) {
            kv_fh_sync_pos(f);
        } else {
            f->consumed = f->filled = 0;
            f->at_end = 0;
        }
        // An offset beyond the 64-bit range is a seek that fails.
        const bool fits = off > -9223372036854775808.0 && off < 9223372036854775808.0;
        // Origin -1 counts from the start, 0 from the current place and 1 from the end.
        const off_t p = fits ? lseek(f->fd, static_cast<off_t>(off), origin < 0 ? SEEK_SET : origin == 0 ? SEEK_CUR : SEEK_END) : -1;
        r = p < 0 ? -3698 : static_cast<int64_t>(p);
    }
    f->status = r;
    if (polled_break()) return;
    if (r < 0 && !twin) return (void)fail(static_cast<int32_t>(-r));
    if (twin)
        give_real(n, static_cast<double>(r));
    else
        give_void(n);
}

void kbi_fseek(int32_t n, int32_t) { seek_body(n, false); }
void kbi__fseek(int32_t n, int32_t) { seek_body(n, true); }

void truncate_body(int32_t n, bool twin)
{
    kv_vm.running_builtin = twin ? "_ftruncate()" : "ftruncate()";
    if (n != 1) return (void)fail(3001);
    const int slot = handle_arg(kv_arg(n, 1));
    if (slot < 0) return;
    KavuFile *f = kv_files[slot];
    int64_t r;
    if (!f->writable) {
        r = -3621;
    } else if (f->error) {
        r = -691;
    } else {
        // The file is cut at the script's own position, so the read-ahead has to be settled before
        // the descriptor is asked where it stands.
        kv_fh_sync_pos(f);
        const off_t p = lseek(f->fd, 0, SEEK_CUR);
        // A cut the system refuses is a write failure, never a success.
        r = p < 0 || ftruncate(f->fd, p) != 0 ? -691 : static_cast<int64_t>(p);
    }
    f->status = r;
    // Only a Break already flagged is noticed here; unlike the other bodies, this one does not
    // poll.
    if (interp.break_flag) return (void)fail(1);
    if (r < 0 && !twin) return (void)fail(static_cast<int32_t>(-r));
    if (twin)
        give_real(n, static_cast<double>(r));
    else
        give_void(n);
}

void kbi_ftruncate(int32_t n, int32_t) { truncate_body(n, false); }
void kbi__ftruncate(int32_t n, int32_t) { truncate_body(n, true); }

bool serialising = false;  // the value stream is not re-entered

void putmatrix_body(int32_t n, bool twin)
{
    kv_vm.running_builtin = twin ? "_fputmatrix()" : "fputmatrix()";
    if (n != 2) return (void)fail(3001);
    KavuValue *h = kv_arg(n, 1), *v = kv_arg(n, 2);
    if (!scalar_arg(h, false)) return;
    // The second argument may have any shape or element type, so being a value is its sole check
    // here.
    if (kv_is_function(v)) return (void)fail(3102);
    const int slot = kv_fh_index(h);
    if (slot < 0) return (void)fail(3601);
    KavuFile *f = kv_files[slot];
    int rc;
    if (!f->writable) {
        rc = -3621;
    } else if (f->error) {
        rc = -691;
    } else if (serialising) {
        rc = -3999;
    } else if (v->view && kv_view_prepare(v)) {
        // The values of time-series-operated variables cannot be had.
        rc = -3598;
    } else {
        // The stream is written directly to the descriptor, so its position must match the
        // script's first.
        kv_fh_sync_pos(f);
        serialising = true;
        rc = kv_ser_status_to_rc(kv_fputmatrix_write(f->fd, v));
        serialising = false;
        // The mark stays on the record, so later matrix transfers, seeks and truncations of this
        // handle answer -691 without touching the file.
        if (rc == -691) f->error = 1;
    }
    f->status = rc;
    if (polled_break()) return;
    // The converted status may have either sign; the error word takes its magnitude, while the
    // twin returns it unchanged.
    if (rc != 0 && !twin) return (void)fail(rc < 0 ? -rc : rc);
    if (twin)
        give_real(n, rc);
    else
        give_void(n);
}

void kbi_fputmatrix(int32_t n, int32_t) { putmatrix_body(n, false); }
void kbi__fputmatrix(int32_t n, int32_t) { putmatrix_body(n, true); }

void getmatrix_body(int32_t n, bool twin)
{
    kv_vm.running_builtin = twin ? "_fgetmatrix()" : "fgetmatrix()";
    if (n < 1 || n > 2) return (void)fail(3001);
    bool strict = false;
    if (n == 2) {
        KavuValue *flag = kv_arg(n, 2);
        if (!scalar_arg(flag, false)) return;
        const double x = real_of(flag);
        // The flag counts as its integer part: 0.9 is off, while 1, -1 and a missing value are on.
        strict = x >= MATH_MISSING || std::isnan(x) || std::trunc(x) != 0;
    }
    KavuValue *h = kv_arg(n, 1);
    if (!scalar_arg(h, false)) return;
    const int slot = kv_fh_index(h);
    if (slot < 0) return (void)fail(3601);
    KavuFile *f = kv_files[slot];
    int rc;
    KavuValue *got = nullptr;
    if (!f->readable) {
        rc = -3622;
    } else if (f->error) {
        rc = -691;
    } else if (serialising) {
        rc = -3999;
    } else {
        kv_fh_sync_pos(f);
        std::string name;
        serialising = true;
        rc = kv_ser_status_to_rc(kv_fgetmatrix_read(f->fd, &got, &name, strict));
        serialising = false;
        if (rc == -691) f->error = 1;
    }
    f->status = rc;
    if (polled_break()) {
        // Until kv_builtin_return takes it, the matrix read belongs to this function, so each exit
        // that does not push it must free it.
        if (got) kv_free_value(got);
        return;
    }
    // -1 is let through for the plain form too, so reading at the end of the file gives an empty
    // result instead of an error.
    if (rc != 0 && rc != -1 && !twin) {
        if (got) kv_free_value(got);
        return (void)fail(rc < 0 ? -rc : rc);
    }
    if (got) {
        kv_builtin_return(n, got);
        return;
    }
    give_void(n);
}

void kbi_fgetmatrix(int32_t n, int32_t) { getmatrix_body(n, false); }
void kbi__fgetmatrix(int32_t n, int32_t) { getmatrix_body(n, true); }

}  // namespace

// These rows give no argument counts, so each handler tests n itself and raises 3001. The row of
// null pointers marks the end and must stay last.
const KavuBuiltinImpl kbi_family_files[] = {
    {"fputmatrix", kbi_fputmatrix}, {"_fputmatrix", kbi__fputmatrix},
    {"fgetmatrix", kbi_fgetmatrix}, {"_fgetmatrix", kbi__fgetmatrix},
    {"fopen", kbi_fopen},         {"_fopen", kbi__fopen},       {"fclose", kbi_fclose},
    {"_fclose", kbi__fclose},     {"fautoclose", kbi_fautoclose}, {"fget", kbi_fget},
    {"_fget", kbi__fget},         {"fgetnl", kbi_fgetnl},       {"_fgetnl", kbi__fgetnl},
    {"fread", kbi_fread},         {"_fread", kbi__fread},       {"fstatus", kbi_fstatus},
    {"fwrite", kbi_fwrite},       {"_fwrite", kbi__fwrite},     {"fput", kbi_fput},
    {"_fput", kbi__fput},         {"fseek", kbi_fseek},         {"_fseek", kbi__fseek},
    {"ftruncate", kbi_ftruncate}, {"_ftruncate", kbi__ftruncate}, {nullptr, nullptr},
};
