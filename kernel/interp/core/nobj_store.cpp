// The named-object store: creation, lookup, kinds, names and the swap file.
// The memory message and the store report are in nobj_report.cpp.
#include "kernel/interp/core/nobj_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_reload.h"
#include "kernel/interp/core/mem_block.h"

// Static storage leaves all the heads null before the first constructor runs, so the store needs
// no set-up call before an object is made.
nobj_store nobj_tables;
nobj_reload_hooks nobj_reload_hook = {};

namespace {

// Moved by nobj_free alone, which looks at the kind an object has when it is freed, not the one it
// was made with.
uint64_t programs_freed = 0;

}  // namespace

uint64_t nobj_programs_freed()
{
    return programs_freed;
}

namespace {

// The product wraps modulo 2 to the 32nd, which is well defined for unsigned numbers.
uint32_t hash_step(uint32_t h, unsigned char c)
{
    return h * 31u + c;
}

uint32_t hash_name_raw(uint32_t h, const char *name)
{
    // Reading through unsigned char makes bytes above 127 add the same amount whether or not plain
    // char is signed.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++)
        h = hash_step(h, *p);
    return h;
}

// Mixes the four bytes of the kind, lowest first, then a 9, then the name, so that one name lands
// in different buckets for different kinds. Kind 2 with name "a": the kind gives 59582, the 9
// makes it 1847051, the letter 57258678, and modulo 20009 that is bucket 12929.
int kn_bucket(const char *name, int kind)
{
    uint32_t k = (uint32_t)kind;
    uint32_t h = 0;
    for (int i = 0; i < 4; i++)
        h = hash_step(h, (unsigned char)(k >> (8 * i)));
    h = hash_step(h, 9);
    return (int)(hash_name_raw(h, name) % (uint32_t)NOBJ_BUCKETS);
}

bool kind_ok(int kind)
{
    return kind >= 0 && kind < NOBJ_KINDS;
}

// Copies a name into a record's field; a longer name is cut at 128 bytes so
// that the field can never overflow.
void name_store(nobj_rec *rec, const char *name)
{
    // A null name is stored as an empty one. n is at most 128, so the NUL below lands at worst on
    // the last byte of the 129-byte field.
    size_t n = name ? strnlen(name, NOBJ_NAME_MAX) : 0;
    if (n)
        memcpy(rec->name, name, n);
    rec->name[n] = '\0';
}

// The caller's buffer must hold up to 129 bytes, since no size is passed; a null buffer means that
// the name is not wanted.
void name_copy_out(char *name_out, const nobj_rec *rec)
{
    if (name_out)
        memcpy(name_out, rec->name, strlen(rec->name) + 1);
}

// --- chain primitives: each chain is doubly linked from a head pointer ---

void link_name(nobj_rec *r)
{
    nobj_rec *&head = nobj_tables.name_table[r->name_hash];
    r->name_prev = nullptr;
    r->name_next = head;
    if (head)
        head->name_prev = r;
    head = r;
}

// Uses name_hash to find the head, so it must run before that field changes. The test of the head
// keeps a record that is in no chain from overwriting the bucket.
void unlink_name(nobj_rec *r)
{
    if (r->name_prev)
        r->name_prev->name_next = r->name_next;
    else if (nobj_tables.name_table[r->name_hash] == r)
        nobj_tables.name_table[r->name_hash] = r->name_next;
    if (r->name_next)
        r->name_next->name_prev = r->name_prev;
    r->name_prev = r->name_next = nullptr;
}

// Linking in front is what makes kn_lookup meet the newest of several objects with the same kind
// and name first.
void link_kn(nobj_rec *r)
{
    nobj_rec *&head = nobj_tables.kn_table[r->kn_hash];
    r->kn_prev = nullptr;
    r->kn_next = head;
    if (head)
        head->kn_prev = r;
    head = r;
}

// Depends on the old kn_hash, so callers unlink first and then store a new kind or name.
void unlink_kn(nobj_rec *r)
{
    if (r->kn_prev)
        r->kn_prev->kn_next = r->kn_next;
    else if (nobj_tables.kn_table[r->kn_hash] == r)
        nobj_tables.kn_table[r->kn_hash] = r->kn_next;
    if (r->kn_next)
        r->kn_next->kn_prev = r->kn_prev;
    r->kn_prev = r->kn_next = nullptr;
}

void link_kind(nobj_rec *r)
{
    nobj_rec *&head = nobj_tables.kind_heads[r->kind];
    r->kind_prev = nullptr;
    r->kind_next = head;
    if (head)
        head->kind_prev = r;
    head = r;
}

void unlink_kind(nobj_rec *r)
{
    if (r->kind_prev)
        r->kind_prev->kind_next = r->kind_next;
    else if (nobj_tables.kind_heads[r->kind] == r)
        nobj_tables.kind_heads[r->kind] = r->kind_next;
    if (r->kind_next)
        r->kind_next->kind_prev = r->kind_prev;
    r->kind_prev = r->kind_next = nullptr;
}

// Walks a kind-and-name bucket for the newest object of that kind and name.
nobj_rec *kn_lookup(const char *name, int kind)
{
    if (name == nullptr || !kind_ok(kind))
        return nullptr;
    // A bucket mixes kinds as well as names, so both are compared; equal hashes prove nothing.
    for (nobj_rec *r = nobj_tables.kn_table[kn_bucket(name, kind)]; r; r = r->kn_next)
        if (r->kind == kind && strcmp(r->name, name) == 0)
            return r;
    return nullptr;
}

}  // namespace

