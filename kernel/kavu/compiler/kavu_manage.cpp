// The commands that list and manage the Kavu objects in memory: kavu
// describe, kavu memory, kavu rename, kavu drop, kavu clear and kavu which
// (reached as kavu_describe ... from the kavu preprocessor commands).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/data_hooks.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/kavu/commands.h"
#include "kernel/kavu/compiler/kavu_klib.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/compiler/kavu_memory.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/compiler/kvc_class.h"
#include "kernel/kavu/compiler/kvc_opcodes.h"
#include "kernel/kavu/compiler/kvc_types.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;

std::string args_text() { return interp.parse.position ? interp.parse.position : ""; }

// The Kavu name rule (the one the compiler applies): a letter of any
// script or an underscore first, no special characters, at most 32
// characters.
bool kavu_name_ok(const std::string &n) { return name_check(n.c_str(), false) == 0; }

std::string with_commas(uint64_t x)
{
    std::string d = std::to_string(x), out;
    int k = 0;
    for (size_t i = d.size(); i-- > 0;) {
        out.insert(out.begin(), d[i]);
        if (++k % 3 == 0 && i > 0) out.insert(out.begin(), ',');
    }
    return out;
}

std::string pad_left(const std::string &s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }
std::string pad_right(const std::string &s, size_t w) { return s.size() >= w ? s : s + std::string(w - s.size(), ' '); }

void text(const std::string &s) { disp_text_at(LEVEL_TEXT, s); }
void error(const std::string &s) { disp_text_at(LEVEL_ERROR, s); }

KavuValue *first_function()
{
    nobj_rec *r = nobj_tables.kind_heads[KV_KIND_FUNCTION];
    return r ? static_cast<KavuValue *>(nobj_payload(r)) : nullptr;
}

KavuValue *next_function(KavuValue *f)
{
    nobj_rec *r = nobj_record(f)->kind_next;
    return r ? static_cast<KavuValue *>(nobj_payload(r)) : nullptr;
}

// The functions the lists consider: named, not private to an ado-file,
// not class member functions, not a statement's own function.
bool listed_function(const KavuValue *f)
{
    return f->name && !f->name->member && f->level <= 0 && !f->name->subname[0] && f->name->name[0] &&
           f->name->name[0] != '<';
}

bool listed_global(const KavuValue *v) { return v->name && v->name->name[0] && v->level < 1; }

bool is_classdef(const KavuValue *f) { return f->cols == -2 || (f->rows > 2 && static_cast<int32_t *>(f->data)[2] == OP_CLASSDEF); }

KavuValue *find_plain_function(const std::string &name)
{
    for (KavuValue *f = first_function(); f; f = next_function(f))
        if (listed_function(f) && name == f->name->name) return f;
    return nullptr;
}

// A defined member function of a class in memory, class::member.
KavuValue *find_member_function(const std::string &cls, const std::string &member)
{
    const KavuValue *def = find_plain_function(cls);
    std::vector<std::pair<std::string, KavuValue *>> members;
    if (!def || !is_classdef(def) || !kvc_class_member_list(def, &members)) return nullptr;
    for (const auto &m : members)
        if (m.first == member) return m.second;
    return nullptr;
}

KavuValue *find_listed_global(const std::string &name)
{
    for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v))
        if (listed_global(v) && (v->level == 0 || v->level == -1) && name == v->name->name) return v;
    return nullptr;
}

std::string fn_type_text(const KavuValue *f)
{
    std::string t = f->view ? "auto " : "";
    if (f->eltype == KO_VOID) return t + "void";
    const char *el;
    switch (f->cols) {
    case 0: el = "transmorphic"; break;
    case 1: el = "real"; break;
    case 2: el = "string"; break;
    case 3: el = "complex"; break;
    case 4: el = "numeric"; break;
    case 5: el = "pointer"; break;
    case 6: el = "struct"; break;
    case 7: el = "class"; break;
    case -1: el = "structdef"; break;
    case -2: el = "classdef"; break;
    default: el = "unknown"; break;
    }
    static const char *const orgs[] = {"matrix", "scalar", "vector", "rowvector", "colvector"};
    return t + el + " " + (f->eltype >= 0 && f->eltype <= 4 ? orgs[f->eltype] : "?");
}

std::string value_type_text(const KavuValue *v)
{
    std::string t = v->level != -1 ? "local " : "";
    switch (v->eltype) {
    case KV_REAL: t += "real"; break;
    case KV_COMPLEX: t += "complex"; break;
    case KV_STRING: t += "string"; break;
    case KV_POINTER: t += "pointer"; break;
    case KV_STRUCT: t += "struct"; break;
    case KV_CLASS: t += "class"; break;
    default: t += "unknown"; break;
    }
    if (v->rows == 1 && v->cols == 1) return t + " scalar";
    if (v->rows == 1) return t + " rowvector";
    if (v->cols == 1) return t + " colvector";
    return t + " matrix";
}

