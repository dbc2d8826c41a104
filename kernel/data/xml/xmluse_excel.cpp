// xmluse of a spreadsheet XML file: one worksheet (or a cell range of it)
// becomes the dataset, a row per observation and a column per variable.
// Each Row element is stored as soon as it has been read and dropped. The
// column types are settled by the first data row; strings are read as
// str2045 and numbers as double, and compress then makes them smaller
// unless nocompress is given. A row or cell that has no place in the
// dataset so made ends the load as a malformed document.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/xml/xml_cmds.h"
#include "kernel/data/xml/xml_reader.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/data/store/varname.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/missing_values.h"

namespace {

constexpr storage_type STRING_COLUMN = ST_STR_MAX;

void text(const std::string &t) { disp_text_at(1, t); }

// A cell range: rows and columns from 1; valid after cell_range.
struct range {
    bool given = false;
    int64_t first_row = 0, first_col = 0, last_row = 0, last_col = 0;
};

int64_t column_number(const std::string &letters)
{
    int64_t n = 0;
    for (char c : letters) {
        const int d = (c >= 'a' && c <= 'z') ? c - 'a' + 1 : c - 'A' + 1;
        n = n * 26 + d;
        if (n > (int64_t{1} << 40)) return -1;
    }
    return n;
}

// Parses cells(); 0 or the invalid-range code.
int cell_range(range *r)
{
    r->given = !xmluse_run.cells.empty();
    if (!r->given) return 0;
    static const std::regex re("(([A-Za-z]+)([0-9]+)):(([A-Za-z]+)([0-9]+))");
    std::smatch m;
    if (!std::regex_search(xmluse_run.cells, m, re)) return xmluse_error(114);
    auto row = [](const std::string &d) { return d.size() > 12 ? int64_t{-1} : std::strtoll(d.c_str(), nullptr, 10); };
    r->first_col = column_number(m[2].str());
    r->first_row = row(m[3].str());
    r->last_col = column_number(m[5].str());
    r->last_row = row(m[6].str());
    if (r->first_row <= 0 || r->first_col <= 0 || r->last_row <= 0 || r->last_col <= 0 || r->last_row < r->first_row ||
        r->last_col < r->first_col)
        return xmluse_error(114);
    return 0;
}

bool inside(const range &r, int64_t col) { return !r.given || (col >= r.first_col && col <= r.last_col); }
int64_t var_of(const range &r, int64_t col) { return r.given ? col - r.first_col + 1 : col; }

bool is_cell(const xml_node *n) { return n->has_name && n->name == "Cell" && (n->kind == XML_ELEMENT || n->kind == XML_EMPTY); }

xml_node *next_cell(xml_node *n)
{
    while (n && !is_cell(n)) n = n->next;
    return n;
}

// The ss:Index of a cell, 0 without one. Columns past 2^52 name no
// variable (a dataset has far fewer), so larger values are cut to that
// and the column count stepped from it cannot overflow.
int64_t cell_index(xml_node *cell)
{
    xml_attr *a = xml_attr_find(cell, "ss:Index");
    return a ? std::min<int64_t>(std::strtoll(a->value.c_str(), nullptr, 10), int64_t{1} << 52) : 0;
}

// The Data element of a cell (for the types only "Data" counts).
xml_node *data_of(xml_node *cell, bool either)
{
    xml_node *d = xml_find_child_opt(cell, "Data");
    if (!d && either) d = xml_find_child_opt(cell, "ss:Data");
    return d;
}

enum cell_class { CLASS_STRING, CLASS_NUMERIC, CLASS_UNTYPED };

// The column type and the cell class of a type text.
storage_type column_type(const std::string &t, bool report)
{
    if (xmluse_run.allstring) return STRING_COLUMN;
    if (t == "String" || t == "Error") return STRING_COLUMN;
    if (t == "Number" || t == "Boolean") return ST_DOUBLE;
    if (t == "DateTime") return xmluse_run.datestring ? STRING_COLUMN : ST_DOUBLE;
    if (report) text("(unknown Excel type: " + t + "; defaulting to String type)\n");
    return STRING_COLUMN;
}

cell_class class_of(const std::string &t)
{
    if (xmluse_run.allstring) return CLASS_STRING;
    if (t == "String" || t == "Error") return CLASS_STRING;
    if (t == "Number" || t == "Boolean") return CLASS_NUMERIC;
    if (t == "DateTime") return xmluse_run.datestring ? CLASS_STRING : CLASS_NUMERIC;
    return CLASS_UNTYPED;
}

void daily(int v) { std::snprintf(dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT, DSA_FMT_SLOT, "%%td"); }

// A column of the first data row; an open one (no value there) is a
// string column until a later cell with a value gives its type.
int add_column(const std::string &name, storage_type t, bool date, bool open = false)
{
    if (int rc = varname_check_new(name.c_str(), t)) return rc;
    const uint32_t v = dsa_sys.mirror.K;
    if (date) daily(static_cast<int>(v));
    xmluse_run.open_columns.resize(v + 1, 0);
    xmluse_run.open_columns[v] = open ? 1 : 0;
    return 0;
}

// The first cell with a value (of type text ty) in open column v: it
// settles the column's type as a first data row would have, the column
// holding no value until then.
int settle_open(int v, const std::string &ty)
{
    std::vector<uint8_t> &open = xmluse_run.open_columns;
    if (static_cast<size_t>(v) >= open.size() || !open[static_cast<size_t>(v)]) return 0;
    open[static_cast<size_t>(v)] = 0;
    const storage_type t = column_type(ty, true);
    if (t == dsa_sys.cur->typ[v - 1]) return 0;
    if (int rc = var_retype_empty(v, t)) return rc;
    dsa_mirror_load(dsa_sys.cur);
    if (ty == "DateTime") daily(v);
    return 0;
}

int sheet_of(xml_node *row, std::string *name)
{
    xml_node *w = row->parent;
    while (w && !(w->has_name && w->name == "Worksheet")) w = w->parent;
    if (!w) {
        err_print("malformed XML document\ncould not find Worksheet element\n");
        return xmluse_form_error();
    }
    xml_attr *a = xml_attr_find(w, "ss:Name");
    if (!a) return xmluse_error(102, "ss:Name", "Table");
    *name = a->value.substr(0, 128);
    return 0;
}

// The number of observations the sheet (or the range) is to give. The
// dataset is not given them here: it grows as rows are stored, so that a
// count the file's rows do not back costs no memory, and finish() adds the
// observations no row filled. A count no dataset can hold fails at once.
int set_observations(xml_node *table, const range &r)
{
    int64_t n;
    if (r.given) {
        n = r.last_row - r.first_row + (xmluse_run.firstrow ? 0 : 1);
    } else {
        xml_attr *rows = xml_attr_find(table, "ss:ExpandedRowCount");
        if (!rows) return xmluse_error(102, "ss:ExpandedRowCount", "Table");
        n = std::strtoll(rows->value.c_str(), nullptr, 10);
        if (n < 0) {
            err_print("bad ss:ExpandedRowCount value; must be positive integer\n");
            return 2000;
        }
        if (xmluse_run.firstrow) --n;
        if (!xml_attr_find(table, "ss:ExpandedColumnCount")) return xmluse_error(102, "ss:ExpandedColumnCount", "Table");
    }
    if (n < 0) n = 0;
    xmluse_run.nobs = n;
    const dsa_store *s = dsa_sys.cur;
    if (static_cast<uint64_t>(n) >= s->_N_max) return xmluse_set_nobs(n);
    return xmluse_set_nobs(std::min<int64_t>(n, 64));
}

// Room for observation obs (at most the declared count): the dataset at
// least doubles, so that storing R rows costs O(R) copying.
int room_for(int64_t obs)
{
    const int64_t have = static_cast<int64_t>(dsa_sys.mirror.N);
    if (obs <= have) return 0;
    const int64_t want = std::min(xmluse_run.nobs, std::max(obs, have > xmluse_run.nobs / 2 ? xmluse_run.nobs : 2 * have));
    return xmluse_set_nobs(want);
}

int make_types(xml_node *row, bool names_row, const range &r)
{
    xml_node *table = row->parent;
    if (!table) {
        err_print("malformed XML document\ncouldn't find Table element\n");
        return xmluse_form_error();
    }
    if (int rc = set_observations(table, r)) return rc;
    if (!names_row) {
        int64_t j = 1;
        for (xml_node *c = next_cell(row->child); c; c = next_cell(c->next)) {
            const int64_t k = cell_index(c);
            // Columns after the range create nothing: an ss:Index past it
            // is not walked column by column.
            for (; k > j && !(r.given && j > r.last_col); ++j)
                if (inside(r, j))
                    if (int rc = add_column("var" + std::to_string(j), STRING_COLUMN, false, true)) return rc;
            if (k > j) j = k;
            if (inside(r, j)) {
                // Open when the cell holds no value at all (a value in
                // ss:Data makes it a string column).
                storage_type t = STRING_COLUMN;
                bool date = false, open = data_of(c, true) == nullptr;
                if (xml_node *d = data_of(c, false)) {
                    xml_attr *ty = xml_attr_find(d, "ss:Type");
                    if (!ty) return xmluse_error(102, "ss:Type", "Data");
                    t = column_type(ty->value, true);
                    date = t == ST_DOUBLE && ty->value == "DateTime";
                    open = false;
                }
                if (int rc = add_column("var" + std::to_string(j), t, date, open)) return rc;
            }
            ++j;
        }
        return 0;
    }
    xml_node *names = nullptr;
    for (xml_node *n = table->child; n && !names; n = n->next)
        if (n->has_name && n->name == "Row") names = n;
    xml_node *nc = names ? next_cell(names->child) : nullptr;
    xml_node *dc = next_cell(row->child);
    int64_t index = 0;
    for (int64_t j = 1; nc && dc; ++j) {
        if (!inside(r, j)) {
            nc = next_cell(nc->next);
            dc = next_cell(dc->next);
            continue;
        }
        std::string name;
        if (xml_node *d = data_of(nc, false)) name = xml_node_text(d, 128);
        if (name.empty()) name = "var" + std::to_string(j);
        if (name_is_reserved_word(name.c_str())) return name_check_reserved_obj(name.c_str());
        const auto rename = [&] {
            const std::string fresh = "var" + std::to_string(j);
            disp_kmcl_at(1, "{txt}({res}" + kmcl_escape(name_shown(name.c_str())) +
                                "{txt} is invalid variable name; renaming to {res}" + fresh + "{txt})\n");
            name = fresh;
        };
        if (name_check(name.c_str(), false) != 0) rename();
        if (name.find(' ') != std::string::npos) {
            for (char &ch : name)
                if (ch == ' ') ch = '_';
            disp_kmcl_at(1, "{txt}(spaces converted to underscores for variable name: {res}" +
                                kmcl_escape(name_shown(name.c_str())) + "{txt})\n");
        }
        // A tab or another control byte left in it: no variable could be
        // named so.
        if (name_rule_label(name.c_str()) != NAME_OK) rename();
        if (const int64_t k = cell_index(dc)) index = k;
        storage_type t = STRING_COLUMN;
        bool date = false, used = true, open = data_of(dc, true) == nullptr;
        if (xml_node *d = data_of(dc, false)) {
            xml_attr *ty = xml_attr_find(d, "ss:Type");
            if (!ty) return xmluse_error(102, "ss:Type", "Data");
            if (j < index) {
                used = false;
                open = true;
            } else {
                t = column_type(ty->value, true);
                date = t == ST_DOUBLE && ty->value == "DateTime";
                open = false;
            }
        }
        if (int rc = add_column(name, t, date, open)) return rc;
        nc = next_cell(nc->next);
        if (used) dc = next_cell(dc->next);
    }
    return 0;
}

bool daily_format(const char *f)
{
    if (f[0] != '%') return false;
    const char *p = f + 1;
    if (*p == '-') ++p;
    return *p == 'd' || (p[0] == 't' && p[1] == 'd');
}

int put_cell(int v, uint64_t obs, cell_class cls, const std::string &t)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type type = s->typ[v - 1];
    if (storage_type_is_str(type)) {
        if (cls == CLASS_NUMERIC) {
            if (!xmluse_run.missing) return xmluse_error(100);
            dsa_put_str_at(dsa_cell_at(s, v, obs), type, "", 0);
            return 0;
        }
        dsa_put_str_at(dsa_cell_at(s, v, obs), type, t.data(), std::min<size_t>(t.size(), type));
        return 0;
    }
    if (cls != CLASS_NUMERIC) {
        if (!xmluse_run.missing) return xmluse_error(100);
        dsa_put_number(s, v, obs, type, missing_double(0));
        return 0;
    }
    double x;
    if (daily_format(dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT)) {
        static const std::regex re("^([12][0-9][0-9][0-9])-([01][0-9])-([0-3][0-9])T.+$");
        std::smatch m;
        if (std::regex_match(t, m, re))
            x = date_mdy(std::atof(m[2].str().c_str()), std::atof(m[3].str().c_str()), std::atof(m[1].str().c_str()));
        else
            x = xmluse_run.missing ? missing_double(0) : 0.0;
    } else {
        x = double_from_decimal(std::strtod(t.c_str(), nullptr));
    }
    dsa_put_number(s, v, obs, type, x);
    return 0;
}

