// The store of characteristics: see the header.
#include "kernel/data/store/char_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"

namespace {

// Keeps named texts attached to an owner, each in one object whose payload is a fixed-size name
// field followed by the text and its zero byte. Lookups walk the owner's chain and compare names.
// char_set replaces an object instead of editing it, so a pointer from char_get is valid only
// until that characteristic is set again or dropped. Names beginning with "note" also raise a
// separate change count.
constexpr int NOBJ_VARIABLE_LABEL = 6;
constexpr int64_t CHAR_LIMIT_MAX = 67784;

const char *payload_name(const void *p) { return static_cast<const char *>(p); }
const char *payload_text(const void *p) { return static_cast<const char *>(p) + CHAR_NAME_FIELD; }

bool is_note_name(const char *name) { return std::strncmp(name, "note", 4) == 0; }

// The object holding owner[name], or null. The plain find does not reorder
// the chain, so an owner's characteristics keep a stable order.
void *find_char(const char *owner, const char *name)
{
    // Names are compared over at most CHAR_NAME_MAX bytes, the length char_copy_name stores, so a
    // longer name still finds its shortened entry.
    for (void *p = nobj_find_payload(owner, NOBJ_CHAR); p; p = nobj_next_same(p))
        if (std::strncmp(payload_name(p), name, CHAR_NAME_MAX) == 0) return p;
    return nullptr;
}

}  // namespace

// out needs CHAR_NAME_MAX + 1 bytes, because the zero byte is added after the longest name.
void char_copy_name(char *out, const char *name)
{
    size_t n = strnlen(name, CHAR_NAME_MAX);
    std::memcpy(out, name, n);
    out[n] = '\0';
}

int64_t char_text_limit()
{
    // The limit includes the zero byte: when macros can hold more than 67784, the longest text
    // accepted is 67783 bytes.
    return std::min<int64_t>(CHAR_LIMIT_MAX, static_cast<int64_t>(mac_capacity()));
}

void char_notes_changed() { ++interp.notes_change_count; }

const char *char_get(const char *owner, const char *name, int *length)
{
    void *p = (owner && name) ? find_char(owner, name) : nullptr;
    if (!p) {
        if (length) *length = 0;
        return nullptr;
    }
    const char *t = payload_text(p);
    if (length) *length = static_cast<int>(std::strlen(t));
    return t;
}

void char_get_copy(const char *owner, const char *name, char *buffer, int64_t size)
{
    if (size < 1) return;
    int len = 0;
    const char *t = char_get(owner, name, &len);
    // One byte is kept for the zero: a size of 5 turns "abcdef" into "abcd". A characteristic not
    // found gives an empty string.
    int64_t n = t ? std::min<int64_t>(len, size - 1) : 0;
    if (n) std::memcpy(buffer, t, static_cast<size_t>(n));
    buffer[n] = '\0';
}

int char_too_long_error()
{
    err_print("characteristic contents too long\n");
    err_print_kmcl("{p 4 4 2}\nThe maximum value of the contents is\n" + std::to_string(char_text_limit()) +
                   ".\n{p_end}\n");
    return 1004;
}

int char_set(const char *owner, const char *name, const char *text)
{
    data_change_count(CHAR_CHANGE_COUNTER);
    if (is_note_name(name)) char_notes_changed();
    // Null or empty text means removal, and removing a name that does not exist also returns 0.
    if (!text || !*text) {
        nobj_free(find_char(owner, name));
        return 0;
    }
    size_t len = std::strlen(text);
    // The length is tested before the old object is freed, so a refused text leaves the previous
    // value in place.
    if (static_cast<int64_t>(len) + 1 > char_text_limit()) return char_too_long_error();
    // text must not point into the object being replaced, since that is freed before the copy is
    // made.
    nobj_free(find_char(owner, name));
    void *p = nobj_alloc(owner, NOBJ_CHAR, 0, CHAR_NAME_FIELD + len + 1);
    if (!p) return 950;
    char *b = static_cast<char *>(p);
    std::memset(b, 0, CHAR_NAME_FIELD);
    char_copy_name(b, name);
    std::memcpy(b + CHAR_NAME_FIELD, text, len + 1);
    return 0;
}

// The returned payload is also the cursor: pass null to start and the last result to go on, and do
// not free it in between. text_out gets no size, so it must have room for the whole text.
void *char_next(void *iter, const char *owner, char *owner_out, char *name_out, char *text_out)
{
    void *p;
    if (owner) {
        p = iter ? nobj_next_same(iter) : nobj_find_payload(owner, NOBJ_CHAR);
    } else {
        char scratch[NOBJ_NAME_MAX + 1];
        p = nobj_iterate(iter, scratch, NOBJ_CHAR, nullptr);
    }
    if (!p) return nullptr;
    if (owner_out) char_copy_name(owner_out, nobj_record(p)->name);
    if (name_out) char_copy_name(name_out, payload_name(p));
    if (text_out) std::strcpy(text_out, payload_text(p));
    return p;
}

void char_drop_all(const char *owner)
{
    if (!owner) {
        nobj_free_kind(NOBJ_CHAR);
        nobj_free_kind(NOBJ_VARIABLE_LABEL);
        return;
    }
    bool notes = false, any = false;
    // Each pass searches afresh because a freed object cannot lead to the next one. The name is
    // read before the free, and the counters rise once for the whole drop.
    while (void *p = nobj_find_payload(owner, NOBJ_CHAR)) {
        if (is_note_name(payload_name(p))) notes = true;
        any = true;
        nobj_free(p);
    }
    if (any) data_change_count(CHAR_CHANGE_COUNTER);
    if (notes) char_notes_changed();
    while (void *p = nobj_find_payload(owner, NOBJ_VARIABLE_LABEL)) nobj_free(p);
}

int char_rename_owner(const char *from, const char *to, int replace)
{
    // Check every name first, so that nothing moves when one clashes.
    std::vector<void *> moving;
    for (void *p = char_next(nullptr, from, nullptr, nullptr, nullptr); p;
         p = char_next(p, from, nullptr, nullptr, nullptr)) {
        // The objects are collected before any is moved, since renaming one relinks it and would
        // upset the walk.
        moving.push_back(p);
        if (!find_char(to, payload_name(p)) || replace) continue;
        err_print(std::string("characteristic ") + to + "[" + payload_name(p) + "] already exists\n");
        return 110;
    }
    // The store links each moved object in front, so moving the last one
    // first keeps the owner's order.
    for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
        void *p = *it;
        // This finds something only under replace; otherwise the first loop has already returned
        // 110 for a clash.
        nobj_free(find_char(to, payload_name(p)));
        if (is_note_name(payload_name(p))) char_notes_changed();
        nobj_rename(p, to);
    }
    return 0;
}
