// strL cells: list nodes, shared value records, storing, sharing, reading
// and releasing values, the strL memory accounting and its messages.
#include "kernel/data/store/strl_cell.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_support.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"

// Keeps strL values in three layers: a cell refers to a list node, the node to a record with a
// link count, and the record to the GSO holding the bytes. A cell without a value has no node, and
// cells with equal text share a record only after an explicit share. Writers go through
// strl_node_set, which replaces a value in place when the record has one link and otherwise moves
// the node to a fresh record. Freeing a node does not clear the cell's reference, so the callers
// do that. The dsa_sys counters follow each allocation and release. Failures travel as status
// codes, sometimes inside a pointer.
static uint64_t stored_size(const GSO *g) { return g ? gso_size(g) : 0; }

// ---- records and nodes ----------------------------------------------------

static Dsaigso *record_alloc()
{
    // The new record starts with link count 0, so whoever attaches it must count the link, and
    // strl_cell_free can discard it until then.
    auto *r = static_cast<Dsaigso *>(mem_alloc(sizeof(Dsaigso)));
    if (!r) return nullptr;
    *r = Dsaigso{nullptr, 0, 0, 0, GSO_TEXT, 0, 0};
    dsa_sys.strl_cells++;
    return r;
}

static void record_free(Dsaigso *r)
{
    mem_free(r);
    dsa_sys.strl_cells--;
}

Dsaigso *strl_empty_record_new()
{
    // The starting link belongs to the creator, not to a node. List heads and new nodes add and
    // remove their own links on top of it, so releasing nodes cannot bring the count to zero and
    // free the shared empty record.
    Dsaigso *r = record_alloc();
    if (r) r->linkcnt = 1;
    return r;
}

Dsaigso *strl_cell_new() { return record_alloc(); }

// Makes an unlinked node that counts as one holder of rec, which must not be null. When memory
// runs out the link count is unchanged, so the caller has nothing to undo.
static Dsablob *node_alloc(Dsaigso *rec)
{
    auto *n = static_cast<Dsablob *>(mem_alloc(sizeof(Dsablob)));
    if (!n) return nullptr;
    n->rec = rec;
    n->prev = n->next = nullptr;
    rec->linkcnt++;
    dsa_sys.strl_nodes++;
    return n;
}

Dsablob *strl_list_head_new()
{
    // The head needs a record like other nodes do, so the shared empty record must exist before
    // the first list is made.
    if (!dsa_sys.strl_empty) return nullptr;
    return node_alloc(dsa_sys.strl_empty);
}

// Lets a record's value go: counters, held mark, release.
static void let_go(Dsaigso *rec)
{
    GSO *g = rec->gso;
    if (!g) return;
    dsa_sys.strl_values--;
    // The size has to be read before the value is freed, and it must be the size that
    // strl_cell_set_value added, or the byte total drifts.
    dsa_sys.strl_value_bytes -= stored_size(g);
    g->flags &= static_cast<uint8_t>(~GSO_FLAG_HELD);
    gso_free(g);
    rec->gso = nullptr;
    if (dsa_sys.strl_tmpfile) rec->Filepos = 0;
}

// Puts value into a record and takes it over, returning 0 or a status. Everything that can fail
// comes before the old value is let go, so on failure the record still holds what it had. A null
// value empties the record.
int strl_cell_set_value(Dsaigso *rec, GSO *value)
{
    if (gso_is_status(value)) return gso_status_code(value);
    // Changing a record with several links would change the other cells that share it. Callers
    // must pass a record with at most one link, as strl_node_set does.
    if (rec->linkcnt > 1) {
        gso_free(value);
        return STRL_CALLER;
    }
    if (dsa_sys.memory_max && value) {
        // The old value is about to go, so its size is credited against the new one. With 100
        // bytes in use, a new value of 30 and an old one of 20, the limit is compared with 110.
        // The min keeps the unsigned subtraction from wrapping below zero. A limit of 0 skips the
        // check.
        uint64_t need = dsa_memory_in_use() + stored_size(value);
        uint64_t old = stored_size(rec->gso);
        if (dsa_sys.memory_max < need - std::min(need, old)) {
            gso_free(value);
            return STRL_NOMEM;
        }
    }
    // A borrowed value is not the record's to keep, so the record stores its own copy.
    if (value && (value->flags & GSO_FLAG_BORROWED)) {
        GSO *copy = gso_alloc_copy(value->type, value->storlen, gso_data(value));
        if (!copy) return STRL_NOMEM;
        value = copy;
    }
    let_go(rec);
    rec->gso = value;
    if (value) {
        value->flags |= GSO_FLAG_HELD;
        dsa_sys.strl_values++;
        dsa_sys.strl_value_bytes += stored_size(value);
        rec->GSOtype = value->type;
        rec->GSOstorlen = static_cast<uint32_t>(value->storlen);
    } else {
        rec->GSOtype = GSO_TEXT;
        rec->GSOstorlen = 0;
    }
    return 0;
}

