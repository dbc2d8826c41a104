// Coefficient-table display options and row labels.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/stripe/ms_display.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_rowlabel.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr double MISSING = 8.98846567431158e307;
constexpr uint8_t LEVEL_TEXT = 1;

int64_t cols_of(const char *s) { return ustr_display_width(s, -1, 0); }

std::string spaces(int64_t n)
{
    char b[32];
    std::snprintf(b, sizeof b, "{space %lld}", static_cast<long long>(n));
    return b;
}

bool ends_with_any(const std::string &s, const char *chars)
{
    return !s.empty() && std::strchr(chars, s.back()) != nullptr;
}

parse_ctx *tok() { return &interp.parse; }

// The name abbreviated with "~" to a display width.
std::string abbreviate(const char *name, int width)
{
    if (width < 1) width = 1;
    if (cols_of(name) <= width) return name;
    return name_abbrev_display(name, width);
}

}  // namespace

int diopts_parse(syntax_ctx *ctx, diopts *o, int defaults, int formats)
{
    std::memset(o, 0, sizeof *o);
    const int absent = defaults ? 0 : 2;
    const int absent_on = defaults ? 1 : 2;
    o->vsquish = static_cast<uint8_t>(opt_switch(tok(), ctx, "vsquish", 7, 0));
    o->allbaselevels = static_cast<uint8_t>(opt_switch(tok(), ctx, "allbaselevels", 7, absent));
    o->baselevels = static_cast<uint8_t>(opt_switch(tok(), ctx, "baselevels", 4, absent));
    o->emptycells = static_cast<uint8_t>(opt_switch(tok(), ctx, "emptycells", 5, absent_on));
    o->omitted = static_cast<uint8_t>(opt_switch(tok(), ctx, "omitted", 4, absent_on));
    o->lstretch = static_cast<uint8_t>(opt_switch(tok(), ctx, "lstretch", 4, absent_on));
    o->coeflegend = static_cast<uint8_t>(opt_switch(tok(), ctx, "coeflegend", 10, 0));
    o->selegend = static_cast<uint8_t>(opt_switch(tok(), ctx, "selegend", 8, 0));
    o->noci = static_cast<uint8_t>(opt_switch(tok(), ctx, "noci", 4, 0));
    o->nopvalues = static_cast<uint8_t>(opt_switch(tok(), ctx, "nopvalues", 4, 0));
    if (o->allbaselevels == 1) o->baselevels = 1;
    if (o->coeflegend == 1 && o->selegend == 1) {
        err_print("only one of coeflegend or selegend is allowed\n");
        return 198;
    }
    if (formats) {
        opt_string_arg(tok(), ctx, "cformat", 2, o->cformat, DIOPTS_FORMAT_SIZE, 1);
        opt_string_arg(tok(), ctx, "sformat", 2, o->sformat, DIOPTS_FORMAT_SIZE, 1);
        opt_string_arg(tok(), ctx, "pformat", 2, o->pformat, DIOPTS_FORMAT_SIZE, 1);
    }
    return 0;
}

