// The value side of _merge and _append: the storage-type rules applied
// before any value moves (string/numeric mismatches, force, promotion of
// master variables), the creation of the using-only variables with their
// formats, value-label names and variable labels, the record templates of
// missing values, and the operations that fill one observation: copying,
// the update and replace rule and the sharing of strL values.
//
// Every cell update changes in a matched master observation is noted with
// its old contents (a strL cell keeps its old node), so that a failure
// later in the job can put the master back exactly as it was.
#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/dta/dta_read.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/merge/merge_ctx.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/varname.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

// ---- type rules ------------------------------------------------------------------------

storage_type merge_normal_type(storage_type u)
{
    switch (u) {
    case ST_OLD_DOUBLE: return ST_DOUBLE;
    case ST_OLD_FLOAT: return ST_FLOAT;
    case ST_OLD_LONG: return ST_LONG;
    case ST_OLD_INT: return ST_INT;
    case ST_OLD_BYTE: return ST_BYTE;
    case ST_FILEPOS: return ST_STRL;
    default: return u;
    }
}

// Both types are normalised first, so an old type counts as its current counterpart. The code of a
// str# type is its width, which lets widths be compared directly: master str5 against using str9
// gives 0, the reverse gives 1. A strL master holds every string type.
int merge_promote_type(storage_type m, storage_type u)
{
    m = merge_normal_type(m);
    u = merge_normal_type(u);
    if (m == u) return 1;
    const bool mn = storage_type_is_numeric(m), un = storage_type_is_numeric(u);
    if (mn != un) return 2;
    if (!mn) return storage_type_is_str(m) && (u == ST_STRL || (storage_type_is_str(u) && u > m)) ? 0 : 1;
    if (m == ST_DOUBLE) return 1;
    // Float and long do not hold each other: a long has no fractions and a float cannot keep every
    // large integer exactly. Either one against the other gives 0, as does a using double.
    if (m == ST_FLOAT || m == ST_LONG) return u == ST_INT || u == ST_BYTE ? 1 : 0;
    if (m == ST_INT) return u == ST_BYTE ? 1 : 0;
    return 0;
}

std::string merge_type_name(storage_type t) { return storage_type_name(t); }

namespace {

// Variable numbers count from 1 while the name slots count from 0, hence the shift by one here and
// in the type, offset and format lookups below.
const char *mname(const merge_ctx *job, int K) { return dsa_slot(job->master->nam, (uint32_t)K - 1); }

void text_kmcl(const std::string &k) { disp_kmcl_at(1, k); }

}  // namespace

// The key variables are checked first, and a failure there ends the job before the other messages.
// For the common variables only a string/numeric clash matters here. Without force the first clash
// stops with 106. With force a note is printed and the types stay as they are; copy_cell and
// merge_update_vars later put missing or empty values in place of the clashing ones.
int merge_key_types(merge_ctx *job)
{
    if (int rc = merge_key_types_keys(job)) return rc;
    const char *cmd = job->is_merge ? "{bf:merge}'s" : "{bf:append}'s";
    for (const auto &[J, K] : job->common) {
        const storage_type m = job->master->typ[K - 1];
        const storage_type u = merge_normal_type(job->using_->typ[J - 1]);
        if (merge_promote_type(m, u) != 2) continue;
        const bool master_numeric = storage_type_is_numeric(m);
        if (!job->force) {
            err_print_kmcl(std::string("{p 0 2 2}\nvariable\n") + mname(job, K) + "\n is\n" + merge_type_name(m) +
                           "\n in master but\n" + merge_type_name(u) + "\n in using data\n{p_end}\n");
            err_print_kmcl(std::string("{p 4 4 2}\nYou could specify\n") + cmd + "\n{bf:force} option to ignore this\n" +
                           (master_numeric ? "numeric/string" : "string/numeric") +
                           "\n mismatch.  The using variable\nwould then be treated as if it\ncontained\n" +
                           (master_numeric ? "numeric missing value." : "\"\".") + "\n{p_end}\n");
            return 106;
        }
        text_kmcl(std::string("{p 0 7 2}\n(note: variable\n") + mname(job, K) + "\nwas\n" + merge_type_name(u) +
                  "\nin the using data, but will be\n" + merge_type_name(m) + " now)\n{p_end}\n");
    }
    return 0;
}