// Gives up one link and frees the value and record with the last one. The test before the
// decrement keeps a count of 0 from wrapping, so a record that was never linked is freed too.
void strl_value_release(Dsaigso *rec)
{
    if (!rec) return;
    if (rec->linkcnt) rec->linkcnt--;
    if (rec->linkcnt == 0) {
        let_go(rec);
        rec->GSOtype = GSO_TEXT;
        rec->GSOstorlen = 0;
        record_free(rec);
    }
}

// Discards a record that strl_cell_new made and no node took over. A record with links is left
// alone.
void strl_cell_free(Dsaigso *rec)
{
    if (!rec || rec->linkcnt != 0) return;
    let_go(rec);
    record_free(rec);
}

// Takes a node out of its list and drops its link on the record. The cell that refers to the node
// still holds the old pointer afterwards, so the caller must overwrite or clear it before the cell
// is read again.
void strl_list_unlink_free(Dsablob *node)
{
    if (!node) return;
    if (node->prev) {
        node->prev->next = node->next;
        if (node->next) node->next->prev = node->prev;
    }
    strl_value_release(node->rec);
    mem_free(node);
    dsa_sys.strl_nodes--;
}

// Inserts directly behind the head, which takes the same time for a list of any length. List order
// is therefore newest first and says nothing about variables or observations.
static Dsablob *node_insert_after(Dsablob *head, Dsaigso *rec)
{
    Dsablob *n = node_alloc(rec);
    if (!n) return nullptr;
    n->prev = head;
    n->next = head->next;
    if (head->next) head->next->prev = n;
    head->next = n;
    return n;
}

// Frees the nodes and then the head itself, after which the store has no list. References in the
// cells are not touched.
void strl_list_release(dsa_store *s)
{
    Dsablob *head = s->strl_head;
    if (!head) return;
    while (head->next) strl_list_unlink_free(head->next);
    strl_value_release(head->rec);
    mem_free(head);
    dsa_sys.strl_nodes--;
    s->strl_head = nullptr;
}

// Unlike strl_list_release, this keeps the head, so new values can be inserted straight away. The
// cells' references are not cleared here.
void strl_release_all(dsa_store *s)
{
    Dsablob *head = s->strl_head;
    if (!head) return;
    while (head->next) strl_list_unlink_free(head->next);
}

// ---- storing --------------------------------------------------------------

