// The value stream: see the header.
#include "kernel/kavu/vm/kv_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/interp/core/utilities.h"
#include "kernel/interp/settings/settings_program.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/vm/kv_class.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_struct.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Saves one matrix value, with what it refers to, to a file descriptor and builds it again from
// there. Writing and reading both walk nested values with an explicit stack of frames, so deep
// data does not use up the machine stack. A value gets a number when its head is written, and a
// later meeting with it becomes a KEY tag with that number, which keeps shared and circular
// references intact. Struct and class elements can carry a description of their members, from
// which the reader builds fresh instances in a second matrix. Failures travel up as small integer
// statuses, 0 meaning success, and a failed read frees what it had made.
constexpr int64_t DIM_MAX = (int64_t(1) << 40) - 1;
constexpr size_t NAME_CUT = 128;

// The letter written in the matrix head. A type outside this list gives 0, which begin_object
// turns into status 6. The switch in begin_read must accept the same letters.
char letter_of(int16_t t)
{
    switch (t) {
    case KV_REAL: return 'R';
    case KV_COMPLEX: return 'C';
    case KV_STRING: return 'S';
    case KV_POINTER: return 'P';
    case KV_STRUCT: return 'T';
    case KV_CLASS: return 'L';
    default: return 0;
    }
}

// Types whose elements are pointers to other values. They are written and read through frames,
// while the other types are handled in one go inside begin_object and begin_read.
bool is_container(int16_t t) { return t == KV_POINTER || t == KV_STRUCT || t == KV_CLASS; }

KavuValue **elems(KavuValue *v) { return static_cast<KavuValue **>(v->data); }

// The structure definition of this name, in memory or autoloaded; null
// when there is none.
KavuValue *struct_def(const char *name)
{
    if (!name || !name[0]) return nullptr;
    KavuValue *f = kv_find_or_load(kv_scope(), name, nullptr);
    return kv_is_structdef(f) ? f : nullptr;
}

// The structure definition of an instance; null when none.
KavuValue *def_of(const KavuValue *inst)
{
    // The name record of an instance carries the struct's name in subname. An instance without a
    // name record therefore has no definition here, and begin_object then writes the matrix
    // without descriptions.
    if (!inst || !inst->name) return nullptr;
    return struct_def(inst->name->subname);
}

// ---------------------------------------------------------------- writer

struct writer {
    int fd;
    // Also sets the width of numbers: format 0 uses int32 for counts and value numbers, format 1
    // uses int64.
    int format = 1;     // 0: the older stream (debugging flag 2)
    std::string buf;
    // Sticky: once a write has come up short, flush and bytes send nothing more to the descriptor,
    // and the callers turn the flag into status 3.
    bool failed = false;
    // The number given to each value written so far. An entry is added before the value's elements
    // are written, so an element pointing back to its holder is found here too.
    std::unordered_map<const KavuValue *, int64_t> ids;
    int64_t next = 0;

    void flush()
    {
        // Fewer bytes written than asked counts as failure. The buffer is emptied in either case,
        // so it does not grow after an error.
        if (!failed && !buf.empty() &&
            fd_write_all64(fd, buf.data(), static_cast<int64_t>(buf.size())) != static_cast<int64_t>(buf.size()))
            failed = true;
        buf.clear();
    }
    void bytes(const void *p, size_t n)
    {
        // Large blocks skip the buffer. What is buffered must go out first, or the block would
        // land ahead of bytes that precede it in the stream.
        if (n >= 65536) {
            flush();
            if (!failed && fd_write_all64(fd, p, static_cast<int64_t>(n)) != static_cast<int64_t>(n)) failed = true;
            return;
        }
        buf.append(static_cast<const char *>(p), n);
        if (buf.size() >= (1u << 20)) flush();
    }
    // A tag is four bytes: three letters and the terminating NUL of the literal. The reader
    // compares all four.
    void tag(const char *t) { bytes(t, 4); }
    void u8(uint8_t x) { bytes(&x, 1); }
    void i32(int32_t x) { bytes(&x, 4); }
    void i64(int64_t x) { bytes(&x, 8); }
    void name(const char *s)
    {
        // One length byte precedes the text, so a name longer than 255 bytes is cut. The name abc
        // takes four bytes: 3, a, b, c.
        size_t n = std::strlen(s);
        if (n > 255) n = 255;
        u8(static_cast<uint8_t>(n));
        bytes(s, n);
    }
};

// A container whose elements are still being written: i is the next element, n their number, and
// v2 tells that a description precedes each element.
struct wframe {
    KavuValue *v;
    int64_t i, n;
    bool v2;
};