int diopts_parse_fv(syntax_ctx *ctx, fvdispopts *o, int defaults, int brief)
{
    std::memset(o, 0, sizeof *o);
    o->fvlabel = static_cast<uint8_t>(opt_switch(tok(), ctx, "fvlabel", 5, defaults ? perm_settings.fvlabel : 2));
    const int wrap = opt_int_arg(tok(), ctx, "fvwrap", 6, perm_settings.fvwrap);
    o->fvwrap = wrap - 1 > 0 ? static_cast<uint32_t>(wrap - 1) : 0;
    o->fvwrapon = defaults ? perm_settings.fvwrapon : 2;
    char arg[256];
    if (opt_find(tok(), ctx, "fvwrapon", 8, true)) {
        arg[0] = '\0';
        const int idx = interp.opt_last_matched;
        // The argument as typed.
        const char *t = tok_next(tok(), ")");
        std::snprintf(arg, sizeof arg, "%s", t);
        size_t n = std::strlen(arg);
        while (n && arg[n - 1] == ' ') arg[--n] = '\0';
        const char *a = arg;
        while (*a == ' ') ++a;
        const size_t len = std::strlen(a);
        const size_t cmp_len = len > 2 ? len : 2;
        if (len <= 4 && std::strncmp(a, "word", cmp_len) == 0) {
            o->fvwrapon = 0;
        } else if (len <= 5 && std::strncmp(a, "width", cmp_len) == 0) {
            o->fvwrapon = 1;
        } else {
            err_print("invalid fvwrapon() option;\n");
            err_print(std::string("suboption ") + a + " not allowed\n");
            return 198;
        }
        (void)idx;
    }
    if (brief) {
        o->brief = 1;
        o->first = o->constant = o->name = o->vbar = 1;
        o->nocommas = static_cast<uint8_t>(opt_switch(tok(), ctx, "nocommas", 8, 0));
        o->markdown = static_cast<uint8_t>(opt_switch(tok(), ctx, "markdown", 8, 0));
        o->width = 12;
        return interp.break_flag;
    }
    o->indent = opt_int_arg(tok(), ctx, "indent", 6, 0);
    o->width = opt_int_arg(tok(), ctx, "width", 1, 12);
    o->nextra = opt_int_arg(tok(), ctx, "nextra", 6, 0);
    o->wextra = opt_int_arg(tok(), ctx, "wextra", 6, 0);
    o->fvignore = opt_int_arg(tok(), ctx, "fvignore", 8, 0);
    o->first = static_cast<uint8_t>(opt_switch(tok(), ctx, "first", 3, 0));
    o->constant = static_cast<uint8_t>(opt_switch(tok(), ctx, "constant", 1, 1));
    o->name = static_cast<uint8_t>(opt_switch(tok(), ctx, "name", 1, 1));
    o->vbar = static_cast<uint8_t>(opt_switch(tok(), ctx, "vbar", 4, 1));
    o->v0bar = static_cast<uint8_t>(opt_switch(tok(), ctx, "v0bar", 5, 0));
    o->v1bar = static_cast<uint8_t>(opt_switch(tok(), ctx, "v1bar", 5, 1));
    o->v1space = static_cast<uint8_t>(opt_switch(tok(), ctx, "v1space", 5, 0));
    o->nolevel = static_cast<uint8_t>(opt_switch(tok(), ctx, "nolevel", 5, 0));
    o->flignore = static_cast<uint8_t>(opt_switch(tok(), ctx, "flignore", 8, 0));
    o->sem = static_cast<uint8_t>(opt_switch(tok(), ctx, "sem", 3, 0));
    o->gsem = static_cast<uint8_t>(opt_switch(tok(), ctx, "gsem", 4, 0));
    o->mecmd = static_cast<uint8_t>(opt_switch(tok(), ctx, "mecmd", 5, 0));
    o->compare = static_cast<uint8_t>(opt_switch(tok(), ctx, "compare", 7, 0));
    o->coding = static_cast<uint8_t>(opt_switch(tok(), ctx, "coding", 6, 0));
    o->versus = static_cast<uint8_t>(opt_switch(tok(), ctx, "versus", 6, 0));
    o->joint = static_cast<uint8_t>(opt_switch(tok(), ctx, "joint", 5, 0));
    o->nocommas = static_cast<uint8_t>(opt_switch(tok(), ctx, "nocommas", 8, 0));
    o->markdown = static_cast<uint8_t>(opt_switch(tok(), ctx, "markdown", 8, 0));
    o->star = static_cast<uint8_t>(opt_switch(tok(), ctx, "star", 4, 0));
    if (o->vbar) o->v1bar = 1;
    if (o->nextra <= 0 || (o->wextra <= 0 && !o->markdown)) o->nextra = o->wextra = 0;
    if (!o->vbar && !o->v1bar) o->nextra = o->wextra = 0;
    if (o->joint) o->coding = 1;
    const char *conflict = nullptr;
    if (o->sem && o->gsem) conflict = "only one of sem or gsem is allowed\n";
    else if (o->compare && o->coding) conflict = "only one of compare or coding is allowed\n";
    else if (o->compare && o->versus) conflict = "only one of compare or versus is allowed\n";
    else if (o->coding && o->versus) conflict = "only one of coding or versus is allowed\n";
    if (conflict) {
        err_print(conflict);
        return 198;
    }
    if (o->indent < 0 || o->markdown) o->indent = 0;
    if (o->width < 7) o->width = 7;
    return interp.break_flag;
}