Dsablob *strl_node_set(Dsablob *head, Dsablob *node, GSO *value)
{
    // A status that came in as the value is handed back unchanged, so callers need to test the
    // result only once, with strl_is_status.
    if (gso_is_status(value)) return reinterpret_cast<Dsablob *>(value);
    if (!value) {
        strl_list_unlink_free(node);
        return nullptr;
    }
    bool made = false;
    if (!node) {
        // A new node starts on the shared empty record, whose count is then above 1, so the code
        // below takes the branch that gives it a record of its own.
        node = node_insert_after(head, dsa_sys.strl_empty);
        if (!node) {
            gso_free(value);
            return reinterpret_cast<Dsablob *>(uintptr_t(STRL_NOMEM));
        }
        // Remembers that the node was created here, so a later failure removes it again instead of
        // leaving a node that no cell refers to.
        made = true;
    }
    if (node->rec->linkcnt != 1) {
        // A shared record is left alone: the node gets a record of its own,
        // which replaces the old reference only once it holds the value, so
        // that a failure leaves the cell's old value in place.
        Dsaigso *fresh = strl_cell_new();
        if (!fresh) {
            if (made) strl_list_unlink_free(node);
            gso_free(value);
            return reinterpret_cast<Dsablob *>(uintptr_t(STRL_NOMEM));
        }
        int st = strl_cell_set_value(fresh, value);
        if (st) {
            strl_cell_free(fresh);
            if (made) strl_list_unlink_free(node);
            return reinterpret_cast<Dsablob *>(uintptr_t(st));
        }
        strl_value_release(node->rec);
        node->rec = fresh;
        // The link is set by hand because the record was attached directly and not through
        // node_alloc. Until this point its count was 0, which is what lets strl_cell_free discard
        // it after a failure.
        fresh->linkcnt = 1;
        return node;
    }
    int st = strl_cell_set_value(node->rec, value);
    if (st) {
        if (made) strl_list_unlink_free(node);
        return reinterpret_cast<Dsablob *>(uintptr_t(st));
    }
    return node;
}

int strl_put(dsa_store *s, int v, uint64_t r, GSO *value)
{
    Dsablob *node = dsa_get_strl_cell(s, v, r);
    Dsablob *res = strl_node_set(s->strl_head, node, value);
    if (strl_is_status(res)) return static_cast<int>(reinterpret_cast<uintptr_t>(res));
    // A value replaced in place keeps its node, so the cell is already right. The reference is
    // written only when a node was created, or cleared when an empty value removed it.
    if (res != node) dsa_put_strl_ref(s, v, r, res);
    return 0;
}

// The stored length of text includes the terminating NUL, so 1 means an empty string and 0 a
// record without a value. Other types are not empty here, even at length 0.
static bool record_is_empty(const Dsaigso *rec)
{
    return rec->GSOtype == GSO_TEXT && rec->GSOstorlen <= 1;
}

// Makes node refer to the source's record without copying the bytes. An empty or absent source
// removes the node instead, since empty cells have none. Returns the node for the cell, null, or a
// status.
Dsablob *strl_node_share(Dsablob *head, Dsablob *node, Dsablob *source)
{
    if (source && !record_is_empty(source->rec)) {
        if (!node) {
            node = node_insert_after(head, dsa_sys.strl_empty);
            if (!node) return reinterpret_cast<Dsablob *>(uintptr_t(STRL_NOMEM));
        }
        if (node->rec != source->rec) {
            // Take the new reference first: the old record may be the
            // source's only other holder.
            source->rec->linkcnt++;
            strl_value_release(node->rec);
            node->rec = source->rec;
        }
        return node;
    }
    strl_list_unlink_free(node);
    return nullptr;
}

int strl_share(dsa_store *s, int v, uint64_t r, int v2, uint64_t r2)
{
    if (s->typ[v - 1] != ST_STRL) return 0;
    Dsablob *src = dsa_get_strl_cell(s, v2, r2);
    Dsablob *node = dsa_get_strl_cell(s, v, r);
    // Both cells already use the same node. Two empty cells also compare equal but fall through,
    // and the share then changes nothing.
    if (src == node && node) return 0;
    Dsablob *res = strl_node_share(s->strl_head, node, src);
    if (strl_is_status(res)) return static_cast<int>(reinterpret_cast<uintptr_t>(res));
    if (res != node) dsa_put_strl_ref(s, v, r, res);
    return 0;
}

// Keeps a cell's present value alive for strl_cell_restore, which uses up the hold. A held record
// with count 1 goes to 2, so a later strl_put moves the cell to a fresh record and the held value
// stays unchanged. Null means the cell had no value to hold.
Dsaigso *strl_cell_hold(dsa_store *s, int v, uint64_t r)
{
    Dsablob *node = dsa_get_strl_cell(s, v, r);
    if (!node || strl_is_status(node) || !node->rec) return nullptr;
    node->rec->linkcnt++;
    return node->rec;
}

