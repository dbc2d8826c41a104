// The Data Editor's entries to the kernel.
#include "include/korva/host/data_editor.h"

#include <cstring>

#include "kernel/data/copies/snapshot_cmd.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/vars/rename_cmd.h"
#include "kernel/docs/xl/xlb_import_book.h"
#include "kernel/docs/xl/xlb_import_cmd.h"
#include "kernel/docs/xl/xlb_layer.h"
#include "kernel/docs/xl/xlb_range.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/winhost/window/browse_filter.h"
#include "kernel/winhost/window/dataclip_block.h"
#include "kernel/winhost/window/dataclip_store.h"
#include "kernel/winhost/window/import_excel_line.h"

// ---- the private clipboard block ------------------------------------------

int host_de_clip_plan_read(const char *block, int64_t size, int32_t own_pid, dataclip_plan *plan)
{
    return dataclip_plan_read(block, size, own_pid, plan);
}

dataclip_strl host_de_clip_strl_of(const char *cell) { return dataclip_strl_of(cell); }

double host_de_clip_cell_double(uint16_t type, const char *cell) { return dataed_cell_double(type, cell); }

void host_de_clip_column_doubles(const dataclip_plan &plan, const char *block, size_t i, int64_t rows, double *out)
{
    dataclip_column_doubles(plan, block, i, rows, out);
}

void host_de_clip_raw_cells(int32_t v, int64_t first, int64_t last, char *out)
{
    const int w = storage_type_width(dsa_sys.mirror.typ[v - 1]);
    dsa_for_cells(dsa_sys.cur, v, first, last, [out, w](const char *p, int64_t k) { std::memcpy(out + k * w, p, (size_t)w); });
}

const char *host_de_clip_raw_cell(int32_t v, int64_t obs) { return dsa_cell(v, (uint64_t)obs); }

// ---- the paste into the dataset --------------------------------------------

int host_de_paste_number(int32_t v, int64_t obs, double x) { return dataclip_put_number(v, obs, x); }

int host_de_paste_numbers(int32_t v, int64_t first, const double *x, int64_t n)
{
    return dataclip_put_numbers(v, first, x, n);
}

int host_de_paste_text(int32_t v, int64_t obs, std::string_view text, int64_t widen_to)
{
    return dataclip_put_text(v, obs, text, widen_to);
}

int host_de_paste_strl(int32_t v, int64_t obs, const char *bytes, int64_t length, bool binary)
{
    return dataclip_put_strl(v, obs, bytes, length, binary);
}

void host_de_paste_var_added() { dataclip_var_added(); }

int host_de_paste_add_obs(int64_t obs) { return dataclip_add_obs(obs); }

void host_de_paste_describe_var(int32_t v, std::string_view label, std::string_view format, std::string_view vlabel)
{
    dataclip_describe_var(v, label, format, vlabel);
}

void host_de_paste_end() { dataclip_paste_end(); }

int host_de_strl_memory_error(int status) { return strl_memory_error(status); }

int host_de_var_rename(int32_t v, const char *name) { return var_rename(v, name); }

void host_de_var_label_set(int32_t v, const char *label)
{
    bool cut = false;
    var_label_set(v, label, &cut);
}

void host_de_sort_cut_vars(const int32_t *vars, int n) { sortlist_cut_vars(vars, n); }

// ---- the filters of browse and edit ---------------------------------------

int host_de_browse_args(host_browse_args *a)
{
    browse_args k;
    const int rc = browse_read_arguments(&k);
    a->show_labels = k.show_labels;
    a->if_exp = std::move(k.if_exp);
    a->has_in = k.has_in;
    a->in_range = std::move(k.in_range);
    a->vars = std::move(k.vars);
    return rc;
}

int host_de_filter_rows(const char *text, int64_t *(*rows_for)(void *ctx, int64_t len), void *ctx, int64_t *kept,
                        int *result)
{
    browse_filter_result r = BROWSE_FILTER_ALL;
    const int rc = browse_filter_rows(text, rows_for, ctx, kept, &r);
    *result = r;
    return rc;
}
static_assert(HOST_FILTER_ALL == BROWSE_FILTER_ALL && HOST_FILTER_KEPT == BROWSE_FILTER_KEPT &&
              HOST_FILTER_NO_MEMORY == BROWSE_FILTER_NO_MEMORY);

int host_de_extend_obs(int64_t count) { return dataclip_extend_obs(count); }

// ---- preview stores ----------------------------------------------------------

dsa_store *host_de_preview_new()
{
    dsa_store *s = dsa_create(0, 0);
    if (!s) return nullptr;
    s->K_max = 32767;
    s->segment_size_sug = 1u << 20;
    if (dsa_start(s) != 0) {
        dsa_destroy(s);
        return nullptr;
    }
    dsa_set_noisy(s, 0);
    return s;
}

