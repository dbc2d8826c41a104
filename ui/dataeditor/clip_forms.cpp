// The grid's clipboard forms: the text and private forms of a selection,
// and Copy.
#include "ui/dataeditor/clip_forms.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "include/korva/host/data_editor.h"
#include "include/korva/host/dataset.h"
#include "include/korva/host/format.h"
#include "include/korva/host/texts.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/msgbox/gui_msgbox.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

namespace {

constexpr int64_t LIMIT = 2147483647;

storage_type var_type(int32_t v) { return host_data_var_storage(v); }
const char *var_name(int32_t v) { return host_data_var_name_ref(v); }
const char *var_format(int32_t v) { return host_data_var_format_ref(v); }
const char *var_vlabel(int32_t v) { return host_data_var_vallab_ref(v); }
// The variable label of v ("" without one).
std::string var_label(int32_t v) { return std::string(host_data_var_label_view(v)); }

// The selected columns in selection order.
std::vector<int64_t> selected_columns(const GridSelection *s)
{
    std::vector<int64_t> cols;
    void *cur = s->cb.first_col(s);
    for (int64_t c; cur && (c = s->cb.next_col(s, &cur)) > 0;) cols.push_back(c);
    return cols;
}

std::string trim(const char *p, size_t n)
{
    size_t a = 0;
    while (a < n && p[a] == ' ') ++a;
    while (n > a && p[n - 1] == ' ') --n;
    return std::string(p + a, n - a);
}

// What the text form needs of a copied column, looked up once: the
// variable, its type, its display format as widened for text output and
// the value-label set its values show as.
struct text_column {
    int32_t v = 0;
    storage_type t = 0;
    char fmt[FMT_TEXT_MAX + 8] = {};
    const vlab_set *set = nullptr;
};

text_column text_column_of(int32_t v, const dataclip_options &opt)
{
    text_column c;
    c.v = v;
    if (v <= 0) return c;
    c.t = var_type(v);
    if (storage_type_is_numeric(c.t)) {
        host_fmt_widen(c.fmt, var_format(v));
        if (opt.vlabels && var_vlabel(v)[0]) c.set = host_data_vlab_find(var_vlabel(v));
    }
    return c;
}

// UTF-8 bytes appended as UTF-16; ASCII is copied unit by unit.
void append_utf8(std::u16string *out, const char *p, size_t n)
{
    size_t i = 0;
    while (i < n && (unsigned char)p[i] < 0x80) ++i;
    const size_t at = out->size();
    out->resize(at + i);
    for (size_t k = 0; k < i; ++k) (*out)[at + k] = (char16_t)(unsigned char)p[k];
    if (i == n) return;
    const QString q = QString::fromUtf8(p + i, (qsizetype)(n - i));
    out->append(reinterpret_cast<const char16_t *>(q.utf16()), (size_t)q.size());
}

// The text of column c at observation o for the text form, appended.
void append_cell_text(std::u16string *out, const text_column &c, int64_t o)
{
    if (storage_type_is_numeric(c.t)) {
        const double x = host_data_num_cell(c.v, o);
        // The _to form keeps the kernel's pending display text.
        char buf[HOST_FMT_TEXT_BUF];
        host_fmt_value_labeled(buf, c.fmt, x, c.set);
        const char *a = buf;
        while (*a == ' ') ++a;
        const char *b = a + std::strlen(a);
        while (b > a && b[-1] == ' ') --b;
        if (b - a == 1 && *a == '.') return;
        append_utf8(out, a, (size_t)(b - a));
        return;
    }
    int64_t n = 0;
    bool binary = false;
    const char *p = host_data_str_cell(c.v, (uint64_t)o, &n, &binary);
    if (!p || n <= 0) return;
    if (c.t == ST_STRL) {
        if (binary && std::memchr(p, 0, (size_t)n)) return;
        append_utf8(out, p, (size_t)n);
        return;
    }
    const std::string s = trim(p, (size_t)n);
    append_utf8(out, s.data(), s.size());
}

void put_i32(char *p, int32_t x) { std::memcpy(p, &x, 4); }

void put_field(char *dst, size_t width, const std::string &text)
{
    std::memset(dst, 0, width);
    std::memcpy(dst, text.data(), std::min(text.size(), width - 1));
}

// Rows the private form copies: first..last, none when the rectangle
// starts below the data or right of the last column.
void copied_rows(DataGrid *g, int64_t *first, int64_t *rows)
{
    gsel_rect_t r{};
    g->sel->cb.rect(&r, g->sel);
    const int64_t last = std::min(r.last_row, g->n_rows);
    *first = std::min(r.first_row, last);
    if (r.first_row > g->n_rows || r.first_col > dataed_col_count(g) || last < 1) *rows = 0;
    else *rows = last - *first + 1;
}

}  // namespace