// Puts back what strl_cell_hold returned and consumes the hold on each path, so held must not be
// used again. A null held means the cell was empty, and whatever it contains now is removed.
int strl_cell_restore(dsa_store *s, int v, uint64_t r, Dsaigso *held)
{
    Dsablob *node = dsa_get_strl_cell(s, v, r);
    if (node && strl_is_status(node)) node = nullptr;
    if (!held) {
        if (node) {
            strl_list_unlink_free(node);
            dsa_put_strl_ref(s, v, r, nullptr);
        }
        return 0;
    }
    if (node) {
        // The hold becomes the node's reference.
        if (node->rec == held) {
            // The cell still has the held record, so the hold is a surplus link and is dropped,
            // for example from 2 back to 1.
            strl_value_release(held);
        } else {
            strl_value_release(node->rec);
            node->rec = held;
        }
        return 0;
    }
    Dsablob *made = node_insert_after(s->strl_head, held);
    // Inserting the node added a link of its own, so the hold goes. If the insertion failed, this
    // still ends the hold and may free the value.
    strl_value_release(held);  // the new node holds it now
    if (!made) return STRL_NOMEM;
    dsa_put_strl_ref(s, v, r, made);
    return 0;
}

// Stores a copy, so the caller keeps value. A variable of another type is silently skipped with 0.
int dsa_put_strl_text(dsa_store *s, int v, uint64_t r, strval value)
{
    if (s->typ[v - 1] != ST_STRL) return 0;
    if (gso_is_status(value)) return gso_status_code(value);
    if (!value) return strl_put(s, v, r, nullptr);
    GSO *copy;
    // A strval has two forms: a leading 0 byte means short text starting at the next byte,
    // anything else is a GSO. For "abc" n is 3 and 4 bytes are stored, counting the NUL.
    if (value[0] == 0) {
        size_t n = std::strlen(value + 1);
        if (n == 0) return strl_put(s, v, r, nullptr);
        copy = gso_alloc_copy(GSO_TEXT, static_cast<int64_t>(n) + 1, value + 1);
    } else {
        GSO *g = reinterpret_cast<GSO *>(value);
        if (g->type == GSO_TEXT && g->storlen <= 1) return strl_put(s, v, r, nullptr);
        copy = gso_alloc_copy(g->type, g->storlen, gso_data(g));
    }
    if (!copy) return STRL_NOMEM;
    return strl_put(s, v, r, copy);
}

// Stores value like dsa_put_strl_text but takes it over, so the caller must not use or free it
// afterwards. A long value is stored without another copy, and a short one is first turned into a
// GSO.
int dsa_put_strl_gso(dsa_store *s, int v, uint64_t r, strval value)
{
    if (s->typ[v - 1] != ST_STRL) {
        strval_free(-1, value);
        return 0;
    }
    if (gso_is_status(value)) return gso_status_code(value);
    GSO *g = reinterpret_cast<GSO *>(value);
    if (value && value[0] == 0) {
        size_t n = std::strlen(value + 1);
        g = n ? gso_alloc(GSO_TEXT, static_cast<int64_t>(n) + 1, value + 1) : nullptr;
        // The short text can go only now, because the allocation above reads from it.
        strval_free(-1, value);
        // A null g has two meanings here, empty text or failed allocation, and n tells them apart.
        if (n && !g) return STRL_NOMEM;
    } else if (g && g->type == GSO_TEXT && g->storlen <= 1) {
        gso_free(g);
        g = nullptr;
    }
    return strl_put(s, v, r, g);
}

// Stores raw bytes and reports failure itself, so the result is a return code such as 950 and not
// a status. Text of length 1 or less is stored as no value.
int dsa_put_strl_bytes(dsa_store *s, int v, uint64_t r, int type, int64_t length, const void *bytes)
{
    GSO *g = nullptr;
    if (!(type == GSO_TEXT && length <= 1)) {
        g = gso_alloc(type, length, bytes);
        if (!g) return strl_memory_error(STRL_NOMEM);
    }
    int st = dsa_put_strl_gso(s, v, r, reinterpret_cast<strval>(g));
    return strl_memory_error(st);
}

// ---- reading --------------------------------------------------------------