uint64_t object_size(const KavuValue *v)
{
    uint64_t n = v->bytes;
    if (!kv_is_function(v) && v->view == 0 && v->eltype == KV_STRING && v->data) {
        void *const *el = static_cast<void *const *>(v->data);
        for (int64_t i = 0; i < v->rows * v->cols; ++i) n += static_cast<uint64_t>(kv_str_len(el[i]));
    }
    return n;
}

std::string extent_text(const KavuValue *v)
{
    if (kv_is_function(v)) return "()";
    if (v->rows == 1 && v->cols == 1) return "";
    if (v->rows == 1) return "[" + std::to_string(v->cols) + "]";
    if (v->cols == 1) return "[" + std::to_string(v->rows) + "]";
    return "[" + std::to_string(v->rows) + "," + std::to_string(v->cols) + "]";
}

struct namelist {
    bool required = false, no_functions = false, no_matrices = false;
    std::vector<KavuValue *> items;
    std::vector<std::string> options;
};

void push_unique(namelist *l, KavuValue *v)
{
    for (KavuValue *x : l->items)
        if (x == v) return;
    l->items.push_back(v);
}

int namelist_element(namelist *l, std::string w)
{
    bool fn = false;
    if (!w.empty() && w.back() == ')') {
        if (w.size() < 2 || w[w.size() - 2] != '(') {
            error("'" + w + "' found where list element expected\n");
            return 198;
        }
        fn = true;
        w.resize(w.size() - 2);
    }
    if (fn && l->no_functions) {
        error("functions not allowed\n");
        return 198;
    }
    if (!fn && l->no_matrices) {
        error("matrices not allowed\n");
        return 198;
    }
    if (!w.empty() && w.back() == '*') {
        const std::string prefix = w.substr(0, w.size() - 1);
        if (fn) {
            for (KavuValue *f = first_function(); f; f = next_function(f))
                if (listed_function(f) && std::strncmp(f->name->name, prefix.c_str(), prefix.size()) == 0)
                    push_unique(l, f);
        } else {
            for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v))
                if (listed_global(v) && std::strncmp(v->name->name, prefix.c_str(), prefix.size()) == 0)
                    push_unique(l, v);
        }
        return 0;
    }
    if (kavu_name_ok(w)) {
        KavuValue *v = fn ? find_plain_function(w) : find_listed_global(w);
        if (!v) {
            error(w + (fn ? "() " : " ") + "not found\n");
            return 111;
        }
        push_unique(l, v);
        return 0;
    }
    const size_t colons = w.find("::");
    if (colons != std::string::npos) {
        const std::string cls = w.substr(0, colons), member = w.substr(colons + 2);
        if (kavu_name_ok(cls) && kavu_name_ok(member))
            if (KavuValue *v = find_member_function(cls, member)) {
                push_unique(l, v);
                return 0;
            }
    }
    error(w + (fn ? "() " : " ") + "found where name expected\n");
    return 198;
}

// An option of a name list: its word and the shortest abbreviation taken.
struct list_option {
    const char *word;
    size_t min;
};

int namelist_parse(namelist *l, const std::string &args, const std::vector<list_option> &allowed)
{
    const size_t comma = args.find(',');
    const std::string list = args.substr(0, comma);
    bool given = false;
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == ' ' || list[i] == '\t')) ++i;
        if (i >= list.size()) break;
        size_t j = i;
        while (j < list.size() && list[j] != ' ' && list[j] != '\t') ++j;
        given = true;
        if (int rc = namelist_element(l, list.substr(i, j - i))) return rc;
        i = j;
    }
    if (!given) {
        if (l->required) {
            error("name(s) required\n");
            return 198;
        }
        if (!l->no_matrices)
            for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v))
                if (listed_global(v)) l->items.push_back(v);
        if (!l->no_functions)
            for (KavuValue *f = first_function(); f; f = next_function(f))
                if (listed_function(f)) l->items.push_back(f);
    }
    if (comma != std::string::npos) {
        std::string opts = args.substr(comma + 1);
        size_t k = 0;
        while (k < opts.size()) {
            while (k < opts.size() && (opts[k] == ' ' || opts[k] == '\t')) ++k;
            if (k >= opts.size()) break;
            size_t e = k;
            while (e < opts.size() && opts[e] != ' ' && opts[e] != '\t') ++e;
            const std::string o = opts.substr(k, e - k);
            const list_option *found = nullptr;
            for (const list_option &a : allowed)
                if (o.size() >= a.min && o.size() <= std::strlen(a.word) && std::strncmp(a.word, o.c_str(), o.size()) == 0)
                    found = &a;
            if (!found) {
                error("option " + o + " not allowed\n");
                return 198;
            }
            l->options.push_back(found->word);
            k = e;
        }
    }
    return 0;
}