int nobj_name_hash(const char *name)
{
    return (int)(hash_name_raw(0, name ? name : "") % (uint32_t)NOBJ_BUCKETS);
}

int nobj_hash(const char *name, int kind)
{
    return kn_bucket(name ? name : "", kind);
}

// Makes a new object even if one of this kind and name exists; the older one stays in the store,
// hidden behind the new one and reachable through nobj_next_same. The payload bytes are not set
// here.
void *nobj_alloc(const char *name, int kind, int32_t attribute, uint64_t size)
{
    // Checked by subtraction because adding the record and header sizes to a huge size could wrap
    // round and ask for a tiny block.
    if (!kind_ok(kind) || size > SIZE_MAX - sizeof(nobj_rec) - MEM_HEADER_SIZE)
        return nobj_report_nomem(name, kind);
    void *block = mem_alloc(sizeof(nobj_rec) + size);
    if (block == nullptr)
        return nobj_report_nomem(name, kind);
    nobj_rec *r = static_cast<nobj_rec *>(block);
    memset(r, 0, sizeof *r);
    name_store(r, name);
    r->capacity = size;
    r->length = size;
    r->kind = kind;
    r->attribute = attribute;
    r->short1 = -1;
    r->short2 = -1;
    r->hits = 0;
    // Both buckets are taken from the stored name, which may have been cut, so they agree with
    // what nobj_set_kind later computes from the record.
    r->name_hash = nobj_name_hash(r->name);
    r->kn_hash = kn_bucket(r->name, kind);
    link_name(r);
    link_kind(r);
    link_kn(r);
    return nobj_payload(r);
}

void *nobj_alloc_copy_attrs(const char *name, int kind, int32_t attribute, int16_t short1,
                            int16_t short2, const void *bytes, uint64_t size)
{
    void *p = nobj_alloc(name, kind, attribute, size);
    if (p == nullptr)
        return nullptr;
    // With null bytes the object is still made, its payload left unset for the caller to fill.
    if (size && bytes)
        memcpy(p, bytes, size);
    nobj_rec *r = nobj_record(p);
    r->short1 = short1;
    r->short2 = short2;
    return p;
}

void *nobj_alloc_copy(const char *name, int kind, int32_t attribute, const void *bytes, uint64_t size)
{
    void *p = nobj_alloc(name, kind, attribute, size);
    if (p && size && bytes)
        memcpy(p, bytes, size);
    return p;
}