int strl_get_text(strval *out, const Dsaigso *rec, int64_t maxlen)
{
    // A record with a non-zero Filepos is not read from memory. The answer is an empty string with
    // an I/O error if a temporary file is in use, else an assert error.
    if (rec->Filepos != 0) {
        *out = strval_empty();
        return dsa_sys.strl_tmpfile ? STRL_IOERR : STRL_ASSERT;
    }
    // For text, maxlen counts the terminating NUL. With maxlen 5 and "abcdefg" stored in 8 bytes,
    // n is 5 and the result is "abcd".
    int64_t n = std::min<int64_t>(maxlen, rec->GSOstorlen);
    if (n < 0) n = 0;
    const char *src = rec->gso ? gso_data(rec->gso) : "";
    const bool text = rec->GSOtype == GSO_TEXT;
    // Text below this length is returned in the short form, whose first byte is the form mark. The
    // largest n, 2046, puts its NUL at t[2046].
    if (text && n < 2047) {
        strval t = strval_take(-1);
        if (!t) {
            *out = strval_empty();
            return STRL_NOMEM;
        }
        int64_t k = n > 0 ? n - 1 : 0;
        if (k) std::memcpy(t + 1, src, static_cast<size_t>(k));
        t[1 + k] = 0;
        *out = t;
        return 0;
    }
    GSO *g;
    if (text) {
        int64_t len = std::max<int64_t>(n, 1);
        // Allocated without a source because cut text would lack its NUL. The bytes are copied up
        // to len - 1 and the last one is written separately.
        g = gso_alloc_copy(GSO_TEXT, len, nullptr);
        if (g) {
            if (len > 1) std::memcpy(gso_data(g), src, static_cast<size_t>(len - 1));
            gso_data(g)[len - 1] = 0;
        }
    } else {
        // Other types are cut at n bytes exactly, with no terminator added.
        g = gso_alloc_copy(rec->GSOtype, n, src);
    }
    if (!g) {
        *out = strval_empty();
        return STRL_NOMEM;
    }
    *out = reinterpret_cast<strval>(g);
    return 0;
}

// ---- releasing ranges -------------------------------------------------------

static void clamp_obs(const dsa_store *s, uint64_t &r1, uint64_t &r2)
{
    uint64_t N = dsa_nobs(s);
    r1 = std::max<uint64_t>(r1, 1);
    r2 = std::min<uint64_t>(r2, N);
}

// Frees the nodes of the picked strL variables in a range of observations. v1 and v2 count from 0
// and are inclusive, while the list holds numbers from 1 as dsa_get_strl_cell expects. The result
// is the number of strL variables left: with 3 in the store and 2 picked, it is 1 for the whole
// range of observations and 3 for part of it. Neither n_strl nor the cells' references are changed
// here.
template <typename Pick>
static int release_vars(dsa_store *s, int v1, int v2, uint64_t r1, uint64_t r2, Pick pick)
{
    if (s->n_strl == 0 || s->K == 0) return s->n_strl;
    v1 = std::max(v1, 0);
    v2 = std::min<int>(v2, static_cast<int>(s->K) - 1);
    std::vector<int> list;
    for (int v = v1; v <= v2; ++v)
        if (s->typ[v] == ST_STRL && pick(v)) list.push_back(v + 1);
    const uint64_t N = dsa_nobs(s);
    if (N == 0) return s->n_strl - static_cast<int>(list.size());
    const bool whole = r1 <= 1 && r2 >= N;
    clamp_obs(s, r1, r2);
    for (uint64_t r = r1; r <= r2 && r1 <= r2; ++r)
        for (int v : list) strl_list_unlink_free(dsa_get_strl_cell(s, v, r));
    return whole ? s->n_strl - static_cast<int>(list.size()) : s->n_strl;
}

int strl_release_range(dsa_store *s, int v1, int v2, uint64_t r1, uint64_t r2)
{
    return release_vars(s, v1, v2, r1, r2, [](int) { return true; });
}