void put_empty(int v, uint64_t obs)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type type = s->typ[v - 1];
    if (storage_type_is_str(type))
        dsa_put_str_at(dsa_cell_at(s, v, obs), type, "", 0);
    else
        dsa_put_number(s, v, obs, type, missing_double(0));
}

int beyond_last(const char *what)
{
    err_print(std::string("malformed XML document\n") + what + "\n");
    return xmluse_form_error();
}

int store_cells(xml_node *row, const range &r)
{
    const int64_t obs = xmluse_run.firstrow ? xmluse_run.counter : xmluse_run.counter + 1;
    const int64_t K = dsa_sys.mirror.K;
    if (obs < 1 || obs > xmluse_run.nobs) return beyond_last("more rows than ss:ExpandedRowCount");
    if (int rc = room_for(obs)) return rc;
    const uint64_t o = static_cast<uint64_t>(obs);
    int64_t j = 1, last_stored = 0;
    auto empty_at = [&](int64_t col) -> int {
        if (!inside(r, col)) return 0;
        const int64_t v = var_of(r, col);
        if (v > K) return 0;
        put_empty(static_cast<int>(v), o);
        return 0;
    };
    // The last sheet column that holds a variable: an ss:Index past it
    // skips columns that store nothing, however far it points.
    const int64_t last_col = r.given ? std::min(r.last_col, r.first_col + K - 1) : K;
    for (xml_node *c = next_cell(row->child); c; c = next_cell(c->next)) {
        const int64_t k = cell_index(c);
        for (; k > j && j <= last_col; ++j) empty_at(j);
        if (k > j) j = k;
        xml_node *d = data_of(c, true);
        if (!d) {
            empty_at(j);
        } else if (inside(r, j)) {
            const int64_t v = var_of(r, j);
            if (v > K) return beyond_last("more cells in a row than variables");
            xml_attr *ty = xml_attr_find(d, "ss:Type");
            if (!ty) return xmluse_error(102, "ss:Type", "Data");
            if (int rc = settle_open(static_cast<int>(v), ty->value)) return rc;
            if (int rc = put_cell(static_cast<int>(v), o, class_of(ty->value), xml_node_text(d, 2047))) return rc;
            last_stored = v;
        }
        ++j;
    }
    for (int64_t v = last_stored + 1; v <= K; ++v) put_empty(static_cast<int>(v), o);
    return 0;
}