void host_de_preview_free(dsa_store *s) { dsa_destroy(s); }

void host_de_preview_clear(dsa_store *s)
{
    dsa_truncate_obs(s, 0);
    dsa_drop_vars_after(s, 0, 0);
}

int host_de_preview_add_var(dsa_store *s, uint16_t type, const char *name, const char *format)
{
    return dsa_add_var(s, (storage_type)type, name, format);
}

int host_de_preview_add_obs(dsa_store *s, int64_t n) { return dsa_add_obs(s, n, 1); }

void host_de_preview_put_text(dsa_store *s, int v, uint64_t obs, const char *text)
{
    dsa_put_str_checked(s, v, obs, text);
}

int host_de_preview_nvars(const dsa_store *s) { return (int)s->K; }

uint64_t host_de_preview_nobs(const dsa_store *s) { return dsa_nobs(s); }

const char *host_de_preview_var_name(const dsa_store *s, int v) { return dsa_slot(s->nam, (uint32_t)(v - 1)); }

void host_de_preview_text(const dsa_store *s, int v, uint64_t obs, char *buf) { dsa_get_str(s, v, obs, buf); }

void host_de_preview_truncate(dsa_store *s, bool trim)
{
    dsa_truncate_obs(s, 0);
    dsa_truncate_vars(s, 0);
    if (trim) dsa_trim(s);
}

const char *host_de_preview_var_format(const dsa_store *s, int v) { return dsa_slot(s->fmt, (uint32_t)(v - 1)); }

uint16_t host_de_preview_var_type(const dsa_store *s, int v) { return s->typ[v - 1]; }

const char *host_de_preview_str_cell(const dsa_store *s, int v, uint64_t obs, int64_t *length, bool *binary)
{
    return dsa_str_cell_bytes(s, v, obs, length, binary);
}

double host_de_preview_number(const dsa_store *s, int v, uint64_t obs)
{
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, obs));
}

// ---- snapshots ---------------------------------------------------------------

int32_t host_de_snapshot_next() { return snapshot_st.next; }

bool host_de_snapshot(int32_t n, host_snapshot *out)
{
    return snapshot_describe(n, &out->label, &out->created, &out->file);
}

// ---- the Excel import dialog ------------------------------------------------

bool host_de_xl_readable(const std::string &name) { return xlb_import_readable(name); }

int host_de_xl_load(const std::string &name, xl_book **book, int *kind, xlb_load_error *err)
{
    std::unique_ptr<xl_book> b;
    const int rc = xlb_import_load(name, settings_bound.excelxlsxlargefile != 0, &b, kind, err);
    *book = b.release();
    return rc;
}

void host_de_xl_free(xl_book *book) { delete book; }

std::vector<xlb_sheet_entry> host_de_xl_sheets(const xl_book *book) { return xlb_import_sheets(book); }

std::string host_de_xl_item_text(const xlb_sheet_entry &e) { return xlb_import_item_text(e); }

int host_de_xl_sheet_count(const xl_book *book) { return (int)book->sheets.size(); }

const xl_sheet *host_de_xl_sheet(const xl_book *book, int index) { return &book->sheets[(size_t)index]; }

std::string host_de_xl_sheet_name(const xl_book *book, int index) { return book->sheets[(size_t)index].name; }

int host_de_xl_row_as_varnames(const xl_book *book, const xl_sheet *s, int32_t row, int32_t c0, int32_t c1)
{
    return xlb_row_as_varnames(book, s, row, c0, c1);
}

int host_de_xl_preview(const xl_book *book, const xl_sheet *s, int32_t r0, int32_t r1, int32_t c0, int32_t c1,
                       dsa_store *store, bool all_strings, bool names)
{
    return xlb_preview_sheet(book, s, r0, r1, c0, c1, store, all_strings, names);
}

std::string host_de_xl_cell_ref(int64_t col, int64_t row) { return xlb_cell_ref(col, row); }

std::string host_de_xl_col_letters(int64_t col) { return xlb_col_letters(col); }

void host_de_xl_range_read(const std::string &text, const xlb_used_range &used, int64_t *col1, int64_t *row1,
                           int64_t *col2, int64_t *row2)
{
    xlb_range_text_read(text, used, col1, row1, col2, row2);
}

int host_de_xl_range_check(const xlb_range_fields &f, const xlb_range_bounds &b) { return xlb_range_check(f, b); }

std::string host_de_xl_trim(const std::string &text) { return xlb_trim_blanks(text); }

void host_de_xl_utf8_cut(std::string *text, size_t max) { xlb_utf8_cut(text, max); }

int host_de_xl_command(const xlb_import_request &r, std::string *out) { return xlb_import_command(r, out); }