// Gives the newest object of this kind and name the new size and words. The payload is for the
// caller to rewrite: when the block is replaced, the old bytes are not carried over and old
// payload pointers are dead.
void *nobj_realloc(const char *name, int kind, int32_t attribute, int16_t short1, int16_t short2,
                   uint64_t size)
{
    nobj_rec *old = kn_lookup(name, kind);
    if (old) {
        // Reuse while the block is neither too small nor wastefully large:
        // a rewritten macro or result of similar size stays where it is.
        uint64_t slack = std::clamp<uint64_t>(size / 2, 128, 1024);
        // For a size of 1000 the slack is 500: a block of 1400 bytes is kept, as 1400 - 500 = 900
        // is not above 1000, while one of 1600 is replaced, as 1100 is.
        if (size <= old->capacity && size >= old->capacity - slack) {
            old->attribute = attribute;
            old->short1 = short1;
            old->short2 = short2;
            // capacity keeps the true size of the block, so that a later call can grow the object
            // again in place.
            old->length = size;
            return nobj_payload(old);
        }
        nobj_free(nobj_payload(old));
    }
    void *p = nobj_alloc(name, kind, attribute, size);
    if (p == nullptr)
        return nullptr;
    nobj_rec *r = nobj_record(p);
    r->short1 = short1;
    r->short2 = short2;
    return p;
}

// Takes the object out of its three chains before the memory goes, as its neighbours point at it.
void nobj_free(void *payload)
{
    if (payload == nullptr)
        return;
    nobj_rec *r = nobj_record(payload);
    unlink_name(r);
    unlink_kind(r);
    unlink_kn(r);
    // Clears the interpreter's pointer to the running program, which would otherwise point into
    // freed memory.
    if (interp.running_program == payload)
        interp.running_program = nullptr;
    if (r->kind == NOBJ_PROGRAM)
        ++programs_freed;
    mem_free(r);
}

void nobj_free_kind(int kind)
{
    if (!kind_ok(kind))
        return;
    // nobj_free unlinks the head, so the loop reads a new head each time instead of following a
    // link out of a freed record.
    while (nobj_tables.kind_heads[kind])
        nobj_free(nobj_payload(nobj_tables.kind_heads[kind]));
}

// The payload stays at its address, and the name chain is left alone because its bucket does not
// depend on the kind. The object goes to the front of its new kind's list and bucket.
void nobj_set_kind(void *payload, int kind)
{
    if (payload == nullptr || !kind_ok(kind))
        return;
    nobj_rec *r = nobj_record(payload);
    // Both unlinks look up their heads through the old kind and kn_hash, so they come before the
    // assignments.
    unlink_kind(r);
    unlink_kn(r);
    r->kind = kind;
    r->kn_hash = kn_bucket(r->name, kind);
    link_kind(r);
    link_kn(r);
}

void nobj_move_kind(int from, int to)
{
    if (!kind_ok(from) || !kind_ok(to) || from == to)
        return;
    nobj_rec *first = nobj_tables.kind_heads[from];
    if (first == nullptr)
        return;
    nobj_rec *last = nullptr;
    // The walk can follow kind_next while it relinks, since unlink_kn and link_kn touch just the
    // kind-and-name links. The moved objects end up in front of those already in their new
    // buckets.
    for (nobj_rec *r = first; r; r = r->kind_next) {
        unlink_kn(r);
        r->kind = to;
        r->kn_hash = kn_bucket(r->name, to);
        link_kn(r);
        last = r;
    }
    // Splice the whole list of from, in its order, in front of the list of to.
    nobj_rec *old_head = nobj_tables.kind_heads[to];
    last->kind_next = old_head;
    if (old_head)
        old_head->kind_prev = last;
    first->kind_prev = nullptr;
    nobj_tables.kind_heads[to] = first;
    nobj_tables.kind_heads[from] = nullptr;
}