bool has_option(const namelist &l, const char *o)
{
    for (const std::string &x : l.options)
        if (x == o) return true;
    return false;
}

// One row of the listing: size or reference count, type, name, extent.
void describe_row(const KavuValue *v, bool functions, bool linkcount, const std::string &name)
{
    const std::string num = linkcount ? pad_left(std::to_string(v->refcount), 13)
                                      : pad_left(with_commas(object_size(v)), 13);
    const std::string type = pad_right(functions ? fn_type_text(v) : value_type_text(v), 28);
    disp_kmcl_at(LEVEL_TEXT, "{res}" + num + "{txt}   " + type + "{res}" + name + "{txt}" + extent_text(v) + "\n");
}

// The member functions a class definition declares, by member name, under
// its own row: every declared one must be defined.
int describe_class_members(const KavuValue *def, bool linkcount)
{
    std::vector<std::pair<std::string, KavuValue *>> members;
    if (!kvc_class_member_list(def, &members)) return 111;
    const std::string cls = def->name ? def->name->name : "";
    // An autoloaded class brings its members in as they are called: those
    // not loaded yet are left out, not taken for undefined ones.
    if (def->view)
        members.erase(std::remove_if(members.begin(), members.end(), [](const auto &m) { return !m.second; }),
                      members.end());
    for (const auto &m : members)
        if (!m.second) {
            error(cls + "::" + m.first + " not implemented\n");
            return 111;
        }
    for (size_t i = 0; i < members.size(); ++i)
        for (size_t j = i + 1; j < members.size(); ++j)
            if (members[j].first < members[i].first) std::swap(members[i], members[j]);
    for (const auto &m : members) {
        if (interp.break_flag) return 1;
        describe_row(m.second, true, linkcount, " ::" + m.first);
    }
    return 0;
}

int describe_kind(const namelist &l, bool functions, bool all, bool linkcount)
{
    std::vector<KavuValue *> items;
    for (KavuValue *v : l.items) {
        if (kv_is_function(v) != functions) continue;
        if (functions && !all && v->view) continue;
        items.push_back(v);
    }
    // An exchange sort by name, in byte order.
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            if (std::strcmp(items[j]->name->name, items[i]->name->name) < 0) std::swap(items[i], items[j]);
    for (KavuValue *v : items) {
        if (interp.break_flag) return 1;
        std::string name = v->name->name;
        if (v->name->subname[0]) name += std::string("::") + v->name->subname;
        describe_row(v, functions, linkcount, name);
        if (functions && is_classdef(v))
            if (int rc = describe_class_members(v, linkcount)) return rc;
    }
    return 0;
}

}  // namespace

int kavu_function_list(const std::string &list, std::vector<KavuValue *> *out)
{
    namelist l;
    l.required = true;
    l.no_matrices = true;
    if (int rc = namelist_parse(&l, list, {})) return rc;
    *out = l.items;
    return 0;
}

std::string kavu_type_text(int32_t element, int16_t organisation, bool autoloaded)
{
    KavuValue f{};
    f.cols = element;
    f.eltype = organisation;
    f.view = autoloaded ? 1 : 0;
    return fn_type_text(&f);
}

std::string kavu_with_commas(uint64_t x) { return with_commas(x); }

int kavu_describe_cmd(int)
{
    const std::string args = args_text();
    const std::string t = text_trim(args, TEXT_BLANKS_TABS);
    if (t.substr(0, 5) == "using" && (t.size() == 5 || t[5] == ' ' || t[5] == '\t'))
        return kavu_describe_using(t.substr(5));
    namelist l;
    if (int rc = namelist_parse(&l, args, {{"all", 1}, {"detail", 6}, {"linkcount", 4}})) return rc;
    const bool linkcount = has_option(l, "linkcount");
    text(std::string("\n      ") + (linkcount ? "linkcnt" : "# bytes") + "   type" + std::string(24, ' ') +
         "name and extent\n");
    disp_kmcl_at(LEVEL_TEXT, "{hline 79}\n");
    if (interp.break_flag) return 1;
    if (int rc = describe_kind(l, true, has_option(l, "all"), linkcount)) return rc;
    if (int rc = describe_kind(l, false, true, linkcount)) return rc;
    disp_kmcl_at(LEVEL_TEXT, "{hline 79}\n");
    if (has_option(l, "detail")) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "bytes:  ttl = %10d free = %10d\n", 0, 0);
        text(buf);
        std::snprintf(buf, sizeof buf, "sclrs:  ttl = %10d free = %10d\n", 250, kv_pool.scalars_n);
        text(buf);
        std::snprintf(buf, sizeof buf, "keys:   ttl = %10d free = %10d\n", 0, 0);
        text(buf);
    }
    return interp.break_flag ? 1 : 0;
}