int on_row(xml_doc *, xml_node *row)
{
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    std::string sheet;
    if (int rc = sheet_of(row, &sheet)) return rc;
    if (xmluse_run.sheet.empty()) xmluse_run.sheet = sheet;
    if (sheet != xmluse_run.sheet) return 0;
    xmluse_run.sheet_found = true;
    range r;
    if (int rc = cell_range(&r)) return rc;
    int64_t &c = xmluse_run.counter;
    if (r.given) {
        if (c > 0 && c == r.last_row - r.first_row + 1) return 0;
        if (c <= 0 && r.first_row != 1 - c) {
            --c;
            return 0;
        }
        if (c <= 0) c = 0;
    }
    bool made = false;
    if (xmluse_run.firstrow && c == 0) {
        c = 1;
        return -1;
    }
    if (xmluse_run.firstrow && c == 1) {
        if (int rc = make_types(row, true, r)) return rc;
        made = true;
    } else if (!xmluse_run.firstrow && c == 0) {
        if (int rc = make_types(row, false, r)) return rc;
        made = true;
    }
    if (made && r.given && static_cast<int64_t>(dsa_sys.mirror.K) < r.last_col - r.first_col)
        xmluse_error(116, "variables");
    if (int rc = store_cells(row, r)) return rc;
    ++c;
    return 0;
}