// Clears the way for the objects of from: whatever has the same name in to is freed, duplicates
// included. The objects of from themselves are not moved. As from and to differ, no free can hit
// the list being walked.
void nobj_rekind_merge(int from, int to)
{
    if (!kind_ok(from) || !kind_ok(to) || from == to)
        return;
    for (nobj_rec *r = nobj_tables.kind_heads[from]; r; r = r->kind_next) {
        nobj_rec *victim;
        while ((victim = kn_lookup(r->name, to)) != nullptr)
            nobj_free(nobj_payload(victim));
    }
}

void nobj_rename(void *payload, const char *name)
{
    if (payload == nullptr)
        return;
    nobj_rec *r = nobj_record(payload);
    // The name decides two of the three chains, so the object leaves those and rejoins them at the
    // front; its place in the kind's list is kept.
    unlink_name(r);
    unlink_kn(r);
    char tmp[NOBJ_NAME_MAX + 1];
    size_t n = name ? strnlen(name, NOBJ_NAME_MAX) : 0;
    memcpy(tmp, name ? name : "", n);   // the new name may be the record's own
    tmp[n] = '\0';
    memcpy(r->name, tmp, n + 1);
    r->name_hash = nobj_name_hash(r->name);
    r->kn_hash = kn_bucket(r->name, r->kind);
    link_name(r);
    link_kn(r);
}

// A find writes to the store: it counts hits and may reorder chains. nobj_find_payload does the
// same lookup without either effect.
void *nobj_find(const char *name, int kind, int32_t *attribute_out)
{
    nobj_rec *r = kn_lookup(name, kind);
    if (r == nullptr)
        return nullptr;
    if (attribute_out)
        *attribute_out = r->attribute;
    if (++r->hits > 10) {
        // Every eleventh find moves the object to the front of both of its
        // hash chains, so that frequently used names are found first.
        r->hits = 0;
        // An object already first in both chains would land where it is, so relinking is skipped.
        if (nobj_tables.name_table[r->name_hash] != r || nobj_tables.kn_table[r->kn_hash] != r) {
            unlink_name(r);
            unlink_kn(r);
            link_name(r);
            link_kn(r);
        }
    }
    return nobj_payload(r);
}

void *nobj_find_payload(const char *name, int kind)
{
    nobj_rec *r = kn_lookup(name, kind);
    return r ? nobj_payload(r) : nullptr;
}

// Goes on from payload to the next object behind it with the same kind and name. A caller that
// frees as it goes must fetch the next one before freeing this one.
void *nobj_next_same(void *payload)
{
    if (payload == nullptr)
        return nullptr;
    nobj_rec *self = nobj_record(payload);
    for (nobj_rec *r = self->kn_next; r; r = r->kn_next)
        if (r->kind == self->kind && strcmp(r->name, self->name) == 0)
            return nobj_payload(r);
    return nullptr;
}

void *nobj_copy(const char *to_name, int to_kind, const char *from_name, int from_kind,
                int drop_if_missing)
{
    int32_t attr = 0;
    void *src = nobj_find(from_name, from_kind, &attr);
    if (src == nullptr) {
        // With drop_if_missing, a missing source also removes the newest target object, so that no
        // stale value stays under the target name.
        if (drop_if_missing)
            nobj_free(nobj_find_payload(to_name, to_kind));
        return nullptr;
    }
    // Copying an object onto itself would free the source before the copy.
    if (to_kind == from_kind && to_name && strcmp(to_name, from_name) == 0)
        return src;
    nobj_rec *s = nobj_record(src);
    // The words and length are read from the source before the target is replaced; the source is a
    // different object, so src stays valid for the copy below.
    void *dst = nobj_realloc(to_name, to_kind, attr, s->short1, s->short2, s->length);
    if (dst && s->length)
        memcpy(dst, src, s->length);
    return dst;
}