// Without v5 no type changes, and a longer using string is later cut to the master width by
// put_text. The old type m is read before the recast because both the note and the rollback list
// need it.
int merge_promote_note(merge_ctx *job)
{
    if (!job->v5) return 0;
    for (const auto &[J, K] : job->common) {
        const storage_type m = job->master->typ[K - 1];
        const storage_type u = merge_normal_type(job->using_->typ[J - 1]);
        if (merge_promote_type(m, u) != 0) continue;
        // A float or long master goes straight to double, the one numeric type that holds both
        // sides: long with a using float becomes double, not float. A byte or int master can take
        // the using type itself, as int with float becomes float.
        const storage_type want = (m == ST_FLOAT || m == ST_LONG) ? (storage_type)ST_DOUBLE : u;
        if (want == m) continue;
        if (int rc = var_recast(K, want, (int64_t)dsa_nobs(job->master))) return rc;
        // Recorded only after the recast succeeded, and before the break test below, so the list
        // names exactly the variables whose type has changed.
        job->promoted.emplace_back(K, m);
        text_kmcl(std::string("{p 0 7 2}\n(note: variable\n") + mname(job, K) + "\nwas " + merge_type_name(m) +
                  ", now " + merge_type_name(want) + "\nto accommodate using data's values)\n{p_end}\n");
        if (interp.break_flag) return 1;
    }
    return 0;
}

// ---- new variables and their attributes ------------------------------------------------

int merge_new_var(merge_ctx *job, const char *name, storage_type t)
{
    // The walk of _merge writes every cell of a new numeric variable in
    // the master observations, so they are not filled with missing values
    // first.
    interp.defer_var_fill = job->is_merge && job->N0 > 0 && storage_type_is_numeric(t);
    const int rc = varname_check_new(name, t);
    // Cleared before the return code is looked at, so a failed creation does not leave the
    // deferral switched on for the next variable made elsewhere.
    interp.defer_var_fill = 0;
    interp.unfilled_var = 0;
    return rc;
}

int merge_make_new_vars(merge_ctx *job)
{
    dsa_store *us = job->using_;
    for (const auto &[J, K] : job->using_only) {
        const storage_type t = merge_normal_type(us->typ[J - 1]);
        if (int rc = merge_new_var(job, dsa_slot(us->nam, (uint32_t)J - 1), t)) return rc;
        // The pairs were numbered in advance, and every later step relies on those numbers. After
        // each creation the variable count must equal the planned K: with 5 variables in the
        // master, the first pair must carry K = 6. This also forces the list to be in ascending
        // order without gaps.
        if ((int32_t)job->master->K != K) return 9213;
    }
    return 0;
}

void merge_copy_formats(merge_ctx *job)
{
    dsa_store *ms = job->master, *us = job->using_;
    auto copy = [](dsa_slots &to, int K, const dsa_slots &from, int J, size_t max) {
        char *d = dsa_slot(to, (uint32_t)K - 1);
        // The whole slot is zeroed first, so nothing of a longer earlier text remains behind the
        // new one and the last byte stays a terminator even when the copy reaches max.
        std::memset(d, 0, to.size);
        std::strncpy(d, dsa_slot(from, (uint32_t)J - 1), max);
    };
    for (const auto &[J, K] : job->using_only) {
        copy(ms->fmt, K, us->fmt, J, DSA_FMT_SLOT - 1);
        copy(ms->lbl, K, us->lbl, J, DSA_LBL_SLOT - 1);
    }
    // A common variable keeps the value-label name it has; under update an empty one is filled
    // from the using data, the same rule that update applies to missing cells.
    if (job->update)
        for (const auto &[J, K] : job->common)
            if (!dsa_slot(ms->lbl, (uint32_t)K - 1)[0]) copy(ms->lbl, K, us->lbl, J, DSA_LBL_SLOT - 1);
    dsa_mirror_load(ms);
}