bool dataed_clip_text(DataGrid *g, const dataclip_options &opt, std::u16string *out)
{
    out->clear();
    gsel_rect_t r{};
    g->sel->cb.rect(&r, g->sel);
    const std::vector<int64_t> cols = selected_columns(g->sel);
    const bool single = r.first_row == r.last_row && cols.size() == 1;
    std::vector<text_column> vars;
    vars.reserve(cols.size());
    for (int64_t c : cols) vars.push_back(text_column_of(c <= dataed_col_count(g) ? dataed_col_var(g, c) : 0, opt));
    const int64_t N = (int64_t)host_data_shown_nobs();
    if (opt.names && !single) {
        for (size_t i = 0; i < vars.size(); ++i) {
            if (i) out->push_back(u'\t');
            if (vars[i].v > 0) {
                const char *nm = var_name(vars[i].v);
                append_utf8(out, nm, std::strlen(nm));
            }
        }
        out->append(u"\r\n");
    }
    // Room for the common case (short numbers) up front, so that the text
    // of many cells grows the buffer rarely.
    if (r.last_row >= r.first_row && r.first_row >= 1)
        out->reserve(out->size() + (size_t)std::min<int64_t>(r.last_row - r.first_row + 1, N + 1) * (vars.size() * 10 + 2));
    for (int64_t row = r.first_row; row <= r.last_row && row >= 1; ++row) {
        const int64_t o = dataed_row_obs(g, row);
        for (size_t i = 0; i < vars.size(); ++i) {
            if (i) out->push_back(u'\t');
            if (vars[i].v > 0 && o >= 1 && o <= N) append_cell_text(out, vars[i], o);
        }
        if (!single) out->append(u"\r\n");
    }
    return true;
}