// The description of a class instance: its slots in the order of the
// class's variable table ("&0" for the definition slots).
int write_class_def(writer &w, KavuValue *inst)
{
    // The last element of a class instance is its class definition, so an empty instance cannot be
    // described. A null element also ends here, which makes a class matrix with a null element
    // fail with status 2.
    if (!inst || inst->eltype != KV_POINTER || inst->rows * inst->cols < 1) return 2;
    KavuValue *def = elems(inst)[inst->rows * inst->cols - 1];
    if (!kv_is_classdef(def)) return 2;
    const int32_t n = kv_classdef_slots(def);
    // The descriptions are matched to the instance by position, so the slot count must equal the
    // element count exactly.
    if (n != inst->rows * inst->cols) return 2;
    std::vector<std::string> names(static_cast<size_t>(n));
    std::vector<int32_t> el(static_cast<size_t>(n)), org(static_cast<size_t>(n));
    // The slots are gathered before the first tag is written, so a slot that cannot be described
    // leaves no half-written description in the stream.
    for (int32_t j = 0; j < n; ++j)
        if (!kv_classdef_slot(def, j, &names[static_cast<size_t>(j)], &el[static_cast<size_t>(j)],
                              &org[static_cast<size_t>(j)]))
            return 2;
    w.tag("DEF");
    w.i64(n);
    w.name(kv_classdef_name(def));
    for (const std::string &nm : names) w.name(nm.c_str());
    for (int32_t j = 0; j < n; ++j) w.name(kv_eltype_word(el[static_cast<size_t>(j)]));
    for (int32_t j = 0; j < n; ++j) w.name(kv_orgtype_word(org[static_cast<size_t>(j)]));
    w.tag("/DE");
    return 0;
}

// Same layout as the class description, since read_def reads both: count, type name, then the
// member names, the element type words and the organization type words as three separate runs. A
// struct with members a and b gives a, b, then two element words, then two organization words.
int write_def(writer &w, KavuValue *inst)
{
    KavuValue *def = def_of(inst);
    if (!def) return 2;
    const int32_t n = kv_structdef_members(def);
    w.tag("DEF");
    w.i64(n);
    w.name(inst->name->subname);
    for (int32_t j = 0; j < n; ++j) w.name(kv_structdef_member_name(def, j));
    std::vector<int32_t> el(static_cast<size_t>(n)), org(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) kv_structdef_member_type(def, j, &el[static_cast<size_t>(j)], &org[static_cast<size_t>(j)]);
    for (int32_t j = 0; j < n; ++j) w.name(kv_eltype_word(el[static_cast<size_t>(j)]));
    for (int32_t j = 0; j < n; ++j) w.name(kv_orgtype_word(org[static_cast<size_t>(j)]));
    w.tag("/DE");
    return 0;
}