int merge_copy_varlabels(merge_ctx *job)
{
    dta_header *h = &job->hdr;
    // What each using variable is in the master: +K common, -K new, 0 left out.
    std::vector<int32_t> target((size_t)job->UK + 1, 0);
    // Indexed by the using number from 1, so entry 0 is unused. With three using variables, common
    // (1,4) and new (3,6), the entries 1 to 3 become 4, 0 and -6.
    for (const auto &[J, K] : job->common) target[(size_t)J] = K;
    for (const auto &[J, K] : job->using_only) target[(size_t)J] = -K;
    if (int rc = dta_read_varlabels_open(job->io, h)) return rc;
    if (int rc = dta_check_room(job->io, (int64_t)job->UK * dta_varlabel_width(h->release))) return rc;
    char buf[VARLAB_BUF_SIZE + 8];
    char have[VARLAB_BUF_SIZE + 8];
    for (int32_t J = 1; J <= job->UK; ++J) {
        // The labels are read in file order from the stream, so the label of a variable that was
        // left out must be read too, or the next ones would be matched to the wrong variables.
        if (int rc = dta_read_varlabel_one(job->io, h, buf)) return rc;
        const int32_t t = target[(size_t)J];
        if (!buf[0] || t == 0) continue;
        if (t < 0) {
            var_label_set(-t, buf, nullptr);
        } else if (job->update) {
            // Emptied before the call so that the text of an earlier variable cannot be taken for
            // a label of this one.
            have[0] = 0;
            var_label_get(t, have);
            if (!have[0]) var_label_set(t, buf, nullptr);
        }
    }
    return dta_read_section_close(job->io, h, DTA_TAG_VARLABELS_END);
}

// ---- templates -----------------------------------------------------------------------------

namespace {

// Missing values of variables first..last of the master into buf, which
// stands for the record bytes from offset base on.
void missing_values(const dsa_store *s, int first, int last, char *buf, uint64_t base)
{
    for (int v = first; v <= last; ++v) {
        const storage_type t = s->typ[v - 1];
        // Offsets are relative to the full record, so the base is taken off: with base 40, a
        // variable at offset 48 starts at byte 8 of the buffer.
        char *cell = buf + (s->off[v - 1] - base);
        // Zero bytes stand for the empty string in a str# cell and for no node in a strL cell.
        if (storage_type_is_numeric(t)) dsa_put_number_at(cell, t, missing_double(0));
        else std::memset(cell, 0, (size_t)storage_type_width(t));
    }
}

}  // namespace

int merge_missing_master_record(merge_ctx *job)
{
    try {
        // At least one byte is kept so that the template has a buffer even when the master has no
        // variables.
        job->master_tpl.assign(job->width0 ? job->width0 : 1, '\0');
        // Room for one master record, the source that merge_copy_master_obs uses for
        // MERGE_SRC_SAVED. Without update it is not allocated, so that source must not be used
        // then.
        if (job->update && job->K0 > 0) job->saved.assign(job->width0, '\0');
    } catch (...) {
        return err_report(909);
    }
    missing_values(job->master, 1, (int)job->K0, job->master_tpl.data(), 0);
    return 0;
}

int merge_missing_new_record(merge_ctx *job)
{
    try {
        job->new_tpl.assign(job->new_width ? job->new_width : 1, '\0');
    } catch (...) {
        return err_report(909);
    }
    // The first and last pair bound the range, which works because merge_make_new_vars has
    // enforced consecutive master numbers. The template starts at width0, where the new part of
    // the record begins.
    if (!job->using_only.empty())
        missing_values(job->master, job->using_only.front().second, job->using_only.back().second,
                       job->new_tpl.data(), job->width0);
    return 0;
}

// ---- one cell --------------------------------------------------------------------------------