kv_memory_figures kv_memory_totals()
{
    kv_memory_figures t;
    uint64_t records = 0;
    for (KavuValue *f = first_function(); f; f = next_function(f)) {
        if (f->name && f->name->name[0] == '<') continue;
        ++records;
        if (f->view) {
            ++t.n_al;
            t.m_al += f->bytes;
        } else if (f->name && f->name->member) {
            ++t.n_ado;
            t.m_ado += f->bytes;
        } else {
            ++t.n_def;
            t.m_def += f->bytes;
        }
    }
    for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v)) {
        ++records;
        if (!listed_global(v)) continue;
        ++t.n_m;
        t.m_m += object_size(v);
    }
    // The records and name blocks of the objects.
    t.overhead = records * (sizeof(KavuValue) + sizeof(nobj_rec)) +
                 (t.n_al + t.n_ado + t.n_def + t.n_m) * sizeof(KavuNameBlock);
    return t;
}

int kavu_memory_cmd(int)
{
    if (!text_trim(args_text(), TEXT_BLANKS_TABS).empty()) return err_report(198);
    ret_clear();
    const kv_memory_figures t = kv_memory_totals();
    const uint64_t n_al = t.n_al, n_ado = t.n_ado, n_def = t.n_def, n_m = t.n_m, m_al = t.m_al, m_ado = t.m_ado,
                   m_def = t.m_def, m_m = t.m_m, overhead = t.overhead;
    const uint64_t n_total = n_al + n_ado + n_def + n_m, m_total = m_al + m_ado + m_def + m_m + overhead;
    text(std::string(33, ' ') + "#" + std::string(14, ' ') + "bytes\n");
    disp_kmcl_at(LEVEL_TEXT, "  {hline 51}\n");
    auto row = [](const char *label, const uint64_t *count, uint64_t bytes) {
        const std::string c = count ? pad_left(with_commas(*count), 9) + "    " : std::string(13, ' ');
        disp_kmcl_at(LEVEL_TEXT, std::string("{txt}  ") + pad_right(label, 23) + "{res}" + c +
                                     pad_left(with_commas(bytes), 15) + "{txt}\n");
    };
    row("autoloaded functions", &n_al, m_al);
    row("ado functions", &n_ado, m_ado);
    row("defined functions", &n_def, m_def);
    text("\n");
    row("matrices & scalars", &n_m, m_m);
    text("\n");
    row("overhead", nullptr, overhead);
    disp_kmcl_at(LEVEL_TEXT, "  {hline 51}\n");
    row("total", &n_total, m_total);
    const int a = RESULT_VISIBLE;
    ret_set_scalar("Nf_al", static_cast<double>(n_al), a);
    ret_set_scalar("Nf_ado", static_cast<double>(n_ado), a);
    ret_set_scalar("Nf_def", static_cast<double>(n_def), a);
    ret_set_scalar("Nm", static_cast<double>(n_m), a);
    ret_set_scalar("Ntotal", static_cast<double>(n_total), a);
    ret_set_scalar("Mf_al", static_cast<double>(m_al), a);
    ret_set_scalar("Mf_ado", static_cast<double>(m_ado), a);
    ret_set_scalar("Mf_def", static_cast<double>(m_def), a);
    ret_set_scalar("Mm", static_cast<double>(m_m), a);
    ret_set_scalar("Moh", static_cast<double>(overhead), a);
    ret_set_scalar("Mtotal", static_cast<double>(m_total), a);
    return 0;
}