// Writes the object head, the matrix head and, for a value without
// references, the data and end tags; a value with references becomes a
// frame whose elements the caller's loop writes.
int begin_object(writer &w, KavuValue *v, std::vector<wframe> *st)
{
    const bool fn = kv_is_function(v);
    const char *nm = v->name ? v->name->name : "";
    w.tag("OBJ");
    if (w.format == 0) {
        // Kind byte, the name in 33 bytes padded with NULs, an int32 number.
        w.u8(fn ? 2 : 1);
        const size_t len = std::strlen(nm);
        // A name of exactly 33 bytes still fits and fills the field with no NUL after it. The
        // reader copes by reading the field into 34 zeroed bytes.
        if (len >= 34) return 11;
        char name33[33] = {0};
        std::memcpy(name33, nm, len);
        w.bytes(name33, sizeof name33);
        // Numbers start at 1 and rise in writing order. Registering the value before its elements
        // is what lets a circular reference end in a KEY instead of endless recursion.
        w.ids[v] = ++w.next;
        w.i32(static_cast<int32_t>(w.next));
    } else {
        w.u8(1);
        w.u8(fn ? 2 : 1);
        w.name(nm);
        w.ids[v] = ++w.next;
        w.i64(w.next);
    }
    // Only a function passed as the top value gets this far, because write_value stores function
    // elements as NUL. The object head is already in the buffer by then.
    if (fn) return 7;
    if (w.format == 0 && v->eltype == KV_CLASS) return 2;
    const char letter = letter_of(v->eltype);
    if (!letter) return 6;
    const int64_t n = v->rows * v->cols;
    // Class matrices are written with descriptions in version 2 or not at all: the older format
    // and views are refused with status 2.
    bool v2 = v->eltype == KV_CLASS;
    if (v2 && v->view) return 2;
    // A struct matrix gets descriptions only if each element has a definition that can be found.
    // One null element or one unknown struct drops the whole matrix to version 1, where the
    // members are stored without names.
    if (w.format == 1 && v->eltype == KV_STRUCT && n > 0 && v->view == 0) {
        v2 = true;
        for (int64_t i = 0; i < n && v2; ++i) v2 = def_of(elems(v)[i]) != nullptr;
    }
    w.tag("MAT");
    if (w.format == 0) {
        // The older head holds int32 dimensions. The limit matches the reader, which refuses
        // 2147483647 and above in this format.
        if (v->rows > 2147483646 || v->cols > 2147483646) return 3;
        w.u8(static_cast<uint8_t>(letter));
        w.i32(static_cast<int32_t>(v->rows));
        w.i32(static_cast<int32_t>(v->cols));
    } else {
        w.u8(v2 ? 2 : 1);
        w.u8(static_cast<uint8_t>(letter));
        w.i64(v->rows);
        w.i64(v->cols);
    }
    // A view of time-series-operated variables is refreshed before it is
    // read.
    if ((v->view == 3 || v->view == 4) && kv_view_prepare(v)) return 10;
    if (is_container(v->eltype)) {
        // The end tags are not written here. write_value adds them once the frame has run through
        // its n elements.
        st->push_back({v, 0, n, v2});
        return 0;
    }
    // A view has no contiguous data of its own to copy, so its values are fetched one by one and
    // sent a row at a time. Only one row is held in memory, and the result is row-major like a
    // plain matrix.
    if (v->eltype == KV_REAL && v->view) {
        std::vector<double> row(static_cast<size_t>(v->cols));
        for (int64_t i = 0; i < v->rows; ++i) {
            for (int64_t j = 0; j < v->cols; ++j) row[static_cast<size_t>(j)] = kv_view_get(v, i, j);
            w.bytes(row.data(), row.size() * 8);
        }
    } else if (v->eltype == KV_REAL || v->eltype == KV_COMPLEX) {
        w.bytes(v->data, static_cast<size_t>(n) * (v->eltype == KV_REAL ? 8 : 16));
    } else {
        // Each string is an int32 length and its bytes without a terminator. For a view the length
        // comes from strlen; for a plain matrix the stored length is used, so NUL bytes inside a
        // string survive.
        for (int64_t i = 0; i < n; ++i) {
            if (v->view) {
                const char *t = kv_sview_get_at(v, i / v->cols, i % v->cols);
                const int32_t len = static_cast<int32_t>(std::strlen(t));
                w.i32(len);
                w.bytes(t, static_cast<size_t>(len));
            } else {
                const void *e = static_cast<void **>(v->data)[i];
                w.i32(kv_str_len(e));
                w.bytes(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
            }
        }
    }
    w.tag("TAM");
    w.tag("JBO");
    return 0;
}

int write_value(writer &w, KavuValue *top)
{
    // Frames for the containers currently open, outermost first. A top value without references
    // leaves it empty and the loop does not run.
    std::vector<wframe> st;
    if (int s = begin_object(w, top, &st)) return s;
    while (!st.empty()) {
        // Checked for each element so that a full disk ends a long walk early. A failure in the
        // last bytes is caught by the final flush in kv_fputmatrix_write.
        if (w.failed) return 3;
        wframe &f = st.back();
        if (f.i == f.n) {
            w.tag("TAM");
            w.tag("JBO");
            st.pop_back();
            continue;
        }
        // The index moves on before the element is written, because begin_object may push a frame
        // and so move the one f refers to.
        KavuValue *e = elems(f.v)[f.i++];
        // The description comes before the NEW or KEY tag, and also before an element that was
        // written earlier, since the reader expects one per element.
        if (f.v2)
            if (int s = f.v->eltype == KV_CLASS ? write_class_def(w, e) : write_def(w, e)) return s;
        if (!e || kv_is_function(e)) {
            w.tag("NUL");
            continue;
        }
        // For a 1 by 2 pointer matrix whose elements both point to the same scalar, the matrix is
        // number 1, the first element is written as NEW with number 2 and the second as KEY 2.
        const auto it = w.ids.find(e);
        if (it != w.ids.end()) {
            w.tag("KEY");
            if (w.format == 0)
                w.i32(static_cast<int32_t>(it->second));
            else
                w.i64(it->second);
            continue;
        }
        w.tag("NEW");
        if (int s = begin_object(w, e, &st)) return s;  // f may be gone now
    }
    return 0;
}

// ---------------------------------------------------------------- reader

struct reader {
    int fd;
    std::vector<char> buf = std::vector<char>(65536);
    size_t pos = 0, len = 0;
    bool swap = false;
    int format = 1;
    int64_t file_end = -1;  // size of a regular file, else -1
    int64_t consumed = 0;   // bytes handed out since the start
    int64_t start = 0;

    // Fills dst with n bytes; false on a short read.
    bool read(void *dst, size_t n)
    {
        char *d = static_cast<char *>(dst);
        while (n > 0) {
            if (pos == len) {
                // With an empty buffer a request at least as large as the buffer is read straight
                // into its target, which saves a copy for big matrices.
                if (n >= buf.size()) {
                    const int64_t got = fd_read_all64(fd, d, static_cast<int64_t>(n));
                    if (got != static_cast<int64_t>(n)) {
                        if (got > 0) consumed += got;
                        return false;
                    }
                    consumed += got;
                    return true;
                }
                // A partly filled buffer is fine near the end of the file. The loop goes round
                // again and fails only when nothing more can be read.
                const int64_t got = fd_read_all64(fd, buf.data(), static_cast<int64_t>(buf.size()));
                if (got <= 0) return false;
                pos = 0;
                len = static_cast<size_t>(got);
            }
            const size_t take = n < len - pos ? n : len - pos;
            std::memcpy(d, buf.data() + pos, take);
            pos += take;
            d += take;
            n -= take;
            consumed += static_cast<int64_t>(take);
        }
        return true;
    }
    // Puts the descriptor right after the bytes handed out.
    void finish()
    {
        // Read-ahead is given back so that a following read starts right after this stream. With
        // 65536 bytes buffered and 100 used, the offset moves back by 65436.
        if (len > pos) lseek(fd, -static_cast<off_t>(len - pos), SEEK_CUR);
        pos = len = 0;
    }
    // Upper bound on the bytes still to come, used to refuse impossible sizes before memory is
    // taken. In a file of 1000 bytes entered at offset 200 with 50 consumed, 750 are left. Without
    // a known size the bound is INT64_MAX and refuses nothing.
    int64_t left() const { return file_end < 0 ? INT64_MAX : file_end - start - consumed; }
    // Running out of data is reported as 5 in the older format and as 3 in the newer one.
    int short_status() const { return format == 0 ? 5 : 3; }
    void fix(void *p, size_t n)
    {
        if (!swap) return;
        char *c = static_cast<char *>(p);
        // Reverses the bytes in place, so n must be the size of one number, not of a whole array.
        for (size_t i = 0; i < n / 2; ++i) std::swap(c[i], c[n - 1 - i]);
    }
};

// A container whose elements are still being read. The description fields belong to the frame, so
// they survive while a nested value with its own frame is read, and attach can still use them
// afterwards.
struct rframe {
    KavuValue *v;
    int64_t i = 0, n = 0;
    bool v2 = false;
    int64_t number = 0;
    KavuValue *second = nullptr;  // the rebuilt struct matrix (version 2)
    std::vector<std::string> names, els, orgs;  // description of the element being read
    std::string type_name;
};

struct read_state {
    reader r;
    bool strict = false;
    std::unordered_map<int64_t, KavuValue *> ids;
    // Holds each value that must go if the read fails. A new value has to be tracked before the
    // next step that can fail, or discard would miss it.
    std::unordered_set<KavuValue *> made;   // every value made by this read
    // These are not freed during the read, because a KEY met while the matrix was still open may
    // refer to the first version of it.
    std::vector<KavuValue *> replaced;      // struct matrices as read, replaced by their rebuilt twins
    std::vector<rframe> st;

    void track(KavuValue *v)
    {
        if (v) made.insert(v);
    }
    // Everything made goes: references between the values are cut first.
    void discard()
    {
        for (KavuValue *v : made)
            if (is_container(v->eltype) && v->view == 0) {
                // Class definitions placed in rebuilt instances are not
                // made here: their references are given back.
                KavuValue **e = elems(v);
                for (int64_t k = 0; k < v->rows * v->cols; ++k)
                    if (e[k] && kv_is_function(e[k]) && !made.count(e[k])) kv_release(e[k]);
                // The pointers are cleared in a first pass over the values, so that the freeing
                // pass below does not meet a reference to a value that is already gone. Order
                // matters here because values can refer to each other in circles.
                kv_zero_ptrs(v);
            }
        for (KavuValue *v : made) kv_free_value(v);
        made.clear();
        ids.clear();
    }
};

bool read_tag(reader &r, char *t)
{
    if (!r.read(t, 4)) return false;
    return true;
}

bool tag_is(const char *t, const char *want) { return std::memcmp(t, want, 4) == 0; }

int read_name(reader &r, std::string *out, size_t cut)
{
    uint8_t n;
    if (!r.read(&n, 1)) return r.short_status();
    std::string s(n, '\0');
    if (n && !r.read(&s[0], n)) return r.short_status();
    // The whole name has been consumed before it is cut, which keeps the stream aligned on the
    // next field.
    if (s.size() > cut) s.resize(cut);
    *out = s;
    return 0;
}

int read_count(reader &r, int64_t *out)
{
    if (r.format == 0) {
        int32_t x;
        if (!r.read(&x, 4)) return r.short_status();
        r.fix(&x, 4);
        *out = x;
        return 0;
    }
    int64_t x;
    if (!r.read(&x, 8)) return r.short_status();
    r.fix(&x, 8);
    *out = x;
    return 0;
}

// Object and matrix heads; makes the value and, for data without
// references, reads it. A value with references becomes a frame.
// *done is the value when it is complete.
int begin_read(read_state &rs, KavuValue **done, std::string *name_out, bool nested)
{
    reader &r = rs.r;
    *done = nullptr;
    char t[4];
    if (!read_tag(r, t)) return r.short_status();
    if (!tag_is(t, "OBJ")) return 5;
    uint8_t kind;
    std::string name;
    int64_t number;
    if (r.format == 1) {
        uint8_t version;
        if (!r.read(&version, 1)) return 3;
        if (version == 0) return 5;
        // A version above the known one is 12, told apart from malformed data, which is 5.
        if (version > 1) return 12;
        if (!r.read(&kind, 1)) return 3;
        if (int s = read_name(r, &name, NAME_CUT)) return s;
        if (!r.read(&number, 8)) return 3;
        r.fix(&number, 8);
        if (number < 0) return 5;
    } else {
        if (!r.read(&kind, 1)) return 5;
        char nm[34] = {};
        if (!r.read(nm, 33)) return 5;
        name = nm;
        int32_t n32;
        if (!r.read(&n32, 4)) return 5;
        if (n32 <= 0) return 5;
        number = n32;
    }
    if (kind == 2) return 7;
    if (kind != 1) return kind == 255 ? 2 : 5;
    // A nested value needs a nonzero number. The top value may carry 0 in the newer format.
    if (nested && number == 0) return 6;
    if (name_out) *name_out = name;
    if (!read_tag(r, t)) return r.short_status();
    if (!tag_is(t, "MAT")) return 5;
    uint8_t mversion = 1, letter;
    if (r.format == 1) {
        if (!r.read(&mversion, 1)) return 3;
        if (mversion == 0) return 5;
        if (mversion > 2) return 12;
    }
    if (!r.read(&letter, 1)) return r.short_status();
    int64_t rows, cols;
    if (int s = read_count(r, &rows)) return s;
    if (int s = read_count(r, &cols)) return s;
    // Same limit as in the writer for the older format.
    if (r.format == 0 && (rows >= 2147483647 || cols >= 2147483647)) return 9;
    if (rows < 0 || cols < 0 || rows > DIM_MAX || cols > DIM_MAX) return 5;
    int64_t n;
    // The dimension limit alone does not prevent overflow: 2^32 by 2^32 passes it, yet the product
    // is 2^64.
    if (__builtin_mul_overflow(rows, cols, &n)) return 9;
    int16_t type;
    int64_t unit;
    // unit is the least number of bytes an element takes in the stream: the full number for R and
    // C, the length field for a string and the tag for an element of a container.
    switch (letter) {
    case 'R': type = KV_REAL; unit = 8; break;
    case 'C': type = KV_COMPLEX; unit = 16; break;
    case 'S': type = KV_STRING; unit = 4; break;
    case 'P': type = KV_POINTER; unit = 4; break;
    case 'T': type = KV_STRUCT; unit = 4; break;
    case 'L':
        if (r.format == 0) return 5;
        // A class instance cannot be rebuilt without its description, so version 1 is refused.
        if (mversion != 2) return 2;
        type = KV_CLASS;
        unit = 4;
        break;
    default: return 5;
    }
    int64_t need;
    // A count that fits can still overflow in bytes: 2^31 by 2^31 reals are 2^62 elements and 2^65
    // bytes.
    if (__builtin_mul_overflow(n, unit, &need)) return 9;
    // Done before the allocation, so a short file with a huge head is turned away without taking
    // memory. A 1000 by 1000 real matrix needs 8000000 bytes to be left.
    if (need > r.left()) return r.short_status();
    KavuValue *v;
    {
        kv_quiet_scope quiet;
        v = kv_new_matrix(type, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
    }
    if (!v) {
        // The failure is reported by the status alone, so the machine's error word is cleared
        // after the failed allocation.
        kv_vm.error_word = 0;
        return 4;
    }
    rs.track(v);
    // Registered before the elements are read, so that a KEY inside the value can refer to the
    // value itself.
    rs.ids[number] = v;
    if (type == KV_REAL || type == KV_COMPLEX) {
        if (!r.read(v->data, static_cast<size_t>(need))) return r.short_status();
        // Swapped in units of 8 bytes for complex data too, since an element is two doubles and
        // its halves must not change places.
        if (r.swap)
            for (int64_t k = 0; k < need / 8; ++k) r.fix(static_cast<double *>(v->data) + k, 8);
    } else if (type == KV_STRING) {
        for (int64_t i = 0; i < n; ++i) {
            int32_t L;
            if (!r.read(&L, 4)) return r.short_status();
            r.fix(&L, 4);
            if (L < 0) return 5;
            // The earlier size check covered only the length fields, so each string's own length
            // is checked before room is made for it.
            if (L > r.left()) return r.short_status();
            if (L == 0) continue;  // a null element is the empty string
            bool no_room;
            {
                kv_quiet_scope quiet;
                no_room = kv_str_alloc(static_cast<void **>(v->data), i, L);
            }
            if (no_room) {
                kv_vm.error_word = 0;
                return 4;
            }
            char *dst = const_cast<char *>(kv_str_bytes(static_cast<void **>(v->data)[i]));
            if (L && !r.read(dst, static_cast<size_t>(L))) return r.short_status();
            dst[L] = '\0';
        }
    } else {
        rframe f;
        f.v = v;
        f.n = n;
        f.v2 = (type == KV_STRUCT || type == KV_CLASS) && mversion == 2 && r.format == 1;
        f.number = number;
        // The matrix as read keeps the raw instances in v, while the rebuilt ones are collected at
        // the same positions in second.
        if (f.v2) {
            {
                kv_quiet_scope quiet;
                f.second = kv_new_matrix(type, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
            }
            if (!f.second) {
                kv_vm.error_word = 0;
                return 4;
            }
            rs.track(f.second);
        }
        rs.st.push_back(std::move(f));
        return 0;
    }
    if (!read_tag(r, t) || !tag_is(t, "TAM")) return 5;
    if (!read_tag(r, t) || !tag_is(t, "JBO")) return 5;
    *done = v;
    return 0;
}

int read_def(read_state &rs, rframe &f)
{
    reader &r = rs.r;
    char t[4];
    if (!read_tag(r, t) || !tag_is(t, "DEF")) return 5;
    int64_t n;
    if (!r.read(&n, 8)) return 5;
    r.fix(&n, 8);
    // Each member takes three names of at least one byte, and the end tag
    // follows: a count the rest of the file cannot hold is malformed. The
    // names are kept as they are read, so that only bytes actually present
    // take memory.
    if (n < 0 || n > DIM_MAX || n > (r.left() - 4) / 3) return 5;
    try {
        f.names.clear();
        f.els.clear();
        f.orgs.clear();
        if (read_name(r, &f.type_name, NAME_CUT)) return 5;
        // The three runs are read in the order the writer used, so that names, els and orgs line
        // up by member index.
        for (auto *list : {&f.names, &f.els, &f.orgs})
            for (int64_t j = 0; j < n; ++j) {
                std::string s;
                if (read_name(r, &s, NAME_CUT)) return 5;
                list->push_back(std::move(s));
            }
    } catch (const std::bad_alloc &) {
        // Caught here, a lack of memory for the description gives 5. The same exception elsewhere
        // in the read gives 4.
        return 5;  // no memory for the description
    } catch (const std::length_error &) {
        return 5;
    }
    if (!read_tag(r, t) || !tag_is(t, "/DE")) return 5;
    return 0;
}

// The shape of a struct or class instance: a plain matrix of pointers to
// its members.
bool is_instance(const KavuValue *e) { return !kv_is_function(e) && e->eltype == KV_POINTER && e->view == 0; }

// Struct and class values are copied deeply (each instance's members are
// copied, one level of the copy per level of nesting); pointers are not. A
// stream can build a struct matrix that holds itself through an instance's
// member, which no copy could finish, or a nesting far deeper than any
// program builds (instances are made at most KV_STRUCT_NEST_MAX levels
// deep), which would exhaust the machine stack of the first copy: either
// value is malformed.
bool malformed_nesting(const read_state &rs)
{
    auto is_holder = [](const KavuValue *v) {
        return v && !kv_is_function(v) && (v->eltype == KV_STRUCT || v->eltype == KV_CLASS) && v->view == 0;
    };
    // The struct and class matrices one level down, reached through the members of each instance.
    // Pointer members are not followed, so a circle through a pointer is accepted.
    auto children = [&](const KavuValue *v) {
        std::vector<const KavuValue *> out;
        KavuValue *const *e = static_cast<KavuValue *const *>(v->data);
        for (int64_t i = 0; i < v->rows * v->cols; ++i) {
            const KavuValue *inst = e[i];
            if (!inst || !is_instance(inst)) continue;
            KavuValue *const *m = static_cast<KavuValue *const *>(inst->data);
            for (int64_t j = 0; j < inst->rows * inst->cols; ++j)
                if (is_holder(m[j])) out.push_back(m[j]);
        }
        return out;
    };
    std::unordered_set<const KavuValue *> gone(rs.replaced.begin(), rs.replaced.end());
    // 0 on the path; otherwise the number of nesting levels from the value
    // down (1 for a struct matrix whose instances hold no structs).
    std::unordered_map<const KavuValue *, int32_t> height;
    struct step {
        const KavuValue *v;
        std::vector<const KavuValue *> next;
        size_t i;
        int32_t below;  // the highest child finished so far
    };
    for (const KavuValue *root : rs.made) {
        // A matrix that was replaced and that nothing refers to is about to be freed, so it is
        // left out. One still referred to stays in the result and is checked.
        if (!is_holder(root) || height.count(root) || (gone.count(root) && root->refcount == 0)) continue;
        std::vector<step> path;
        height[root] = 0;
        path.push_back({root, children(root), 0, 0});
        while (!path.empty()) {
            step &top = path.back();
            if (top.i == top.next.size()) {
                // A matrix with no structs below it has below 0 and height 1; a matrix holding
                // that one has below 1 and height 2.
                const int32_t h = top.below + 1;
                if (h > KV_STRUCT_NEST_MAX) return true;
                height[top.v] = h;
                path.pop_back();
                if (!path.empty() && path.back().below < h) path.back().below = h;
                continue;
            }
            const KavuValue *c = top.next[top.i++];
            const auto it = height.find(c);
            if (it != height.end()) {
                // Height 0 marks a value still on the current path, so meeting it again means the
                // value contains itself.
                if (it->second == 0) return true;  // a cycle
                if (top.below < it->second) top.below = it->second;
                continue;
            }
            height[c] = 0;
            path.push_back({c, children(c), 0, 0});
        }
    }
    return false;
}

// Element f.i of the frame is complete with value e (null for NUL).
int attach(read_state &rs, rframe &f, KavuValue *e)
{
    // The element as read goes into the first matrix even when it is to be rebuilt, so that matrix
    // holds a reference to it.
    kv_set_ptr(elems(f.v), f.i, e);
    if (f.v2 && f.v->eltype == KV_CLASS) {
        if (!e) return 5;
        // Only the class name is stored in the stream, so the class must be in memory or loadable
        // when the value is read.
        KavuValue *def = kv_find_or_load(kv_scope(), f.type_name.c_str(), nullptr);
        if (!kv_is_classdef(def)) return 5;
        {
            kv_quiet_scope quiet;
            if (kv_prepare_class(def)) {
                kv_vm.error_word = 0;
                return 5;
            }
        }
        // Strict: the class in memory must have the members described.
        bool same = static_cast<size_t>(kv_classdef_slots(def)) == f.names.size();
        for (size_t j = 0; same && j < f.names.size(); ++j) {
            std::string nm;
            int32_t el, org;
            same = kv_classdef_slot(def, static_cast<int32_t>(j), &nm, &el, &org) && nm == f.names[j] &&
                   f.els[j] == kv_eltype_word(el) && f.orgs[j] == kv_orgtype_word(org);
        }
        if (rs.strict && !same) return 5;
        int32_t counter = 0;
        KavuValue *inst;
        {
            kv_quiet_scope quiet;
            inst = kv_new_class_instance(def, &counter, e, f.names, same);
        }
        if (!inst) {
            kv_vm.error_word = 0;
            return 5;
        }
        rs.track(inst);
        // Members made for the new instance must be known to discard. Function elements are
        // skipped, since definitions do not belong to this read.
        for (int64_t k = 0; k < inst->rows; ++k)
            if (!kv_is_function(elems(inst)[k])) rs.track(elems(inst)[k]);
        kv_set_ptr(elems(f.second), f.i, inst);
        ++f.i;
        return 0;
    }
    // In a matrix without descriptions nothing is rebuilt, so the shape of the instance is checked
    // here. A null element is allowed.
    if (!f.v2 && f.v->eltype == KV_STRUCT && e && !is_instance(e)) return 5;
    if (f.v2) {
        KavuValue *def = struct_def(f.type_name.c_str());
        if (!kv_is_structdef(def) || !e) return 5;
        int32_t counter = 0;
        // The definition comes from memory, while the names and type words come from the stream.
        // The strict flag is handed on, so the check against the definition is not made in this
        // function.
        KavuValue *inst = kv_new_struct_instance(def, &counter, e, f.names, f.els, f.orgs, rs.strict);
        if (!inst) {
            kv_vm.error_word = 0;
            return 5;
        }
        rs.track(inst);
        for (int64_t k = 0; k < inst->rows; ++k) rs.track(elems(inst)[k]);
        kv_set_ptr(elems(f.second), f.i, inst);
    }
    ++f.i;
    return 0;
}

int read_value(read_state &rs, KavuValue **out, std::string *name)
{
    reader &r = rs.r;
    KavuValue *done = nullptr;
    if (int s = begin_read(rs, &done, name, false)) return s;
    if (done) {
        *out = done;
        return 0;
    }
    while (!rs.st.empty()) {
        rframe &f = rs.st.back();
        // The element count of the head decides when the end tags are due; they are not searched
        // for.
        if (f.i == f.n) {
            char t[4];
            if (!read_tag(r, t) || !tag_is(t, "TAM")) return 5;
            if (!read_tag(r, t) || !tag_is(t, "JBO")) return 5;
            KavuValue *v = f.v;
            if (f.v2) {
                rs.replaced.push_back(f.v);
                v = f.second;
                // From here on a KEY with this number yields the rebuilt matrix rather than the
                // one read.
                rs.ids[f.number] = v;
            }
            rs.st.pop_back();
            if (rs.st.empty()) {
                *out = v;
                return 0;
            }
            // The finished value becomes the current element of the frame below, whose index was
            // left unchanged while the nested value was read.
            if (int s = attach(rs, rs.st.back(), v)) return s;
            continue;
        }
        if (f.v2)
            if (int s = read_def(rs, f)) return s;
        char t[4];
        if (!read_tag(r, t)) return r.short_status();
        if (tag_is(t, "NUL")) {
            // Elements with a description cannot be null, as there would be nothing to rebuild.
            if (f.v2) return 5;
            if (int s = attach(rs, f, nullptr)) return s;
        } else if (tag_is(t, "KEY")) {
            int64_t k;
            if (r.format == 0) {
                int32_t k32;
                if (!r.read(&k32, 4)) return 5;
                k = k32;
            } else {
                if (!r.read(&k, 8)) return 3;
                r.fix(&k, 8);
            }
            if (k < 0) return 5;
            const auto it = rs.ids.find(k);
            // A KEY can only point backwards, to a value whose head has already been read.
            if (it == rs.ids.end()) return 6;
            if (int s = attach(rs, f, it->second)) return s;
        } else if (tag_is(t, "NEW")) {
            // begin_read may push a frame and move the others, which makes f invalid. The frame is
            // therefore found again by its position.
            const size_t depth = rs.st.size();
            KavuValue *e = nullptr;
            if (int s = begin_read(rs, &e, nullptr, true)) return s;
            if (e) {
                if (int s = attach(rs, rs.st[depth - 1], e)) return s;
            }
            // otherwise a frame was pushed; it attaches itself when done
        } else {
            return 5;
        }
    }
    return 5;
}

}  // namespace

int kv_fputmatrix_write(int fd, KavuValue *v)
{
    writer w{fd};
    // The older format under debugging flag 2.
    w.format = settings_prog.flags[2] ? 0 : 1;
    int s;
    try {
        // The count of 6 includes the NUL of the literal. With the format and byte order bytes the
        // head is 8 bytes long.
        w.bytes("MOTOP", 6);
        w.u8(static_cast<uint8_t>(w.format));
        w.u8(2);  // little-endian
        s = write_value(w, v);
    } catch (const std::bad_alloc &) {
        s = 4;  // the identity table or the output buffer
    } catch (const std::length_error &) {
        s = 4;
    }
    if (s == 0) {
        w.bytes("POTOM", 6);
        w.flush();
        if (w.failed) s = 3;
    } else {
        // What was produced before the error is still sent, so a failed write can leave a partial
        // stream in the file. The first error stays the result.
        w.flush();
        if (w.failed && s == 0) s = 3;
    }
    return s;
}

int kv_fgetmatrix_read(int fd, KavuValue **out, std::string *name, bool strict)
{
    *out = nullptr;
    read_state rs{reader{fd}};
    rs.strict = strict;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        rs.r.file_end = static_cast<int64_t>(st.st_size);
        // The stream may begin in the middle of a file, for example after another value, so the
        // present offset is needed to know how much is left.
        rs.r.start = static_cast<int64_t>(lseek(fd, 0, SEEK_CUR));
    }
    char head[6];
    int64_t before = rs.r.consumed;
    if (!rs.r.read(head, 6)) {
        // No byte at all means the input ended cleanly before a value and gives 8, which lets a
        // caller read values until the end. A few stray bytes give 5.
        const bool nothing = rs.r.consumed == before;
        rs.r.finish();
        return nothing ? 8 : 5;
    }
    int s = 0;
    uint8_t fmt_order[2];
    if (std::memcmp(head, "MOTOP", 6) != 0) {
        s = 5;
    } else if (!rs.r.read(fmt_order, 2)) {
        s = 5;
    } else if (fmt_order[1] != 1 && fmt_order[1] != 2) {
        s = 5;
    } else if (fmt_order[0] > 1) {
        s = 12;
    } else {
        rs.r.format = fmt_order[0];
        rs.r.swap = fmt_order[1] == 1;  // this machine is little-endian
        KavuValue *v = nullptr;
        try {
            // The name is stored as soon as the top object head has been read, so it can be set
            // even when the read fails later.
            s = read_value(rs, &v, name);
            if (s == 0) {
                char tail[6];
                if (!rs.r.read(tail, 6) || std::memcmp(tail, "POTOM", 6) != 0) s = 5;
            }
            // Runs once the value is complete, because a circle can be closed by a later KEY, and
            // before the value is handed out, because a copy of it would not finish.
            if (s == 0 && malformed_nesting(rs)) s = 5;
        } catch (const std::bad_alloc &) {
            s = 4;  // the identity table or a record of the reader
        } catch (const std::length_error &) {
            s = 4;
        }
        if (s == 0) {
            // The struct matrices as read go; what they held lives on in
            // the rebuilt ones.
            for (KavuValue *x : rs.replaced)
                if (x->refcount == 0) kv_free_value(x);
            *out = v;
        } else {
            rs.discard();
        }
    }
    // Also done after an error, so the descriptor stands right after the last byte consumed.
    rs.r.finish();
    return s;
}
