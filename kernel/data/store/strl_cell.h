// strL cells.  A strL cell holds 0 (an empty value) or a pointer to a list
// node (Dsablob) of its store; the node references a reference-counted
// value record (Dsaigso) that holds the value object, so that copying a
// strL value copies a pointer.  Status codes travel as small integers in
// place of pointers: 1 memory, 2 no temporary disk space, 3 temporary-file
// I/O error, 6 caller error, 7 assertion failed.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/data/store/strval.h"

struct Dsaigso {
    GSO *gso;              // the value, null when empty
    uint64_t Filepos;      // never set: this build keeps no value on disk
    int32_t gsono_var;
    uint64_t gsono_obs;    // scratch mark while counting memory
    uint8_t GSOtype;       // 130 text, 129 binary
    uint32_t GSOstorlen;
    uint64_t linkcnt;      // nodes (list heads included) that reference it
};
static_assert(sizeof(Dsaigso) == 48, "value record is 48 bytes");

struct Dsablob {
    Dsaigso *rec;
    Dsablob *prev;
    Dsablob *next;
};
static_assert(sizeof(Dsablob) == 24, "list node is 24 bytes");

enum strl_status : int {
    STRL_OK = 0,
    STRL_NOMEM = 1,
    STRL_NODISK = 2,
    STRL_IOERR = 3,
    STRL_CALLER = 6,
    STRL_ASSERT = 7,
};

// Small-integer statuses in place of node pointers.
inline bool strl_is_status(const void *p) { return (reinterpret_cast<uintptr_t>(p) & 7) != 0; }

// Shared empty record and list heads (store registry and registration).
Dsaigso *strl_empty_record_new();
Dsablob *strl_list_head_new();
// Frees every node of the store's list and then the head.
void strl_list_release(dsa_store *s);

Dsaigso *strl_cell_new();
int strl_cell_set_value(Dsaigso *rec, GSO *value);
void strl_value_release(Dsaigso *rec);
void strl_cell_free(Dsaigso *rec);
void strl_list_unlink_free(Dsablob *node);
Dsablob *strl_node_set(Dsablob *head, Dsablob *node, GSO *value);
int strl_put(dsa_store *s, int v, uint64_t r, GSO *value);
Dsablob *strl_node_share(Dsablob *head, Dsablob *node, Dsablob *source);
int strl_share(dsa_store *s, int v, uint64_t r, int v2, uint64_t r2);

// An extra reference to the value record of strL cell (v, r), null for an
// empty cell: while it is held the record outlives any change of the cell.
// strl_cell_restore makes the cell refer to a record so held again (null:
// empty), taking the hold over; 0 or a strL status.
Dsaigso *strl_cell_hold(dsa_store *s, int v, uint64_t r);
int strl_cell_restore(dsa_store *s, int v, uint64_t r, Dsaigso *held);

int dsa_put_strl_text(dsa_store *s, int v, uint64_t r, strval value);
int dsa_put_strl_gso(dsa_store *s, int v, uint64_t r, strval value);
int dsa_put_strl_bytes(dsa_store *s, int v, uint64_t r, int type, int64_t length, const void *bytes);

int strl_get_text(strval *out, const Dsaigso *rec, int64_t maxlen);

// Variables 0-based, observations 1-based; the new strL variable count.
int strl_release_range(dsa_store *s, int v_first, int v_last, uint64_t r_first, uint64_t r_last);
void strl_release_marked_obs(dsa_store *s, int v_first, int v_last, int marker_var, int clear);
int strl_release_marked_vars(dsa_store *s, const uint8_t *marks, int v_first, int v_last,
                             uint64_t r_first, uint64_t r_last);
// Releases every value of the store (all nodes of its list).
void strl_release_all(dsa_store *s);

uint64_t strl_var_bytes(int v);

int strl_memory_error(int status);
void strl_blob_dump(const Dsablob *node, int detail);
void strl_cell_dump(const Dsaigso *rec, int detail);