int ms_elinfo_init(ms_elinfo *info)
{
    if (!info) return 950;
    std::memset(info, 0, sizeof *info);
    info->name = strpool_new("name");
    info->op = info->name ? strpool_new("operator") : nullptr;
    info->level = info->op ? strpool_new("level") : nullptr;
    if (!info->level) {
        ms_elinfo_free(info);
        return 950;
    }
    info->coef = info->se = info->stdcoef = MISSING;
    return 0;
}

void ms_elinfo_free(ms_elinfo *info)
{
    if (!info) return;
    strpool_free(info->name);
    strpool_free(info->op);
    strpool_free(info->level);
    info->name = info->op = info->level = nullptr;
}

void ms_elinfo_stats(ms_elinfo *info, int index)
{
    const int cls = _check_eclass();
    const bool linear = cls == 1 || cls == 2 || cls == 10;
    // Standardized coefficients do not depend on the variance, so a robust
    // least-squares fit (class 8) has them too; its variance is not scaled.
    const bool standardized = linear || cls == 8;
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle b;
    if (!mat_lookup("_b", &b)) {
        info->coef = MISSING;
        matst.matrix_class = saved;
        return;
    }
    // A multinomial fit keeps its coefficients one equation a row; the
    // stripe runs over all of them, row after row.
    const int64_t nb = cls == 4 ? static_cast<int64_t>(b.rows) * b.cols : b.cols;
    if (index >= nb || b.cols <= 0) {
        matst.matrix_class = saved;
        return;
    }
    info->coef = mat_el(&b, static_cast<int32_t>(index / b.cols), static_cast<int32_t>(index % b.cols));
    if (standardized) {
        matrix_handle s2;
        if (mat_lookup("s2", &s2) && s2.cols + s2.rows > index + 1) {
            const int32_t n = s2.rows > s2.cols ? s2.rows : s2.cols;
            auto at = [&](int k) { return s2.rows == 1 ? mat_el(&s2, 0, k) : mat_el(&s2, k, 0); };
            if (index + 1 < n) {
                const double v0 = at(0), vi = at(index + 1);
                if (v0 != 0 && vi != 0) {
                    const double ratio = vi / v0;
                    info->stdcoef = ratio < 0 ? MISSING : info->coef * std::sqrt(ratio);
                }
            }
        }
    }
    matrix_handle v;
    if (mat_lookup("VCE", &v) && index < v.rows && index < v.cols) {
        double var = mat_el(&v, index, index);
        if (linear && var < MISSING) var *= reg_variance_multiplier();
        info->se = var < 0 || var >= MISSING ? MISSING : std::sqrt(var);
    }
    matst.matrix_class = saved;
}