// Despite the name it does not stop at kind: it goes on upwards to the first kind that has an
// object, and kind_out tells which one that was.
void *nobj_first_of_kind(int kind, char *name_out, int *kind_out)
{
    if (kind < 0)
        kind = 0;
    for (int k = kind; k < NOBJ_KINDS; k++) {
        nobj_rec *r = nobj_tables.kind_heads[k];
        if (r) {
            name_copy_out(name_out, r);
            if (kind_out)
                *kind_out = k;
            return nobj_payload(r);
        }
    }
    return nullptr;
}

// A null payload starts the walk and a null result ends it. A negative kind walks the whole store
// in ascending kind order and int_out gets the kind; otherwise the walk stays in one list and
// int_out gets the attribute. The current object must still exist when the next is asked for.
void *nobj_iterate(void *payload, char *name_out, int kind, int *int_out)
{
    if (kind < 0) {
        if (payload == nullptr)
            return nobj_first_of_kind(0, name_out, int_out);
        nobj_rec *cur = nobj_record(payload);
        if (cur->kind_next) {
            name_copy_out(name_out, cur->kind_next);
            if (int_out)
                *int_out = cur->kind_next->kind;
            return nobj_payload(cur->kind_next);
        }
        return nobj_first_of_kind(cur->kind + 1, name_out, int_out);
    }
    if (!kind_ok(kind))
        return nullptr;
    nobj_rec *next = payload ? nobj_record(payload)->kind_next : nobj_tables.kind_heads[kind];
    if (next == nullptr)
        return nullptr;
    name_copy_out(name_out, next);
    if (int_out)
        *int_out = next->attribute;
    return nobj_payload(next);
}

// --- held objects ---

namespace {

// Counts the records ahead of rec in its bucket, those of other kinds and names included.
// nobj_unhold uses the numbers just to order held objects among themselves.
uint32_t kn_place(const nobj_rec *rec)
{
    uint32_t pos = 0;
    for (const nobj_rec *r = nobj_tables.kn_table[rec->kn_hash]; r && r != rec; r = r->kn_next)
        ++pos;
    return pos;
}

uint32_t name_place(const nobj_rec *rec)
{
    uint32_t pos = 0;
    for (const nobj_rec *r = nobj_tables.name_table[rec->name_hash]; r && r != rec; r = r->name_next)
        ++pos;
    return pos;
}

// Fills the places of h's objects while they are still in the tables.
void hold_places(nobj_held *h, int kind)
{
    h->kind = kind;
    h->recs.clear();
    h->kn_pos.clear();
    h->name_pos.clear();
    for (nobj_rec *r = nobj_tables.kind_heads[kind]; r; r = r->kind_next) {
        h->recs.push_back(r);
        h->kn_pos.push_back(kn_place(r));
        h->name_pos.push_back(name_place(r));
    }
}

}  // namespace

void nobj_hold_kind(nobj_held *h, int kind)
{
    if (!kind_ok(kind))
        return;
    hold_places(h, kind);
    // The places were noted first, because each unlink here moves the records behind it up by one.
    for (nobj_rec *r : h->recs) {
        unlink_name(r);
        unlink_kn(r);
    }
    for (nobj_rec *r : h->recs)
        r->kind_prev = r->kind_next = nullptr;
    nobj_tables.kind_heads[kind] = nullptr;
}

// The block gets the record and the length bytes in use, not the spare capacity of the source.
int nobj_hold_copy_kind(nobj_held *h, int kind)
{
    if (!kind_ok(kind))
        return 0;
    hold_places(h, kind);
    for (size_t i = 0; i < h->recs.size(); ++i) {
        const nobj_rec *src = h->recs[i];
        void *block = mem_alloc(sizeof(nobj_rec) + src->length);
        if (block == nullptr) {
            // From index i on the list still names live objects of the store. Cutting it there
            // leaves nobj_held_free with nothing but the copies made so far.
            h->recs.resize(i);
            nobj_held_free(h);
            return 909;
        }
        nobj_rec *r = static_cast<nobj_rec *>(block);
        memcpy(r, src, sizeof(nobj_rec) + src->length);
        // The copy's block ends after length bytes; with the source's larger capacity nobj_realloc
        // would later reuse it past its end.
        r->capacity = src->length;
        // The copied links point into the live chains and would let an unlink of the copy damage
        // them.
        r->name_prev = r->name_next = r->kind_prev = r->kind_next = r->kn_prev = r->kn_next = nullptr;
        h->recs[i] = r;
    }
    return 0;
}

