// The named-object store: every named thing of the kernel that is not a
// dataset variable (macros, programs, scalars, matrices, results, labels ...)
// is one contiguous block: the 8-byte memory-block header, a 216-byte record,
// then the payload. Objects are found by kind and name through one hash
// table, by name through a second, and all objects of a kind through a list
// per kind. Callers hold payload pointers; the record sits at a fixed
// distance in front of the payload.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int NOBJ_BUCKETS = 20009;       // buckets of each hash table
constexpr int NOBJ_KINDS = 6361;          // kinds 0 .. 6,360
constexpr int NOBJ_KIND_END = 6362;       // kind of the end record of a swap file
constexpr int NOBJ_NAME_MAX = 128;        // bytes of a name, without its NUL

// Kinds used by the interpreter core (the full list is the kind table of
// the store; numbers are shared by all subsystems and by the swap file).
enum nobj_kind : int {
    NOBJ_VALUE_LABEL = 1,
    NOBJ_GLOBAL_MACRO = 2,
    NOBJ_PROGRAM = 7,
    NOBJ_SCALAR = 15,
    NOBJ_RSCALAR = 20,
    NOBJ_RMACRO = 21,
    NOBJ_EMACRO = 26,
    NOBJ_SMACRO = 30,
    NOBJ_PROFILE_LINE = 32,
    NOBJ_STRPOOL = 57,
    NOBJ_BCAL = 61,
    NOBJ_HELD_EST_FIRST = 62,
    NOBJ_HELD_EST_LAST = 5178,
    NOBJ_LOCAL_MACRO = 5179,              // local macros of level L at 5,179 + L
    NOBJ_LOCAL_MACRO_LAST = 5242,
    NOBJ_RETURN_SCALAR = 5243,
    NOBJ_RETURN_MACRO = 5307,
    NOBJ_RETURN_MATRIX = 5371,
    NOBJ_RETURN_MATRIX_LAST = 5690,
    NOBJ_HELD_R_FIRST = 5691,
    NOBJ_HELD_R_LAST = 5760,
    NOBJ_FVLIST_FIRST = 5761,
    NOBJ_FVLIST_LAST = 6360,
};

// The record in front of every payload; 216 bytes, the same image as in
// the swap file.
struct nobj_rec {
    nobj_rec *name_prev, *name_next;     // chain of the name-table bucket
    nobj_rec *kind_prev, *kind_next;     // list of the object's kind
    nobj_rec *kn_prev, *kn_next;         // chain of the kind-and-name bucket
    uint64_t capacity;                   // payload bytes allocated
    uint64_t length;                     // payload bytes in use
    int32_t name_hash;                   // bucket of the name table
    int32_t kind;
    int32_t kn_hash;                     // bucket of the kind-and-name table
    int32_t attribute;                   // the kind's word (a macro's value length + 1 ...)
    int16_t short1, short2;              // further words of the kind's; -1 when unused
    char name[NOBJ_NAME_MAX + 1];
    uint8_t hits;                        // finds since the object last moved to the front
};
static_assert(sizeof(nobj_rec) == 216, "the object record is 216 bytes");
static_assert(offsetof(nobj_rec, capacity) == 48 && offsetof(nobj_rec, length) == 56);
static_assert(offsetof(nobj_rec, name_hash) == 64 && offsetof(nobj_rec, attribute) == 76);
static_assert(offsetof(nobj_rec, short1) == 80 && offsetof(nobj_rec, name) == 84);
static_assert(offsetof(nobj_rec, hits) == 213);

// The three tables; zero at start, live as long as the process.
struct nobj_store {
    nobj_rec *name_table[NOBJ_BUCKETS];
    nobj_rec *kn_table[NOBJ_BUCKETS];
    nobj_rec *kind_heads[NOBJ_KINDS];
};
extern nobj_store nobj_tables;

// The record of a payload handed out by the store.
inline nobj_rec *nobj_record(void *payload)
{
    return reinterpret_cast<nobj_rec *>(static_cast<char *>(payload) - sizeof(nobj_rec));
}
inline void *nobj_payload(nobj_rec *rec)
{
    return reinterpret_cast<char *>(rec) + sizeof(nobj_rec);
}

void *nobj_alloc(const char *name, int kind, int32_t attribute, uint64_t size);
void *nobj_realloc(const char *name, int kind, int32_t attribute, int16_t short1, int16_t short2,
                   uint64_t size);
void *nobj_alloc_copy_attrs(const char *name, int kind, int32_t attribute, int16_t short1,
                            int16_t short2, const void *bytes, uint64_t size);
void *nobj_alloc_copy(const char *name, int kind, int32_t attribute, const void *bytes, uint64_t size);
void nobj_free(void *payload);
void nobj_free_kind(int kind);
void nobj_set_kind(void *payload, int kind);
void nobj_move_kind(int from, int to);
void nobj_rekind_merge(int from, int to);
void nobj_rename(void *payload, const char *name);
void *nobj_find(const char *name, int kind, int32_t *attribute_out);
void *nobj_find_payload(const char *name, int kind);
void *nobj_next_same(void *payload);
void *nobj_copy(const char *to_name, int to_kind, const char *from_name, int from_kind,
                int drop_if_missing);
void *nobj_iterate(void *payload, char *name_out, int kind, int *int_out);
void *nobj_first_of_kind(int kind, char *name_out, int *kind_out);
int nobj_hash(const char *name, int kind);
int nobj_name_hash(const char *name);
void *nobj_report_nomem(const char *name, int kind);
// How many programs (kind 7) the store has freed so far. A level that keeps
// the payload of a running program to come back to it compares this count
// with the one it saw: when it moved, the payload may be gone (set maxvar
// frees every object and makes it again elsewhere), and the level finds
// its program again by name.
uint64_t nobj_programs_freed();

// Objects of one kind held outside the store's tables, invisible to every
// lookup, until they are put back or freed: the objects themselves (taken
// out) or copies of them. Putting them back restores the kind's list and
// each object's place among the objects of its kind and name.
struct nobj_held {
    int kind = -1;
    std::vector<nobj_rec *> recs;       // in the order of the kind's list
    std::vector<uint32_t> kn_pos;       // places in their kind-and-name chains
    std::vector<uint32_t> name_pos;     // places in their name chains
};
// Takes every object of kind out of the tables into h.
void nobj_hold_kind(nobj_held *h, int kind);
// Copies every object of kind into h, the objects staying where they are;
// 909 (nothing held) when memory runs out.
int nobj_hold_copy_kind(nobj_held *h, int kind);
// Frees the objects of h's kind now in the store, then puts h's objects
// back; h is empty afterwards.
void nobj_unhold(nobj_held *h);
// Frees the objects of h.
void nobj_held_free(nobj_held *h);

// Swap file: every object in ascending kind order, each as its 216-byte
// record image and its length bytes of payload, then an end record of kind
// 6,362. Writing: 0, or the errno of a failed write.
int nobj_write_tmpfile(int fd);
// 0 after the end record; 1 when a record or payload is cut short; 2 when
// the end record was reached but an object could not be allocated.
int nobj_reload_tmpfile(int fd);
// Checks the links and prints the store report.
void nobj_check();