namespace {

// A view owns nothing: the bytes belong to a record or a strL node and must outlive it. The
// default is an empty text with a usable pointer, so comparing or copying zero bytes needs no
// special case.
struct text_view {
    const char *p = "";
    int64_t n = 0;
    bool binary = false;
};

// A null node, a status code in place of a node and a node without a value all read as empty text.
// Otherwise the view points into the node's value, so callers release the node only after the text
// has been used.
text_view node_text(const Dsablob *node)
{
    text_view t;
    if (!node || strl_is_status(node) || !node->rec || !node->rec->gso) return t;
    GSO *g = node->rec->gso;
    t.p = gso_data(g);
    t.binary = g->type != GSO_TEXT;
    t.n = gso_text_len(g->type, g->storlen);
    return t;
}

// The count includes the look-ahead record, so with nread at 5 the current record is number 4.
int64_t using_record_number(const merge_ctx *job) { return job->nread - 1; }

// A new reference, in the master's strL list, to the value a using cell of
// the file-position type stands for: shared with the master cell that
// already received it, else read from the file. Null for an empty value.
int merge_strl_crosslink(Dsablob **out, merge_ctx *job, int J)
{
    *out = nullptr;
    if (job->hdr.release < 117) return 0;   // files without strL values
    uint32_t v;
    uint64_t o;
    const char *cell = merge_using_record(job, false) + job->using_->off[J - 1];
    // The cell holds a key, variable v and observation o, not the text. The key may point to
    // another variable or an earlier record than the cell's own, which is how the file shares one
    // value among cells.
    dta_strl_key(reinterpret_cast<const uint8_t *>(cell), job->hdr.release, &v, &o);
    if (v == 0) return 0;
    dta_strl_fetcher *f = job->fetch;
    if (!f) return 9311;
    // Once the reader has failed, later keys are reported as not found instead of being searched
    // again.
    if (dta_strl_failed(f)) return dta_strl_not_found(v, (int64_t)o);
    // The variable number comes from the file, so it has to be mapped to a strL column before use;
    // column 0 means v is not a strL variable.
    const int col = dta_strl_column(f, v);
    if (col == 0) return dta_strl_corrupt("{bf:strL} is cross-linked to a\nnon-{bf:strL} variable.\n");
    Dsablob *node;
    int32_t mv;
    int64_t mo;
    if (dta_strl_map_get(f, col, (int64_t)o, &mv, &mo)) {
        node = strl_node_share(job->master->strl_head, nullptr, dsa_get_strl_cell(job->master, mv, (uint64_t)mo));
    } else {
        GSO *g = nullptr;
        if (int rc = merge_strl_fetch(&g, f, v, (int64_t)o)) return rc;
        if (!g) return 0;
        node = strl_node_set(job->master->strl_head, nullptr, g);
    }
    // The node routines return a small status code in the pointer on failure, so this test must
    // come before the pointer is used as a node.
    if (strl_is_status(node)) return strl_memory_error((int)reinterpret_cast<uintptr_t>(node));
    *out = node;
    return 0;
}

// Stores a text into string cell (K, obs), whose strL cell (if any) is
// empty: cut at a str# width (a binary value at its first NUL), a new
// strL value otherwise.
int put_text(merge_ctx *job, int K, uint64_t obs, const text_view &t)
{
    dsa_store *s = job->master;
    const storage_type tk = s->typ[K - 1];
    if (storage_type_is_str(tk)) {
        // In a str5 cell a 9-byte text is cut to 5 bytes and gets no terminator, because a full
        // str# cell has none. A 3-byte text is followed by a zero in byte 3. Readers therefore
        // bound the length by the width.
        int64_t n = t.n;
        if (t.binary) n = (int64_t)strnlen(t.p, (size_t)n);
        char *cell = dsa_cell_at(s, K, obs);
        const int64_t k = std::min<int64_t>(n, tk);
        if (k > 0) std::memcpy(cell, t.p, (size_t)k);
        if (k < tk) cell[k] = 0;
        return 0;
    }
    // An empty text needs no value, as the strL cell is already empty. A binary value of length
    // zero is still stored, since it differs from empty text.
    if (tk != ST_STRL || (!t.binary && t.n == 0)) return 0;
    // The stored length of a text includes its terminating zero, that of a binary value does not:
    // "abc" takes 4 bytes as text and 3 as binary.
    GSO *g = gso_alloc(t.binary ? GSO_BINARY : GSO_TEXT, t.binary ? t.n : t.n + 1, nullptr);
    if (!g) return strl_memory_error(STRL_NOMEM);
    if (t.n > 0) std::memcpy(gso_data(g), t.p, (size_t)t.n);
    if (!t.binary) gso_data(g)[t.n] = 0;
    if (int st = strl_put(s, K, obs, g)) return strl_memory_error(st);
    return 0;
}

// Places a node taken from the using data into strL cell (K, obs), which is
// empty, and notes where the value of using cell (J, current record) went.
void put_node(merge_ctx *job, int J, int K, uint64_t obs, Dsablob *node)
{
    // The cell takes over the reference, so the caller must not release the node afterwards. The
    // map entry uses the using cell's own column and record number; a later cell whose key points
    // back to that position then finds the value in master cell (K, obs) without reading the file.
    dsa_put_strl_ref(job->master, K, obs, node);
    if (node && job->fetch)
        dta_strl_map_put(job->fetch, dta_strl_column(job->fetch, J), using_record_number(job), K, (int64_t)obs);
}

// Copies using cell J of the current record into master cell (K, obs),
// whose strL cell (if any) is empty.
int copy_cell(merge_ctx *job, int J, int K, uint64_t obs)
{
    dsa_store *ms = job->master, *us = job->using_;
    const storage_type tk = ms->typ[K - 1], tj = us->typ[J - 1];
    char *to = dsa_cell_at(ms, K, obs);
    const char *from = merge_using_record(job, false) + us->off[J - 1];
    // Equal types are copied byte for byte. Others go through a double, including the old types,
    // whose missing values differ from the current ones. A using string, possible only under
    // force, becomes numeric missing.
    if (storage_type_is_numeric(tk)) {
        if (tk == tj) {
            std::memcpy(to, from, (size_t)storage_type_width(tk));
            return 0;
        }
        dsa_put_number_at(to, tk, storage_type_is_numeric(tj) ? dsa_cell_number(tj, from) : missing_double(0));
        return 0;
    }
    if (tj == ST_FILEPOS) {
        Dsablob *node = nullptr;
        if (int rc = merge_strl_crosslink(&node, job, J)) return rc;
        if (tk == ST_STRL) {
            put_node(job, J, K, obs, node);
            return 0;
        }
        // The str# cell gets a copy of the bytes, so the node is released right after, and no map
        // entry is made because no master cell holds the value.
        int rc = put_text(job, K, obs, node_text(node));
        strl_list_unlink_free(node);
        return rc;
    }
    // A number headed for a string variable becomes empty text. A strL cell needs no write because
    // it is empty on entry.
    if (storage_type_is_numeric(tj)) {
        if (storage_type_is_str(tk)) to[0] = 0;
        return 0;
    }
    if (tk == tj) {
        // Both are str# of the same width here, so the type code serves as the byte count.
        std::memcpy(to, from, (size_t)tk);
        return 0;
    }
    text_view t;
    t.p = from;
    t.n = (int64_t)strnlen(from, tj);
    return put_text(job, K, obs, t);
}

// Notes the contents of cell (K, obs) before update changes it; a strL
// cell gives up its node, which the note keeps.
void note_old(merge_ctx *job, int K, uint64_t obs)
{
    dsa_store *s = job->master;
    const storage_type t = s->typ[K - 1];
    merge_undo u{obs, K, 0, 0, nullptr, t == ST_STRL};
    // The node moves from the cell to the note, which leaves the cell empty as put_text and
    // put_node require. For an observation beyond N0 a node is still noted, so that
    // merge_undo_release frees it; an empty cell there needs no note.
    if (u.strl) {
        u.node = dsa_get_strl_cell(s, K, obs);
        dsa_put_strl_ref(s, K, obs, nullptr);
        if (!u.node && (int64_t)obs > job->N0) return;
    } else {
        if ((int64_t)obs > job->N0) return;   // a new observation goes with the rollback
        // The start is kept as an offset because the byte buffer may move as it grows. After notes
        // of an 8-byte and a 1-byte cell, the next one starts at 9.
        u.at = (uint32_t)job->undo_bytes.size();
        u.len = (uint32_t)storage_type_width(t);
        const char *cell = dsa_cell_at(s, K, obs);
        job->undo_bytes.insert(job->undo_bytes.end(), cell, cell + u.len);
    }
    job->undo.push_back(u);
}

bool same_text(const text_view &a, const text_view &b)
{
    // The lengths are compared first, so the byte comparison stays within both texts. Equal bytes
    // still differ when one value is binary and the other is text.
    return a.n == b.n && a.binary == b.binary && std::memcmp(a.p, b.p, (size_t)a.n) == 0;
}

// The update and replace rule for one observation.
int merge_update_vars(merge_ctx *job, uint64_t obs, int *code)
{
    dsa_store *ms = job->master, *us = job->using_;
    const char *urec = merge_using_record(job, false);
    // The code can only rise across the variables. Starting from 3, a missing master value against
    // 7 gives 4 and is filled; then 2 against 3 gives 5, and 2 stays unless replace is set; a
    // further filled cell leaves the code at 5 through the maximum.
    for (const auto &[J, K] : job->common) {
        const storage_type tk = ms->typ[K - 1], tj = us->typ[J - 1];
        const char *from = urec + us->off[J - 1];
        if (storage_type_is_numeric(tk)) {
            const double m = dsa_cell_number(tk, dsa_cell_at(ms, K, obs));
            const double u = storage_type_is_numeric(tj) ? dsa_cell_number(tj, from) : missing_double(0);
            if (m == u) continue;
            // A missing master value takes any different using value, even another missing value,
            // and counts as updated. A missing using value does not overwrite a nonmissing one,
            // even under replace.
            const bool take = double_is_missing(m) || (!double_is_missing(u) && job->replace);
            if (double_is_missing(m)) *code = std::max(*code, (int)MATCH_UPDATED);
            else if (!double_is_missing(u)) *code = MATCH_CONFLICT;
            if (!take) continue;
            // The note must come before the write, since it copies the old bytes from the cell
            // itself.
            note_old(job, K, obs);
            dsa_put_number_at(dsa_cell_at(ms, K, obs), tk, u);
            continue;
        }
        Dsablob *node = nullptr;
        // Stays empty when the using variable is numeric, so under force the master text is kept
        // and no conflict is counted.
        text_view ut;
        if (tj == ST_FILEPOS) {
            if (int rc = merge_strl_crosslink(&node, job, J)) return rc;
            ut = node_text(node);
        } else if (storage_type_is_str(tj)) {
            ut.p = from;
            ut.n = (int64_t)strnlen(from, tj);
        }
        text_view mt;
        bool binary = false;
        mt.p = dsa_str_cell_bytes(ms, K, obs, &mt.n, &binary);
        mt.binary = binary;
        bool take = false;
        if (same_text(mt, ut)) {
        } else if (mt.n == 0 && !mt.binary) {
            *code = std::max(*code, (int)MATCH_UPDATED);
            take = true;
        } else if (ut.n > 0 || ut.binary) {
            *code = MATCH_CONFLICT;
            take = job->replace;
        }
        if (!take) {
            // The crosslink made a reference for this comparison; when the cell is not changed it
            // has no owner and must be let go.
            strl_list_unlink_free(node);
            continue;
        }
        note_old(job, K, obs);
        // From strL to strL the node itself goes into the cell, so the value is shared rather than
        // copied. The other combinations copy the text and then release the node.
        if (tk == ST_STRL && tj == ST_FILEPOS) {
            put_node(job, J, K, obs, node);
            continue;
        }
        int rc = put_text(job, K, obs, ut);
        strl_list_unlink_free(node);
        if (rc) return rc;
    }
    return 0;
}

// The using-only variables of observation obs, whose record is mrec.
int merge_copy_using_vars(merge_ctx *job, uint64_t obs, char *mrec)
{
    const char *urec = job->rec_cur;
    // The plain steps depend only on offsets and widths worked out by merge_layout_ready; the
    // pairs that need conversion or strL handling go through copy_cell.
    for (const merge_copy_step &c : job->plain) std::memcpy(mrec + c.moff, urec + c.uoff, c.width);
    for (const auto &[J, K] : job->other_using_only)
        if (int rc = copy_cell(job, J, K, obs)) return rc;
    return 0;
}

void merge_fill_master_missing(merge_ctx *job, uint64_t obs)
{
    // This overwrites the whole master part, strL cells included, without releasing anything, so
    // those cells must not own nodes at this point.
    if (job->K0 > 0) std::memcpy(dsa_record(job->master, obs), job->master_tpl.data(), job->width0);
}

int merge_fill_from_using(merge_ctx *job, uint64_t obs)
{
    // The variables that the using data lack get their missing values from the template. It covers
    // the common cells too, so it has to run before they are copied.
    if (!job->master_only.empty()) merge_fill_master_missing(job, obs);
    for (const auto &[J, K] : job->common)
        if (int rc = copy_cell(job, J, K, obs)) return rc;
    return 0;
}

int merge_copy_master_obs(merge_ctx *job, uint64_t obs, int64_t source)
{
    if (job->K0 == 0) return 0;
    dsa_store *s = job->master;
    const char *src = source == MERGE_SRC_SAVED ? job->saved.data() : dsa_record(s, (uint64_t)source);
    std::memcpy(dsa_record(s, obs), src, job->width0);
    // The copied strL cells hold the source's nodes: each gets a node of its
    // own that shares the value.
    for (size_t i = 0; i < job->master_strls.size(); ++i) {
        const int v = job->master_strls[i];
        Dsablob *from = dsa_get_strl_cell(s, v, obs);
        // The borrowed node is taken out before sharing, so that a failed share leaves this cell
        // empty and not pointing at the source's node.
        dsa_put_strl_ref(s, v, obs, nullptr);
        Dsablob *node = strl_node_share(s->strl_head, nullptr, from);
        if (strl_is_status(node)) {
            // Cells before i already own their nodes and release them. Cells after i still show
            // the source's nodes, which are dropped without release, or the source would lose its
            // values. With i = 2 of four, cells 0 and 1 are freed and cell 3 is just emptied.
            for (size_t k = 0; k < i; ++k) {
                strl_list_unlink_free(dsa_get_strl_cell(s, job->master_strls[k], obs));
                dsa_put_strl_ref(s, job->master_strls[k], obs, nullptr);
            }
            for (size_t k = i + 1; k < job->master_strls.size(); ++k)
                dsa_put_strl_ref(s, job->master_strls[k], obs, nullptr);
            merge_fill_master_missing(job, obs);
            return strl_memory_error((int)reinterpret_cast<uintptr_t>(node));
        }
        dsa_put_strl_ref(s, v, obs, node);
    }
    return 0;
}

void set_code(merge_ctx *job, char *mrec, int code)
{
    if (!job->is_merge) return;
    mrec[job->match_off] = (char)code;
    // The codes run from 1 to 5 and index the counter array directly; its entry 0 is not used by
    // them.
    ++job->counts[code];
}

}  // namespace