bool dataed_clip_binary(DataGrid *g, int32_t pid, std::vector<char> *out)
{
    out->clear();
    int64_t first = 0, rows = 0;
    copied_rows(g, &first, &rows);
    if (rows > LIMIT) return false;
    std::vector<int32_t> vars;
    for (int64_t c : selected_columns(g->sel))
        if (c >= 1 && c <= dataed_col_count(g)) vars.push_back(dataed_col_var(g, c));
    // Counting pass: the one allocation is sized by it.
    int64_t size = DATACLIP_HEADER + (int64_t)DATACLIP_DESC * (int64_t)vars.size();
    for (int32_t v : vars) {
        if (v <= 0) continue;
        const storage_type t = var_type(v);
        if (t == ST_STRL) {
            size += rows * DATACLIP_STRL_REF;
            for (int64_t k = 0; k < rows; ++k) {
                int64_t n = 0;
                bool bin = false;
                host_data_str_cell(v, (uint64_t)dataed_row_obs(g, first + k), &n, &bin);
                size += std::max<int64_t>(n, 0);
            }
        } else {
            size += rows * host_data_type_width(t);
        }
        if (size > LIMIT) return false;
    }
    if (size > LIMIT) return false;
    out->assign((size_t)size, '\0');
    char *b = out->data();
    put_i32(b, pid);
    const double total = (double)size;
    std::memcpy(b + 4, &total, 8);
    put_i32(b + 12, (int32_t)vars.size());
    put_i32(b + 16, (int32_t)rows);
    char *d = b + DATACLIP_HEADER;
    for (int32_t v : vars) {
        if (v > 0) {
            const uint16_t t = var_type(v);
            std::memcpy(d, &t, 2);
            put_field(d + 2, DATACLIP_NAME_W, var_name(v));
            put_field(d + 131, DATACLIP_LABEL_W, var_label(v));
            put_field(d + 452, DATACLIP_FORMAT_W, var_format(v));
            put_field(d + 509, DATACLIP_VLAB_W, var_vlabel(v));
        }
        d += DATACLIP_DESC;
    }
    // Cells, column after column; strL bytes go to the tail.
    char *cell = d;
    int64_t tail;
    // The tail starts after every cell.
    tail = cell - b;
    for (int32_t v : vars)
        if (v > 0) tail += rows * (var_type(v) == ST_STRL ? DATACLIP_STRL_REF : host_data_type_width(var_type(v)));
    for (int32_t v : vars) {
        if (v <= 0) continue;
        const storage_type t = var_type(v);
        if (t == ST_STRL) {
            for (int64_t k = 0; k < rows; ++k) {
                int64_t n = 0;
                bool bin = false;
                const char *p = host_data_str_cell(v, (uint64_t)dataed_row_obs(g, first + k), &n, &bin);
                if (!p || n < 0) n = 0;
                cell[0] = (char)(bin && n > 0 ? DATACLIP_STRL_BINARY : DATACLIP_STRL_TEXT);
                put_i32(cell + 1, (int32_t)n);
                put_i32(cell + 5, (int32_t)tail);
                if (n > 0) std::memcpy(b + tail, p, (size_t)n);
                tail += n;
                cell += DATACLIP_STRL_REF;
            }
        } else {
            const int w = host_data_type_width(t);
            if (!g->obs_filtered && rows > 0) {
                // Observations in a row: the store's records walked in order.
                host_de_clip_raw_cells(v, first, first + rows - 1, cell);
                cell += rows * w;
                continue;
            }
            for (int64_t k = 0; k < rows; ++k) {
                std::memcpy(cell, host_de_clip_raw_cell(v, dataed_row_obs(g, first + k)), (size_t)w);
                cell += w;
            }
        }
    }
    return true;
}

void dataed_copy(DataGrid *g)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QWidget *owner = QApplication::activeWindow();
    const gui_dataeditor_prefs &p = CDePrefManager::Instance().values;
    dataclip_options opt;
    opt.names = p.copy_varnames;
    opt.vlabels = p.copy_value_labels;
    // Both forms are built before the clipboard is touched; a selection too
    // large for them, or for the memory they ask, leaves the clipboard as it
    // was and says so.
    QMimeData *md = nullptr;
    try {
        std::vector<char> block;
        if (dataed_clip_binary(g, (int32_t)getpid(), &block)) {
            std::u16string text;
            dataed_clip_text(g, opt, &text);
            auto made = std::make_unique<QMimeData>();
            made->setText(QString::fromUtf16(text.data(), (qsizetype)text.size()));
            std::u16string().swap(text);
            made->setData(QString::fromLatin1(DATACLIP_MIME), QByteArray(block.data(), (qsizetype)block.size()));
            md = made.release();
        }
    } catch (const std::bad_alloc &) {
        md = nullptr;
    } catch (const std::length_error &) {
        md = nullptr;
    }
    if (!md) {
        QGuiApplication::restoreOverrideCursor();
        char buf[1024];
        gui_msgbox(GUI_MB_ERROR, owner, host_text("ui_ex", "ALERT_CLIPBOARD_WONT_ACCEPT_DATA", buf, sizeof buf),
                   nullptr, nullptr);
        return;
    }
    QClipboard *cb = QGuiApplication::clipboard();
    if (cb) cb->setMimeData(md);
    else delete md;
    QGuiApplication::restoreOverrideCursor();
    // The clipboard takes both forms at once or neither.
    if (!cb) gui_msgbox(GUI_MB_ERROR, owner, "The operating system was unable to render data to the Clipboard.", nullptr, nullptr);
}
