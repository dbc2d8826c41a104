// Undo copies of one variable: taken before an in-place change, put back
// after Break.
#include "kernel/data/vars/var_undo.h"

#include <cstring>
#include <new>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"
#include "platform/memory.h"

namespace {

// The byte copy between the cells of a range and the undo buffer, a piece
// of the range per thread: to_cells false copies the cells out, true puts
// them back.
struct copy_job {
    dsa_store *s;
    int var;
    int64_t first;
    size_t width;
    char *buf;
    bool to_cells;
};

void copy_piece(int64_t lo, int64_t hi, int32_t, void *data)
{
    const copy_job &j = *static_cast<const copy_job *>(data);
    char *b = j.buf + static_cast<size_t>(lo) * j.width;
    const size_t w = j.width;
    if (j.to_cells)
        dsa_for_cells(j.s, j.var, j.first + lo, j.first + hi - 1,
                      [&](char *cell, int64_t k) { std::memcpy(cell, b + static_cast<size_t>(k) * w, w); });
    else
        dsa_for_cells(j.s, j.var, j.first + lo, j.first + hi - 1,
                      [&](char *cell, int64_t k) { std::memcpy(b + static_cast<size_t>(k) * w, cell, w); });
}

void copy_cells(var_undo *u, bool to_cells)
{
    const int64_t n = u->last - u->first + 1;
    copy_job job{dsa_sys.cur, u->var, u->first, static_cast<size_t>(storage_type_width(u->type)), u->cells,
                 to_cells};
    int64_t chunk = n;
    bool parallel = false;
    int32_t threads = 1;
    if (par_processors() > 1) {
        par_partition(n, par_thresholds.MIN_REPLACE, &chunk, &parallel);
        threads = parallel ? par.threads : 1;
    }
    if (!parallel) chunk = n;
    par_for_chunks(n, chunk, threads, copy_piece, &job);
}

// The saved cells put into a variable whose type is no longer the saved one
// (its change back failed): numbers converted, texts stored in the current
// string type.
int put_converted(var_undo *u)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type now = s->typ[u->var - 1];
    const size_t w = static_cast<size_t>(storage_type_width(u->type));
    int rc = 0;
    for (int64_t i = u->first; i <= u->last; ++i) {
        const char *old = u->cells + static_cast<size_t>(i - u->first) * w;
        const uint64_t r = static_cast<uint64_t>(i);
        if (storage_type_is_numeric(u->type)) {
            dsa_put_number(s, u->var, r, now, dsa_cell_number(u->type, old));
            continue;
        }
        const size_t len = strnlen(old, w);
        if (storage_type_is_str(now)) {
            char *cell = dsa_cell_at(s, u->var, r);
            const size_t cw = static_cast<size_t>(now);
            const size_t n = len < cw ? len : cw;
            std::memcpy(cell, old, n);
            if (n < cw) std::memset(cell + n, 0, cw - n);
        } else if (now == ST_STRL) {
            std::string text(old, len);
            const int st = len ? dsa_put_strl_bytes(s, u->var, r, GSO_TEXT, static_cast<int64_t>(len) + 1, text.c_str())
                               : strl_cell_restore(s, u->var, r, nullptr);
            if (st && !rc) rc = strl_memory_error(st);
        }
    }
    return rc;
}

// A column's copy is large: fresh pages, as large as the system gives them
// (fewer faults while it is filled), returned whole when it is dropped.
bool alloc_cells(var_undo *u, size_t len)
{
    u->cells = static_cast<char *>(plat_pages_map(len));
    if (!u->cells) return false;
    u->cells_len = len;
    mem_large_pages(u->cells, len);
    return true;
}

void free_cells(var_undo *u)
{
    if (u->cells) plat_pages_unmap(u->cells, u->cells_len);
    u->cells = nullptr;
    u->cells_len = 0;
}

}  // namespace

int var_undo_take(var_undo *u, int var, int64_t first, int64_t last)
{
    var_undo_release(u);
    dsa_store *s = dsa_sys.cur;
    u->var = var;
    u->type = s->typ[var - 1];
    u->format = dsa_slot(s->fmt, static_cast<uint32_t>(var - 1));
    u->first = first;
    u->last = last;
    if (last < first) {
        u->held = true;
        return 0;
    }
    const size_t n = static_cast<size_t>(last - first + 1);
    try {
        if (u->type == ST_STRL) u->refs.resize(n);
        else if (!alloc_cells(u, n * static_cast<size_t>(storage_type_width(u->type)))) return 909;
    } catch (const std::bad_alloc &) {
        u->refs = {};
        return 909;
    }
    if (u->type == ST_STRL) {
        for (size_t k = 0; k < n; ++k) u->refs[k] = strl_cell_hold(s, var, static_cast<uint64_t>(first) + k);
    } else {
        copy_cells(u, false);
    }
    u->held = true;
    return 0;
}

int var_undo_restore(var_undo *u)
{
    if (!u->held) return 0;
    // A second Break while the variable is put back waits until it is done.
    const int32_t enabled = interp.breaks_enabled;
    const int32_t flag = interp.break_flag;
    interp.breaks_enabled = 0;
    interp.break_flag = 0;
    int rc = 0;
    dsa_store *s = dsa_sys.cur;
    if (u->type == ST_STRL) {
        for (int64_t i = u->first; i <= u->last; ++i) {
            const int st = strl_cell_restore(s, u->var, static_cast<uint64_t>(i), u->refs[static_cast<size_t>(i - u->first)]);
            if (st && !rc) rc = strl_memory_error(st);
        }
        u->refs.clear();
    } else if (u->last >= u->first) {
        if (s->typ[u->var - 1] != u->type) {
            rc = var_recast(u->var, u->type, static_cast<int64_t>(dsa_nobs(dsa_sys.cur)));
            if (!rc)
                std::strncpy(dsa_slot(dsa_sys.cur->fmt, static_cast<uint32_t>(u->var - 1)), u->format.c_str(),
                             DSA_FMT_SLOT - 1);
        }
        if (dsa_sys.cur->typ[u->var - 1] == u->type) copy_cells(u, true);
        else if (int r = put_converted(u); r && !rc) rc = r;
    }
    interp.breaks_enabled = enabled;
    if (interp.pending_break && enabled) interp.pending_break = 0;
    interp.break_flag = flag;
    u->held = false;
    free_cells(u);
    u->refs = {};
    return rc;
}

var_undo::~var_undo() { free_cells(this); }

void var_undo_release(var_undo *u)
{
    for (Dsaigso *rec : u->refs) strl_value_release(rec);
    u->refs = {};
    free_cells(u);
    u->held = false;
}