// ---- one observation ---------------------------------------------------------------------

int merge_put_obs(merge_ctx *job, int64_t obs, int64_t obs2, int update_mode, int fill_mode, int code)
{
    // The record is changed in place, so both numbers must name the same observation, counted from
    // 1.
    if (obs != obs2 || obs < 1) return 9211;
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    const uint64_t r = (uint64_t)obs;
    // Update may raise the code, for instance from 3 to 5, so it runs before set_code writes and
    // counts it.
    if (job->update && update_mode == MERGE_UPDATE)
        if (int rc = merge_update_vars(job, r, &code)) return rc;
    char *mrec = dsa_record(job->master, r);
    if (fill_mode == MERGE_FILL_USING) {
        if (int rc = merge_copy_using_vars(job, r, mrec)) return rc;
    } else if (fill_mode == MERGE_FILL_MISSING) {
        // All new variables are set to missing in one block copy from width0 on; the master part
        // before it is not touched.
        if (!job->using_only.empty()) std::memcpy(mrec + job->width0, job->new_tpl.data(), job->new_width);
    } else {
        return 9211;
    }
    set_code(job, mrec, code);
    return 0;
}

namespace {

// The master part is filled first, because update compares against what is now in this
// observation. The using-only variables follow, and the code, possibly raised by update, is stored
// last. A source of 0 or an unknown negative number gives 9211.
int merge_copy_values(merge_ctx *job, uint64_t obs, int64_t source, int update_mode, int code)
{
    if (source == MERGE_SRC_USING) {
        if (int rc = merge_fill_from_using(job, obs)) return rc;
    } else if (source == MERGE_SRC_SAVED || source >= 1) {
        if (int rc = merge_copy_master_obs(job, obs, source)) return rc;
    } else {
        return 9211;
    }
    if (job->update && update_mode == MERGE_UPDATE)
        if (int rc = merge_update_vars(job, obs, &code)) return rc;
    char *mrec = dsa_record(job->master, obs);
    if (int rc = merge_copy_using_vars(job, obs, mrec)) return rc;
    set_code(job, mrec, code);
    return 0;
}

}  // namespace

