// What the grid's filter, find and print tests share: a dataset made from a
// table of variables, cell writers, the grid font and a document over the
// current dataset, opened plainly or as by browse/edit with arguments.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QFont>

namespace grid_fixture {

struct var_spec {
    const char *name;
    storage_type type;
    const char *format;
};

// The current dataset goes first, so that each test's data are the only
// ones held.
inline bool make_dataset(const std::vector<var_spec> &vars, int64_t n)
{
    dsa_destroy(dsa_sys.cur);
    if (mac_capacity_ensure() != 0 || dsa_system_init() != 0) return false;
    dsa_store *s = dsa_create(1, 0);
    if (!s || dsa_start(s) != 0) return false;
    if (n > 0 && dsa_add_obs(s, n, 1) != 0) return false;
    for (const var_spec &v : vars)
        if (dsa_add_var(s, v.type, v.name, v.format) != 0) return false;
    dsa_mirror_load(s);
    interp.committed_vars = (int32_t)s->K;
    return true;
}

inline void put_num(int v, int64_t o, double x) { dsa_put_double(dsa_sys.cur, v, (uint64_t)o, x); }
inline void put_str(int v, int64_t o, const char *t) { dsa_put_str(dsa_sys.cur, v, (uint64_t)o, t); }

// Value label set "yn" (0 no, 1 yes) attached to variable v (from 1).
inline bool label_yn(int v)
{
    vlab_set *yn = vlab_new_empty("yn");
    if (!yn || !(yn = vlab_put(yn, 0, 0, "no")) || !vlab_put(yn, 1, 1, "yes")) return false;
    std::snprintf(dsa_slot(dsa_sys.cur->lbl, v - 1), DSA_LBL_SLOT, "yn");
    dsa_mirror_load(dsa_sys.cur);
    return true;
}

inline QFont grid_font()
{
    QFont f("DejaVu Sans Mono");
    f.setPixelSize(13);
    return f;
}

// A document over the current dataset, laid out in a window of 1200 by
// 900 pixels.
struct editor {
    DataDocument doc;
    DataGrid *g = nullptr;
    QFont font = grid_font();
    std::vector<char> line;
    bool open(int mode = 1)
    {
        const dataed_frame_info frame{mode, 0, &font};
        if (dataed_doc_create_grid(&doc, &frame) != 0) return false;
        g = doc.grid;
        g->ep.resize(g, 1200, 900);
        return true;
    }
    // As browse or edit typed with these arguments: the creation's return
    // code (the grid is kept only on 0).
    int open_command(const char *args, int mode = 0)
    {
        line.assign(args, args + std::strlen(args) + 1);
        syntax_ctx_reset(&syntax_global);
        parse_ctx_point(&interp.parse, line.data());
        const dataed_frame_info frame{mode, 1, &font};
        const int rc = dataed_doc_create_grid(&doc, &frame);
        if (rc != 0) {
            dataed_doc_close(&doc);
            return rc;
        }
        g = doc.grid;
        g->ep.resize(g, 1200, 900);
        return 0;
    }
    ~editor() { dataed_doc_close(&doc); }
};

// The observations shown, row by row.
inline std::vector<int64_t> rows_shown(DataGrid *g)
{
    std::vector<int64_t> out;
    for (int64_t r = 1; r <= g->n_rows; ++r) out.push_back(g->ep.row_obs(g, r));
    return out;
}

// The names of the columns, blank-separated.
inline std::string column_names(DataGrid *g)
{
    std::string s;
    for (int32_t c = 0; c < dataed_col_count(g); ++c) s += (c ? " " : "") + std::string(gcm_name(g->colmap, c));
    return s;
}

}  // namespace grid_fixture