// After nobj_hold_kind the same records return, so their payload addresses hold again. After
// nobj_hold_copy_kind the originals are freed here and pointers to them are dead.
void nobj_unhold(nobj_held *h)
{
    if (!kind_ok(h->kind))
        return;
    nobj_free_kind(h->kind);
    const size_t n = h->recs.size();
    // Linking in front: the last of the kind's list first, and in each
    // chain the object that stood furthest back first.
    for (size_t i = n; i-- > 0;)
        link_kind(h->recs[i]);
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // If two held objects stood at places 0 and 3 of one bucket, 3 is linked first and 0 then goes
    // in front of it. Order between different buckets does not matter.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return h->kn_pos[a] > h->kn_pos[b]; });
    for (size_t i : order)
        link_kn(h->recs[i]);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return h->name_pos[a] > h->name_pos[b]; });
    for (size_t i : order)
        link_name(h->recs[i]);
    h->recs.clear();
    h->kn_pos.clear();
    h->name_pos.clear();
    // The kind of -1 marks h as empty, so a second nobj_unhold returns at once instead of freeing
    // the kind just restored.
    h->kind = -1;
}

void nobj_held_free(nobj_held *h)
{
    // Held records are in no chain, so the blocks are freed directly rather than through
    // nobj_free.
    for (nobj_rec *r : h->recs)
        mem_free(r);
    h->recs.clear();
    h->kn_pos.clear();
    h->name_pos.clear();
    h->kind = -1;
}

// --- swap file ---

namespace {

constexpr size_t SWAP_READ_MAX = 1048576;   // reads of at most 1 MiB
constexpr size_t SWAP_PIECE = 12000;        // payloads are read in pieces of this size

// Reads exactly len bytes unless the file ends first; the count read.
size_t read_full(int fd, void *buf, size_t len)
{
    size_t got = 0;
    char *p = static_cast<char *>(buf);
    while (got < len) {
        size_t want = std::min(len - got, SWAP_READ_MAX);
        ssize_t n = read(fd, p + got, want);
        if (n < 0) {
            // A signal that interrupts the read is no failure; the same piece is asked for again.
            // Other errors end the loop and look to the caller like a short file.
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0)
            break;
        got += (size_t)n;
    }
    return got;
}

int write_full(int fd, const void *buf, size_t len)
{
    const char *p = static_cast<const char *>(buf);
    while (len) {
        ssize_t n = write(fd, p, std::min(len, SWAP_READ_MAX));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno ? errno : EIO;
        }
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
        p += n;
        len -= (size_t)n;
    }
    return 0;
}

// Lowest byte first whatever the machine's own order: 7 in four bytes becomes 7, 0, 0, 0. get_le
// reverses this.
void put_le(unsigned char *dst, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        dst[i] = (unsigned char)(v >> (8 * i));
}

uint64_t get_le(const unsigned char *src, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = (v << 8) | src[i];
    return v;
}