int merge_append_obs(merge_ctx *job, int64_t obs, int64_t source, int update_mode, int code)
{
    // Observations are added strictly one after another, which lets a failure cut the data back to
    // last_written.
    if (obs != job->last_written + 1) return 9211;
    dsa_store *s = job->master;
    // Spare observations from an earlier batch are used up first. With 100 written and 100 in the
    // store, writing 101 adds 50, and 102 to 150 then need no growth.
    if ((uint64_t)obs > dsa_nobs(s)) {
        // Room for 50 at a time when the store has it, else for one.
        const uint8_t quiet = interp.quiet_level;
        // Changed just for the trial reservation, whose failure is no error here: the job goes on
        // with a single observation.
        interp.quiet_level = 5;
        const bool fits = dsa_reserve(s, 0, 0, 50) == 0;
        interp.quiet_level = quiet;
        if (int rc = dsa_add_obs(s, fits ? 50 : 1, 0)) return rc;
        // Set once the observations exist; the maximum keeps a later rollback state from being
        // lowered.
        job->rollback = std::max(job->rollback, (int)MERGE_RB_OBS);
    }
    if (int rc = merge_copy_values(job, (uint64_t)obs, source, update_mode, code)) {
        // Removes the half-filled observation together with any unused spare ones.
        data_truncate_obs((uint64_t)job->last_written);
        return rc;
    }
    job->last_written = obs;
    return 0;
}