int on_last_saved(xml_doc *, xml_node *node)
{
    (void)xml_node_text(node, 99);
    return 0;
}

// After the parse: the range's shortfall, the file's name, the compression.
int finish(const char *file, int rc)
{
    if (rc) return rc;
    range r;
    if (!xmluse_run.cells.empty() && cell_range(&r) == 0) {
        const int64_t stored = xmluse_run.counter - (xmluse_run.firstrow ? 1 : 0);
        if (stored >= 0 && stored < xmluse_run.nobs) {
            xmluse_error(116, "observations");
            xmluse_run.nobs = stored;
        }
    }
    // Observations grown ahead of the rows go; those of trailing rows the
    // file does not hold come after compress (which rows of missing values
    // do not change), so that they are added at the narrow widths.
    if (static_cast<int64_t>(dsa_sys.mirror.N) > xmluse_run.nobs) {
        dsa_truncate_obs(dsa_sys.cur, static_cast<uint64_t>(xmluse_run.nobs));
        dsa_mirror_load(dsa_sys.cur);
    }
    const auto settle = [] {
        return static_cast<int64_t>(dsa_sys.mirror.N) < xmluse_run.nobs ? xmluse_set_nobs(xmluse_run.nobs) : 0;
    };
    if (file) xml_dataset_name_set(file);
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    if (!xmluse_run.sheet_found) return xmluse_error(112, xmluse_run.sheet.empty() ? nullptr : xmluse_run.sheet.c_str());
    if (xmluse_run.nocompress || dsa_sys.mirror.K == 0) return settle();
    const uint8_t saved = interp.quiet_level;
    const bool raise = saved < 3;
    if (raise) interp.quiet_level = 3;
    // The loader's own compress is part of the load: the data stay as loaded.
    const int32_t changed = data_changed_count();
    const int crc = cmd_exec_builtin_string("compress");
    data_changed_count() = changed;
    if (raise && interp.quiet_level == 3) interp.quiet_level = saved;
    if (crc) return crc;
    return settle();
}

int load(const char *file, const char *bytes, size_t n)
{
    xmluse_run.counter = 0;
    xmluse_run.nobs = 0;
    xmluse_run.sheet_found = false;
    xmluse_run.open_columns.assign(1, 0);
    xml_doc doc;
    int rc = xml_on_element(&doc, "LastSaved", on_last_saved);
    if (rc == 0) rc = xml_on_element(&doc, "Row", on_row);
    if (rc == 0) rc = file ? xml_parse_file(file, &doc) : xml_parse_bytes(bytes, n, &doc);
    xml_doc_free(&doc);
    return finish(file, rc);
}

}  // namespace

int xmluse_excel(const char *file) { return load(file, nullptr, 0); }

int xmluse_excel_bytes(const char *bytes, size_t n) { return load(nullptr, bytes, n); }