int ms_elinfo_fill(ms_elinfo *info, const diopts *dopts, const fvdispopts *fopts, const ms_stripe *ms, int first,
                   int index)
{
    char *scratch = workbuf_take();
    if (!scratch) return 9710;
    fvdispopts opts = *fopts;
    if (!ms_has_equations(ms)) opts.sem = opts.gsem = 0;
    int rc = 0;
    char varname[MS_EQ_MAX + 1];
    if (opts.gsem && !ms_eq_is_named_cons(ms, index, varname)) {
        info->kind = MS_TT_simple;
        opts.indent_pending = 0;
        rc = strpool_add(info->name, (std::string("/") + varname).c_str());
        info->newgroup = 1;
    } else if (opts.sem) {
        rc = rowlabel_element_alt(ms, first, index, scratch, info, &opts);
    } else {
        rc = rowlabel_element(ms, first, index, scratch, info, &opts);
    }
    workbuf_release(scratch);
    if (rc) return rc;
    if (ms_kind_of(ms) == MAT_EST_STRIPE_KIND) {
        ms_elinfo_stats(info, index);
        const bool omitted = ms->heap[index].h_el->omit;
        if (omitted && (info->coef != 0 || (info->se != 0 && info->se < MISSING))) {
            info->mark_base = info->mark_empty = info->mark_omit = 0;
        } else if (!omitted && info->coef == 0 && info->se == 0) {
            info->mark_omit = 1;
        }
    }
    if ((dopts && dopts->vsquish == 1) || index == first) info->apart = 0;
    return 0;
}

bool ms_elinfo_visible(const ms_elinfo *info, const diopts *dopts)
{
    if (!dopts) return !info->mark_base;
    if (info->mark_base && dopts->baselevels != 1) return false;
    if (info->mark_omit && dopts->omitted == 0) return false;
    if (info->mark_empty && dopts->emptycells == 0) return false;
    if ((info->kind == MS_TT_interaction || info->kind == MS_TT_product) && info->mark_base && info->implied_any &&
        dopts->allbaselevels == 0)
        return false;
    const int cls = _check_eclass();
    if ((cls == 1 || cls == 8) && reg_hides_omitted_cons() && info->mark_omit && info->kind == MS_TT_simple &&
        info->name && info->name->count > 0 && std::strcmp(info->name->items[0], "_cons") == 0)
        return false;
    return true;
}

void ms_label_line(const char *text, const fvdispopts *o, int adjust, int bars)
{
    const int64_t W = o->width;
    const int64_t I = o->indent + (o->indent_pending ? o->indent_extra : 0);
    const int64_t cols = cols_of(text);
    std::string k;
    if (o->v0bar) k += "{c |} ";
    const int A = o->markdown ? 0 : adjust;
    const bool left = o->indent_pending || o->markdown;
    if (!o->markdown) {
        const int64_t before = o->indent_pending ? I : I + A + W - cols;
        if (before > 0) k += spaces(before);
    }
    if (o->markdown && (text[0] == '_' || text[0] == '*')) k += "\\";
    k += kmcl_escape(text);
    const int closing = A < 0 ? 2 : A == 0 ? 1 : 0;
    if (left) {
        if (!(o->markdown && !text[0])) {
            if (W - cols > 0) k += spaces(W - cols);
            k += std::string(static_cast<size_t>(closing), ' ');
        }
    } else {
        k += std::string(static_cast<size_t>(closing), ' ');
    }
    if (o->vbar || (bars && o->v1bar) || o->markdown) k += "{c |}";
    else if (o->v1space) k += " ";
    if (bars) {
        if (o->markdown) k += " ";
        for (int i = 0; i < o->nextra; ++i) k += o->wextra > 0 ? spaces(o->wextra) + "{c |}" : "{c |}";
    }
    disp_kmcl_at(LEVEL_TEXT, k);
    disp_flush();
}