void record_image(unsigned char img[216], const nobj_rec *r)
{
    // Zeroing first gives the bytes behind the name's NUL and the last two bytes of the image a
    // fixed value.
    memset(img, 0, 216);
    // The links are written as plain addresses that mean nothing after a reload;
    // nobj_reload_tmpfile does not read them, and nobj_alloc links the objects afresh.
    const nobj_rec *links[6] = {r->name_prev, r->name_next, r->kind_prev,
                                r->kind_next, r->kn_prev, r->kn_next};
    for (int i = 0; i < 6; i++)
        put_le(img + 8 * i, (uint64_t)(uintptr_t)links[i], 8);
    put_le(img + 48, r->capacity, 8);
    put_le(img + 56, r->length, 8);
    put_le(img + 64, (uint32_t)r->name_hash, 4);
    put_le(img + 68, (uint32_t)r->kind, 4);
    put_le(img + 72, (uint32_t)r->kn_hash, 4);
    put_le(img + 76, (uint32_t)r->attribute, 4);
    put_le(img + 80, (uint16_t)r->short1, 2);
    put_le(img + 82, (uint16_t)r->short2, 2);
    // The longest name takes 129 bytes with its NUL, from 84 to 212, just short of the hits byte
    // at 213.
    memcpy(img + 84, r->name, strlen(r->name) + 1);
    img[213] = r->hits;
}

}  // namespace

int nobj_write_tmpfile(int fd)
{
    unsigned char img[216];
    for (int k = 0; k < NOBJ_KINDS; k++) {
        for (nobj_rec *r = nobj_tables.kind_heads[k]; r; r = r->kind_next) {
            record_image(img, r);
            int rc = write_full(fd, img, sizeof img);
            if (rc == 0 && r->length)
                rc = write_full(fd, nobj_payload(r), r->length);
            if (rc)
                return rc;
        }
    }
    memset(img, 0, sizeof img);
    // The end kind lies above the last valid kind, 6360, so no stored object can be taken for the
    // end record.
    put_le(img + 68, NOBJ_KIND_END, 4);
    return write_full(fd, img, sizeof img);
}


// Adds the objects to whatever the store already holds; nothing is freed or looked up first.
int nobj_reload_tmpfile(int fd)
{
    int result = 0;
    unsigned char img[216];
    std::vector<unsigned char> piece(SWAP_PIECE);
    // A payload length is checked against what the file still holds before
    // it sizes an object: a length past the end is a file cut short.
    struct stat st;
    const off_t start = lseek(fd, 0, SEEK_CUR);
    // For a pipe or other source without a known size the length check is skipped, and a cut
    // payload shows up when the reading falls short.
    const bool sized = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && start >= 0 && st.st_size >= start;
    uint64_t left = sized ? (uint64_t)(st.st_size - start) : 0;
    for (;;) {
        if (read_full(fd, img, sizeof img) < sizeof img)
            return 1;
        left = left >= sizeof img ? left - sizeof img : 0;
        int kind = (int)(int32_t)get_le(img + 68, 4);
        if (kind == NOBJ_KIND_END)
            return result;
        uint64_t length = get_le(img + 56, 8);
        if (sized) {
            if (length > left)
                return 1;
            left -= length;
        }
        int32_t attribute = (int32_t)get_le(img + 76, 4);
        char name[NOBJ_NAME_MAX + 1];
        memcpy(name, img + 84, NOBJ_NAME_MAX);
        // The stored name is ended here by force, so an image without a NUL in its name field
        // cannot make nobj_alloc read beyond the array.
        name[NOBJ_NAME_MAX] = '\0';
        // A record of a kind outside the store cannot be recreated; its
        // payload is skipped like that of a failed allocation.
        void *p = kind_ok(kind) ? nobj_alloc(name, kind, attribute, length) : nullptr;
        // The failure is remembered but the loop goes on, so the objects after this one are still
        // reloaded.
        if (p == nullptr)
            result = 2;
        uint64_t done = 0;
        // Runs even without an object, because the payload must be read past to reach the next
        // record. A payload of 30000 bytes is read as 12000, 12000 and 6000.
        while (done < length) {
            size_t want = (size_t)std::min<uint64_t>(SWAP_PIECE, length - done);
            if (read_full(fd, piece.data(), want) < want)
                return 1;
            if (p)
                memcpy(static_cast<char *>(p) + done, piece.data(), want);
            done += want;
        }
        // Called after the whole payload is in place, and just when a hook has been set.
        if (p && kind == NOBJ_BCAL && nobj_reload_hook.calendar_layout)
            nobj_reload_hook.calendar_layout(p);
    }
}
