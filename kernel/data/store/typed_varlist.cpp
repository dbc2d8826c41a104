// Lists of the variables of one storage type.
#include "kernel/data/store/typed_varlist.h"

#include <algorithm>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/mem_block.h"

// Collects the 1-based numbers of the current store's variables of one storage type within a
// range, optionally with a cell address for each. typed_varlist_new makes the record, sizes its
// arrays and fills them; typed_varlist_free releases the arrays but not the record, which its
// owner must give back separately. typed_varlist_alloc returns true on failure and then leaves no
// array behind.
bool typed_varlist_alloc(typed_varlist *list, int n, bool with_cells)
{
    if (n < 1) return false;
    list->vars = static_cast<int32_t *>(mem_alloc(static_cast<size_t>(n) * sizeof(int32_t)));
    if (list->vars == nullptr) return true;
    if (with_cells) {
        list->cells = static_cast<char **>(mem_alloc(static_cast<size_t>(n) * sizeof(char *)));
        if (list->cells == nullptr) {
            mem_free(list->vars);
            list->vars = nullptr;
            return true;
        }
    }
    return false;
}

void typed_varlist_free(typed_varlist *list)
{
    if (list == nullptr) return;
    mem_free(list->vars);
    mem_free(list->cells);
    mem_free(list->extra);
    list->vars = nullptr;
    list->cells = nullptr;
    list->extra = nullptr;
}

typed_varlist *typed_varlist_record()
{
    auto *list = static_cast<typed_varlist *>(mem_alloc(sizeof(typed_varlist)));
    if (list) *list = typed_varlist{0, nullptr, nullptr, nullptr};
    return list;
}

typed_varlist *typed_varlist_new(storage_type type, int first, int last, bool with_cells)
{
    typed_varlist *list = typed_varlist_record();
    if (list == nullptr) return nullptr;
    dsa_store *s = dsa_sys.cur;
    // A missing store or a range without variables gives an empty list, not null; null is left to
    // mean that memory ran out.
    if (s == nullptr || first < 1) return list;
    last = std::min<int>(last, static_cast<int>(s->K));
    int span = last - first + 1;
    if (span < 1) return list;
    int n = 0;
    if (type == ST_STRL) {
        // The store's strL count caps the size without a scan. It may exceed what the range holds,
        // say 3 strLs in the store but 1 in the range, so count, not n, tells how many entries are
        // valid.
        n = std::min(s->n_strl, span);
    } else {
        for (int v = first; v <= last; ++v)
            if (s->typ[v - 1] == type) ++n;
    }
    if (typed_varlist_alloc(list, n, with_cells)) {
        mem_free(list);
        return nullptr;
    }
    for (int v = first; v <= last && list->count < n; ++v) {
        if (s->typ[v - 1] != type) continue;
        list->vars[list->count] = v;
        // Record 0 exists only once the store holds records.
        if (with_cells) list->cells[list->count] = s->_No_ ? dsa_cell_at(s, v, 0) : nullptr;
        ++list->count;
    }
    return list;
}