int ms_label_show(ms_elinfo *info, const diopts *dopts, fvdispopts *o)
{
    const bool squish = dopts && dopts->vsquish == 1;
    const bool interaction = info->kind == MS_TT_interaction || info->kind == MS_TT_product;
    const bool function_row = info->kind == MS_TT_function;
    const int nops = info->op ? info->op->count : 0;
    const int nlev = info->level ? info->level->count : 0;
    const bool levels_follow = !o->nolevel && nlev > 0;
    auto newline = [] { disp_kmcl_at(LEVEL_TEXT, "\n"); };
    // 1. An empty line before a row set apart.
    if (o->name && !squish && o->notfirst && (info->apart || o->first)) {
        ms_label_line("", o, 0, 1);
        newline();
        info->apart = 1;
    }
    // 2. Header lines.
    bool headers = false;
    const int nname = info->name ? info->name->count : 0;
    if (o->name && (o->first || info->newgroup || info->idlevel) && nname > 0) {
        headers = true;
        const bool follow = (nops > 0 || levels_follow);
        if (nname == 1) {
            const int adj = (function_row || (interaction && info->hasfunc)) ? 1 : 0;
            ms_label_line(info->name->items[0], o, adj, follow && !o->nolevel);
        } else {
            for (int i = 1; i < nname; ++i) {
                if (i > 1) newline();
                const std::string t = info->name->items[i];
                const int adj = (interaction || function_row) && ends_with_any(t, "#)*,@|") ? 1 : 0;
                const bool last = i == nname - 1;
                ms_label_line(t.c_str(), o, adj, !last || follow);
            }
        }
    }
    // 3. A pending indent applies from here.
    if (o->indent_pending) {
        o->indent += o->indent_extra;
        o->indent_pending = 0;
    }
    // 4. Operator lines.
    if (nops > 0) {
        if (headers) newline();
        if (nops == 1) {
            ms_label_line(info->op->items[0], o, -1, levels_follow);
        } else {
            for (int i = 1; i < nops; ++i) {
                if (i > 1) newline();
                const bool last = i == nops - 1;
                ms_label_line(info->op->items[i], o, -1, last ? levels_follow : true);
            }
        }
        headers = true;
    }
    // 5. Level lines.
    if (levels_follow) {
        if (headers) newline();
        if (o->star) {
            ms_label_line("[*]", o, -1, 0);
        } else if (nlev == 1) {
            ms_label_line(info->level->items[0], o, -1, 0);
        } else {
            char *copy = workbuf_take();
            if (!copy) return 950;
            for (int i = 1; i < nlev; ++i) {
                if (i > 1) newline();
                std::snprintf(copy, mac_capacity(), "%s", info->level->items[i]);
                std::string t = copy;
                int adj = -1;
                if (interaction && ends_with_any(t, "#*@|")) {
                    t.insert(t.size() - 1, " ");
                    adj = 1;
                }
                ms_label_line(t.c_str(), o, adj, i != nlev - 1);
            }
            workbuf_release(copy);
        }
    }
    return interp.break_flag;
}

void ms_label_cut(char *text, int width)
{
    if (width < 2) width = 2;
    if (cols_of(text) <= width) return;
    const int64_t len = static_cast<int64_t>(std::strlen(text));
    if (width >= 3) {
        const int64_t keep = ustr_bytes_for_columns(text, len, width - 2, 0);
        if (keep >= 0 && keep + 2 < len + 3) {
            text[keep] = '.';
            text[keep + 1] = '.';
            text[keep + 2] = '\0';
            return;
        }
    }
    text[width - 2] = '.';
    text[width - 1] = '.';
    text[width] = '\0';
}

void ms_label_fit(char *text, int width)
{
    std::string t = text;
    const bool open = !t.empty() && t[0] == '(';
    if (open) t.erase(0, 1);
    char close = 0;
    if (!t.empty() && (t.back() == '#' || t.back() == ')')) {
        close = t.back();
        t.pop_back();
    }
    const int room = width - (open ? 1 : 0) - (close ? 1 : 0);
    std::string fitted;
    if (t.find(' ') != std::string::npos || ustr_len(t.c_str(), -1) > 32) {
        std::string buf = t + "   ";
        std::vector<char> b(buf.begin(), buf.end());
        b.push_back('\0');
        ms_label_cut(b.data(), room);
        fitted = b.data();
    } else {
        fitted = abbreviate(t.c_str(), room);
    }
    std::string out = (open ? "(" : "") + fitted;
    if (close) out += close;
    std::strcpy(text, out.c_str());
}