void merge_undo_release(merge_ctx *job, bool undo)
{
    dsa_store *s = job->master;
    // Notes are undone from newest to oldest, so a cell noted twice ends with its first contents:
    // a change from 5 to 7 to 9 left notes 5 and 7, and the loop writes 7, then 5.
    for (auto it = job->undo.rbegin(); it != job->undo.rend(); ++it) {
        const bool put_back = undo && (int64_t)it->obs <= job->N0;
        if (it->strl) {
            if (put_back) {
                // The value that update placed is released before the old node returns to the
                // cell. In the other branch the cell keeps its new value and the old node is
                // freed.
                strl_list_unlink_free(dsa_get_strl_cell(s, it->var, it->obs));
                dsa_put_strl_ref(s, it->var, it->obs, it->node);
            } else {
                strl_list_unlink_free(it->node);
            }
        } else if (put_back) {
            std::memcpy(dsa_cell_at(s, it->var, it->obs), job->undo_bytes.data() + it->at, it->len);
        }
    }
    job->undo.clear();
    job->undo_bytes.clear();
}

// Needs the final types, since a promotion or a new variable can shift offsets. The plain and
// other lists are rebuilt from empty, so a repeated call does not double them.
void merge_layout_ready(merge_ctx *job)
{
    dsa_store *ms = job->master, *us = job->using_;
    job->rec_cur = dsa_record(us, job->slot_cur);
    job->rec_next = dsa_record(us, job->slot_next);
    for (merge_key &k : job->keys) {
        k.moff = ms->off[k.mvar - 1];
        k.uoff = us->off[k.uvar - 1];
    }
    job->plain.clear();
    job->other_using_only.clear();
    for (const auto &[J, K] : job->using_only) {
        const storage_type tj = us->typ[J - 1], tk = ms->typ[K - 1];
        // Only identical types can be copied as bytes. A using str12 stored as str12 is plain; an
        // old int becomes a current int, so its types differ and copy_cell converts it, as it does
        // for file positions that become strL.
        if (tj == tk && (storage_type_is_str(tj) || (storage_type_is_numeric(tj) && tj <= ST_BYTE)))
            job->plain.push_back({us->off[J - 1], ms->off[K - 1], (uint32_t)storage_type_width(tj)});
        else
            job->other_using_only.emplace_back(J, K);
    }
    if (job->match_var) job->match_off = ms->off[job->match_var - 1];
}