namespace {

// Reads a name and an optional "()" from s at i.
bool read_name(const std::string &s, size_t *i, std::string *name, bool *parens)
{
    while (*i < s.size() && (s[*i] == ' ' || s[*i] == '\t')) ++*i;
    size_t j = *i;
    // Bytes of multi-byte characters belong to the name; the name rule
    // decides whether they are letters.
    while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' ||
                            static_cast<unsigned char>(s[j]) >= 0x80))
        ++j;
    *name = s.substr(*i, j - *i);
    *i = j;
    size_t k = j;
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
    *parens = false;
    if (k < s.size() && s[k] == '(') {
        size_t m = k + 1;
        while (m < s.size() && (s[m] == ' ' || s[m] == '\t')) ++m;
        if (m < s.size() && s[m] == ')') {
            *parens = true;
            *i = m + 1;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int kavu_rename_cmd(int)
{
    const std::string s = args_text();
    size_t i = 0;
    std::string from, to;
    bool fn = false, to_parens = false;
    if (!read_name(s, &i, &from, &fn)) return err_report(198);
    if (from.empty()) {
        error("nothing found where name expected\n");
        return 198;
    }
    if (!kavu_name_ok(from)) {
        error(from + " invalid name\n");
        return 198;
    }
    if (!read_name(s, &i, &to, &to_parens) || to.empty()) {
        error("nothing found where name expected\n");
        return 198;
    }
    if (!kavu_name_ok(to)) {
        error(to + " invalid name\n");
        return 198;
    }
    if (to_parens && !fn) {
        error("'(' found where nothing expected\n");
        return 198;
    }
    if (!text_trim(s.substr(i), TEXT_BLANKS_TABS).empty()) {
        error("'" + text_trim(s.substr(i), TEXT_BLANKS_TABS) + "' found where nothing expected\n");
        return 198;
    }
    const char *suffix = fn ? "()" : "";
    KavuValue *v = fn ? find_plain_function(from) : find_listed_global(from);
    if (!v) {
        error(from + suffix + " not found\n");
        return 111;
    }
    if (fn && is_classdef(v)) {
        error("classdef may not be renamed\n");
        return 111;
    }
    if (fn ? find_plain_function(to) != nullptr : find_listed_global(to) != nullptr) {
        error(to + suffix + " already exists\n");
        return 110;
    }
    if (fn ? v->refcount > 1 : kv_on_stack(v)) {
        error(from + suffix + " in use\n");
        return 310;
    }
    std::snprintf(v->name->name, sizeof v->name->name, "%s", to.c_str());
    if (fn) {
        nobj_rename(v, to.c_str());
        v->view = 0;
    }
    return 0;
}

int kavu_drop_cmd(int)
{
    namelist l;
    l.required = true;
    if (int rc = namelist_parse(&l, args_text(), {})) return rc;
    bool in_use = false;
    for (KavuValue *v : l.items) {
        if (kv_is_function(v)) {
            if (v->refcount > 1) {
                error(std::string(is_classdef(v) ? "classdef " : "") + v->name->name + "() in use\n");
                in_use = true;
            }
        } else if (kv_stmt_level != 0 && kv_on_stack(v)) {
            error(std::string(v->name->name) + " in use\n");
            in_use = true;
        }
    }
    if (in_use) {
        error("(nothing dropped)\n");
        return 310;
    }
    for (KavuValue *v : l.items) kv_drop_named(v);
    return 0;
}

int kavu_clear_cmd(int)
{
    if (!text_trim(args_text(), TEXT_BLANKS_TABS).empty()) return err_report(198);
    // An open path-diagram builder draws through its model's Kavu objects:
    // they stay until it is closed.
    if (data_hook.sem_builder_open && data_hook.sem_builder_open()) {
        disp_error_kmcl("-kavu clear- not allowed while an SEM Builder is open\n");
        return 1;
    }
    kv_clear_all();
    return 0;
}

int kavu_which_cmd(int)
{
    const std::string s = args_text();
    size_t i = 0;
    std::string name, member;
    bool parens = false;
    if (!read_name(s, &i, &name, &parens) || name.empty() || !kavu_name_ok(name)) return err_report(198);
    if (!parens && s.compare(i, 2, "::") == 0) {
        i += 2;
        if (!read_name(s, &i, &member, &parens) || !kavu_name_ok(member)) return err_report(198);
    }
    if (!text_trim(s.substr(i), TEXT_BLANKS_TABS).empty()) return err_report(198);
    if (member.empty() && kvc_find_builtin(name.c_str(), interp.version) >= 0) {
        text("  " + name + "():  built-in\n");
        return 0;
    }
    // Where an autoload would find it: an object file or a library.
    std::string where;
    if (kv_locate_function(name.c_str(), member.empty() ? nullptr : member.c_str(), &where)) {
        text("  " + name + (member.empty() ? "" : "::" + member) + "():  " + where + "\n");
        return 0;
    }
    if (interp.break_flag) return 1;
    error("function " + name + (member.empty() ? "()" : "::" + member) + " not found\n");
    return 111;
}