int strl_release_marked_vars(dsa_store *s, const uint8_t *marks, int v1, int v2, uint64_t r1,
                             uint64_t r2)
{
    // marks is indexed by the variable's position in the store, counted from 0, and not relative
    // to v1.
    return release_vars(s, v1, v2, r1, r2, [marks](int v) { return marks[v] != 0; });
}

// Frees the strL nodes of each observation whose marker byte is not 0. Without clear the cells
// keep references to freed nodes, so the caller must drop or overwrite those rows before they are
// read. marker_var is passed on as given, not shifted like v1 and v2.
void strl_release_marked_obs(dsa_store *s, int v1, int v2, int marker_var, int clear)
{
    if (s->n_strl == 0 || s->K == 0) return;
    v1 = std::max(v1, 0);
    v2 = std::min<int>(v2, static_cast<int>(s->K) - 1);
    std::vector<int> list;
    for (int v = v1; v <= v2; ++v)
        if (s->typ[v] == ST_STRL) list.push_back(v + 1);
    const uint64_t N = dsa_nobs(s);
    for (uint64_t r = 1; r <= N; ++r) {
        if (dsa_get_byte(s, marker_var, r) == 0) continue;
        for (int v : list) {
            strl_list_unlink_free(dsa_get_strl_cell(s, v, r));
            if (clear) dsa_put_strl_ref(s, v, r, nullptr);
        }
    }
}

// ---- memory of a variable ---------------------------------------------------

uint64_t strl_var_bytes(int v)
{
    // Works on the current store, with v counted from 1.
    dsa_store *s = dsa_sys.cur;
    if (!s || s->typ[v - 1] != ST_STRL) return 0;
    const uint64_t N = dsa_nobs(s);
    // gsono_obs serves as a visited mark and must be zeroed for the whole column first, since
    // marks from an earlier use would make values look already counted. Its previous content is
    // lost.
    for (uint64_t r = 1; r <= N; ++r)
        if (Dsablob *n = dsa_get_strl_cell(s, v, r)) n->rec->gsono_obs = 0;
    // Each cell counts 8 bytes, a repeated reference 24 more, and the first sight of a record 72
    // plus its value. With 3 observations, two sharing a 100-byte value and one empty, the total
    // is 24 + 172 + 24 = 220.
    uint64_t total = 8 * N;
    for (uint64_t r = 1; r <= N; ++r) {
        Dsablob *n = dsa_get_strl_cell(s, v, r);
        if (!n) continue;
        if (n->rec->gsono_obs) {
            total += 24;
        } else {
            // Observations start at 1, so the mark is never 0.
            n->rec->gsono_obs = r;
            total += 72 + stored_size(n->rec->gso);
        }
    }
    return total;
}

// ---- messages -------------------------------------------------------------

static const char *REPLACE_HINT =
    "{p 4 4 2}\n"
    "If you just issued a {bf:replace} command or any\n"
    "other command that changes {it:existing} values\n"
    "in the data, the change may be partially made.\n"
    "You need to check or to assume the worst.\n"
    "{p_end}\n";
// Added after the memory and disk space messages, but not after an I/O error.
static const char *LIMITS_HINT =
    "{p 4 4 2}\n"
    "In any case, you are pushing the limits\n"
    "and this error is likely to reoccur.\n"
    "{p_end}\n";