int ms_desc_display_text(const ms_eldesc *desc, int width, int one_line_first, int wide, strpool *pool,
                         char *buffer)
{
    const int L = width + (wide ? 20 : 0);
    std::vector<char> text(PARSE_TOKEN_SIZE);
    if (one_line_first && ms_desc_format(desc, 2, 0, text.data(), PARSE_TOKEN_SIZE) == 0) {
        const int limit = desc->type == MS_TT_function ? L + 1 : L;
        if (cols_of(text.data()) <= limit) return strpool_add(pool, text.data());
    }
    switch (desc->type) {
    case MS_TT_factor: {
        if (!one_line_first) return spec_label_lines(desc, width, wide, pool, buffer);
        const ms_part &p = desc->facs[0];
        std::string s;
        char tmp[16] = {};
        int64_t pos = 0;
        contrast_op_prefix(p.coding, tmp, sizeof tmp, &pos);
        s += tmp;
        s += std::to_string(p.level);
        if (p.versus >= 0) s += "vs" + std::to_string(p.versus);
        if (p.base) s += "b";
        else if (p.omit || desc->omit) s += "o";
        s += p.op;
        s += ".";
        const int64_t remain = L - cols_of(s.c_str());
        if (remain < 5) return spec_label_lines(desc, width, wide, pool, buffer);
        s += abbreviate(p.name, static_cast<int>(remain));
        return strpool_add(pool, s.c_str());
    }
    case MS_TT_simple:
    case MS_TT_error: {
        const ms_part &p = desc->vars[0];
        std::string s;
        if (desc->omit && desc->type == MS_TT_simple) s += "o";
        s += p.op;
        if (desc->type == MS_TT_error) s += "e.";
        else if (!s.empty()) s += ".";
        const int64_t remain = L - cols_of(s.c_str());
        if (remain < 5) return spec_label_lines(desc, width, wide, pool, buffer);
        s += abbreviate(p.name, static_cast<int>(remain));
        return strpool_add(pool, s.c_str());
    }
    default:
        return spec_label_lines(desc, width, wide, pool, buffer);
    }
}

int ms_element_label(const ms_stripe *ms, int index, int width, int wide, int flag, int colon, strpool *pool,
                     char *buffer)
{
    (void)flag;
    char eq[MS_EQ_MAX + 1];
    ms_element_eqname(ms, index, eq);
    std::string dest = eq;
    const int limit = width + (wide ? 20 : 0);
    if (cols_of(dest.c_str()) >= limit) dest = abbreviate(dest.c_str(), colon ? limit - 1 : limit);
    if (!dest.empty() && colon) dest += ":";
    if (int rc = strpool_add(pool, dest.c_str())) return rc;
    ms_eldesc *work = ms_desc_new();
    if (!work) return 950;
    int rc = ms_get_desc(ms, index, work);
    if (rc == 0) rc = ms_desc_display_text(work, width, 1, wide, pool, buffer);
    ms_desc_free(work);
    return rc;
}

strpool **ms_element_label_pools(const ms_stripe *ms, int width, int wide, int flag, int colon)
{
    if (!ms) return nullptr;
    const int n = ms->nel;
    strpool **pools = static_cast<strpool **>(
        nobj_alloc(ms_name_of(ms), NOBJ_STRPOOL, n, static_cast<uint64_t>(n) * sizeof(strpool *)));
    if (!pools) return nullptr;
    std::memset(pools, 0, static_cast<size_t>(n) * sizeof(strpool *));
    char *scratch = workbuf_take();
    bool ok = scratch != nullptr;
    for (int i = 0; i < n && ok; ++i) {
        pools[i] = strpool_new(ms_name_of(ms));
        ok = pools[i] && ms_element_label(ms, i, width, wide, flag, colon, pools[i], scratch) == 0;
    }
    if (scratch) workbuf_release(scratch);
    if (!ok) {
        ms_element_label_pools_free(ms, pools);
        return nullptr;
    }
    return pools;
}

void ms_element_label_pools_free(const ms_stripe *ms, strpool **pools)
{
    if (!pools) return;
    const int n = nobj_record(pools)->attribute;
    (void)ms;
    for (int i = 0; i < n; ++i) strpool_free(pools[i]);
    nobj_free(pools);
}
