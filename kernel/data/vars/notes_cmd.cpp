// Staging and merging of a using file's characteristics and the
// renumbering of its notes: see the header.
#include "kernel/data/vars/notes_cmd.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"

namespace {

// Holds a using file's characteristics aside and then merges them into the data in memory.
// char_set_from_file sorts each one into a notes kind or a general kind, and char_merge_using
// later applies or drops both, calling notes_renumber for each owner with staged notes. A staged
// object's payload is a name field of fixed width followed by the text, which the helpers here
// write and read.
const char *payload_name(const void *p) { return static_cast<const char *>(p); }
const char *payload_text(const void *p) { return static_cast<const char *>(p) + CHAR_NAME_FIELD; }

// The number of "note#" with # a decimal number 0..9999, else -1.
int note_number(const char *name)
{
    // "note12" gives 12 and "note0" gives 0, while "note", "notes" and "note12345" give -1 and
    // count as ordinary characteristics.
    if (std::strncmp(name, "note", 4) != 0) return -1;
    const char *d = name + 4;
    size_t n = std::strlen(d);
    if (n < 1 || n > 4) return -1;
    for (size_t i = 0; i < n; ++i)
        if (d[i] < '0' || d[i] > '9') return -1;
    return std::atoi(d);
}

// A decimal number made of digits only, else -1.
long decimal_value(const char *text)
{
    // Nine digits at most keep the value, up to 999999999, within a 32-bit long.
    if (!text || !*text || std::strlen(text) > 9) return -1;
    for (const char *p = text; *p; ++p)
        if (*p < '0' || *p > '9') return -1;
    return std::strtol(text, nullptr, 10);
}

void *find_in_kind(const char *owner, const char *name, int kind)
{
    for (void *p = nobj_find_payload(owner, kind); p; p = nobj_next_same(p))
        if (std::strncmp(payload_name(p), name, CHAR_NAME_MAX) == 0) return p;
    return nullptr;
}

void stage(const char *owner, const char *name, const char *text, int kind)
{
    // An object staged earlier under the same name goes first, so the last text given for a name
    // is the one kept.
    nobj_free(find_in_kind(owner, name, kind));
    size_t len = std::strlen(text);
    // One byte of the limit is left for the closing zero; longer text is cut.
    size_t room = static_cast<size_t>(char_text_limit() - 1);
    if (len > room) len = room;
    char *p = static_cast<char *>(nobj_alloc(owner, kind, 0, CHAR_NAME_FIELD + len + 1));
    if (!p) return;
    std::memset(p, 0, CHAR_NAME_FIELD);
    std::strncpy(p, name, CHAR_NAME_MAX);
    std::memcpy(p + CHAR_NAME_FIELD, text, len);
    p[CHAR_NAME_FIELD + len] = '\0';
}

}  // namespace

void char_set_from_file(const char *owner, const char *name, const char *text)
{
    if (std::strcmp(owner, "_dta") != 0 && varname_find_exact(owner) <= 0) return;
    if (note_number(name) >= 0) {
        stage(owner, name, text, NOBJ_CHAR_NOTES_STAGED);
    } else if (!char_get(owner, name, nullptr)) {
        stage(owner, name, text, NOBJ_CHAR_STAGED);
    }
}

void notes_renumber(const char *owner)
{
    void *staged0 = find_in_kind(owner, "note0", NOBJ_CHAR_NOTES_STAGED);
    long m = staged0 ? decimal_value(payload_text(staged0)) : -1;
    // Without a staged count of at least 1 nothing is appended and note0 stays as it is.
    if (m < 1) return;
    long c = 0;
    if (const char *t = char_get(owner, "note0", nullptr)) {
        c = decimal_value(t);
        if (c < 0 || c > 9999) return;
    }
    // The texts of the notes in memory, so that a note already there is not
    // added again; the file's own notes all come along, repeats included.
    std::vector<std::string> present;
    for (long i = 1; i <= c; ++i) {
        const char *t = char_get(owner, ("note" + std::to_string(i)).c_str(), nullptr);
        if (t) present.emplace_back(t);
    }
    // The last number used so far. With 2 notes in memory and 3 in the file, the second already
    // present, the file's note1 becomes note3, its note2 is left out, its note3 becomes note4, and
    // note0 ends as "4".
    long e = c;
    for (long i = 1; i <= std::min(m, 9999L); ++i) {
        void *s = find_in_kind(owner, ("note" + std::to_string(i)).c_str(), NOBJ_CHAR_NOTES_STAGED);
        // Gaps in the file's numbering are skipped and use up no new number.
        if (!s) continue;
        // The text is copied out before the object that holds it is freed.
        std::string text = payload_text(s);
        nobj_free(s);
        bool dup = false;
        for (const std::string &p : present)
            if (p == text) dup = true;
        if (dup) continue;
        ++e;
        char_set(owner, ("note" + std::to_string(e)).c_str(), text.c_str());
    }
    char_set(owner, "note0", nullptr);
    char_set(owner, "note0", std::to_string(e).c_str());
    char_notes_changed();
}

void char_merge_using(int discard, int renumber_notes)
{
    if (discard) {
        nobj_free_kind(NOBJ_CHAR_NOTES_STAGED);
        nobj_free_kind(NOBJ_CHAR_STAGED);
        return;
    }
    char owner[NOBJ_NAME_MAX + 1];
    while (void *p = nobj_first_of_kind(NOBJ_CHAR_STAGED, owner, nullptr)) {
        if (nobj_record(p)->kind != NOBJ_CHAR_STAGED) break;
        char_set(owner, payload_name(p), payload_text(p));
        // Freeing the object is what moves the loop on, and it must follow char_set, which reads
        // the name and text from it.
        nobj_free(p);
    }
    if (renumber_notes) {
        while (void *p = nobj_first_of_kind(NOBJ_CHAR_NOTES_STAGED, owner, nullptr)) {
            if (nobj_record(p)->kind != NOBJ_CHAR_NOTES_STAGED) break;
            // This may return early and leaves the staged note0 behind, so the owner's remaining
            // objects are freed next; otherwise the outer loop would find the same owner again.
            notes_renumber(owner);
            while (void *q = nobj_find_payload(owner, NOBJ_CHAR_NOTES_STAGED)) nobj_free(q);
        }
    }
    // Without renumber_notes the staged notes are still here and are dropped unapplied.
    nobj_free_kind(NOBJ_CHAR_NOTES_STAGED);
}