// Turns a status into the return code for the user and prints the matching message. Status 0
// prints nothing and returns 0, so callers can pass any result through it.
int strl_memory_error(int status)
{
    switch (status) {
    case 0: return 0;
    case STRL_NOMEM:
        dsa_err_plain("insufficient memory\n");
        dsa_err("{p 4 4 2}\n"
                "Korva could not obtain sufficient memory either because\n"
                "{bf:set max_memory} is set too low or because\n"
                "the operating system said no.  Korva needed more memory\n"
                "to process character strings, probably {bf:strL}s.\n"
                "{p_end}\n");
        dsa_err("\n");
        dsa_err(REPLACE_HINT);
        dsa_err("\n");
        dsa_err(LIMITS_HINT);
        return 950;
    case STRL_NODISK:
        dsa_err_plain("insufficient temporary disk space\n");
        dsa_err("{p 4 4 2}\n"
                "Korva ran out of disk space for storing {bf:strL}s.\n"
                "Korva stores {bf:strL}s on disk when memory\n"
                "is tight.  Perhaps your temporary folder should\n"
                "be moved to a disk with more free space.\n"
                "{p_end}\n");
        dsa_err("\n");
        dsa_err(REPLACE_HINT);
        dsa_err("\n");
        dsa_err(LIMITS_HINT);
        return 699;
    case STRL_IOERR:
        dsa_err_plain("I/O error\n");
        dsa_err("{p 4 4 2}\n"
                "Korva got an I/O error from the temporary file\n"
                "on disk that Korva uses for\n"
                "storing {bf:strL}s when memory is tight.\n"
                "{p_end}\n");
        dsa_err("\n");
        dsa_err(REPLACE_HINT);
        return 691;
    // Caller errors, assert errors and unknown codes share one message and code 9377, and differ
    // only in the sentence in tell.
    default: {
        const char *tell;
        if (status == STRL_CALLER)
            tell = "Tell them that there is a caller error in DSA having\n"
                   "to do with {bf:strL}s\n";
        else if (status == STRL_ASSERT)
            tell = "Tell them that there is an assert error in DSA having\n"
                   "to do with {bf:strL}s\n";
        else
            tell = "Tell them that there is an unallocated-error code\n"
                   " in DSA having to do with {bf:strL}s\n";
        dsa_err_plain("system failure\n");
        dsa_err((std::string("{p 4 4 2}\n"
                             "Evidently there's a bug in Korva because something\n"
                             "happened that should not.  Check that Korva is\n"
                             "up to date.  If it is not, update Korva.\n"
                             "If it is, please report this problem to Korva's makers.\n") +
                 tell + "{p_end}\n")
                    .c_str());
        dsa_err("{p 4 4 2}\n"
                "To check that Korva is up to date, type\n"
                "{bf:update query} at the Korva prompt.\n"
                "If Korva is not up to date, {bf:update query} will\n"
                "tell you how to update it.\n"
                "{p_end}\n");
        dsa_err("{p 4 4 2}\nPerhaps you should do that after restarting Korva.\n{p_end}\n");
        dsa_err("{p 4 4 2}\nYou can contact Korva's makers through their technical support.\n{p_end}\n");
        return 9377;
    }
    }
}

// ---- debug listings -----------------------------------------------------------

static void dump_line(const std::string &t)
{
    dsa_txt_plain((t + "\n").c_str());
}

void strl_cell_dump(const Dsaigso *rec, int detail)
{
    // The address is printed before the null test, so a null record still leaves a line in the
    // listing.
    dump_line(dsa_fmt("Dsaigso at %llx", (unsigned long long)reinterpret_cast<uintptr_t>(rec)));
    if (!rec) return;
    dump_line(dsa_fmt("  GSO          %llx", (unsigned long long)reinterpret_cast<uintptr_t>(rec->gso)));
    dump_line(dsa_fmt("  Filepos      %llu", (unsigned long long)rec->Filepos));
    dump_line(dsa_fmt("  gsono_var    %d", rec->gsono_var));
    dump_line(dsa_fmt("  gsono_obs    %llu", (unsigned long long)rec->gsono_obs));
    dump_line(dsa_fmt("  GSOtype      %d", rec->GSOtype));
    dump_line(dsa_fmt("  GSOstorlen   %d", static_cast<int>(rec->GSOstorlen)));
    dump_line(dsa_fmt("  linkcnt      %llu", (unsigned long long)rec->linkcnt));
    if (detail) gso_dump(rec->gso);
}

void strl_blob_dump(const Dsablob *node, int detail)
{
    auto hex = [](const void *p) {
        return dsa_fmt("%llx", (unsigned long long)reinterpret_cast<uintptr_t>(p));
    };
    dump_line("Dsablob at " + hex(node));
    if (!node) return;
    dump_line("  prev Dsablob " + hex(node->prev));
    dump_line("  next Dsablob " + hex(node->next));
    dump_line("       Dsaigso " + hex(node->rec));
    // detail is passed on, so a detailed node listing also includes the record and its GSO.
    if (detail) strl_cell_dump(node->rec, detail);
}
