// The strL variables of the parsed variable list.
#include "kernel/interp/parse/strl_varlist.h"

#include <algorithm>
#include <cstdint>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/syntax_ctx.h"

// Copies the numbers of the strL variables out of the global parsed list, in list order, into a
// record handed to the caller; without a dataset or a list nothing is added to it.
typed_varlist *typed_varlist_of_list()
{
    typed_varlist *list = typed_varlist_record();
    if (list == nullptr) return nullptr;
    dsa_store *s = dsa_sys.cur;
    const syntax_ctx &sc = syntax_global;
    if (s == nullptr || sc.varlist == nullptr) return list;
    int n = std::min<int>(s->n_strl, sc.var_count);
    if (typed_varlist_alloc(list, n, false)) {
        mem_free(list);
        return nullptr;
    }
    for (int i = 0; i < sc.var_count && list->count < n; ++i) {
        int v = sc.varlist[i];
        // Variable numbers start at 1, so the type of v sits at v - 1.
        if (v >= 1 && static_cast<uint32_t>(v) <= s->K && s->typ[v - 1] == ST_STRL) list->vars[list->count++] = v;
    }
    return list;
}
