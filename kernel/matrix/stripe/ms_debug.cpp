// The stripe size report and the debug dumps of stripes and parsed
// elements.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr double MISSING = 8.98846567431158e307;

int report_row_number = 0;

std::string fmt(const char *f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *f, ...)
{
    char buf[2048];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

const char *term_type_name(int t)
{
    static const char *const names[] = {"MS_TT_simple",   "MS_TT_error",       "MS_TT_factor", "MS_TT_latent",
                                        "MS_TT_function", "MS_TT_interaction", "MS_TT_product"};
    return t >= 0 && t <= 6 ? names[t] : "(unknown)";
}

const char *func_type_name(int t)
{
    static const char *const names[] = {"MS_FT_id", "MS_FT_mean", "MS_FT_var",  "MS_FT_cov",
                                        "MS_FT_corr", "MS_FT_sd", "MS_FT_other"};
    return t >= 0 && t <= 6 ? names[t] : "(unknown)";
}

const char *part_type_name(int t)
{
    static const char *const names[] = {"MS_ST_variable", "MS_ST_factor", "MS_ST_latent"};
    return t >= 0 && t <= 2 ? names[t] : "(unknown)";
}

const char *coding_name(int c)
{
    static const char *const names[] = {"FVC_default", "FVC_a",  "FVC_ar", "FVC_g", "FVC_gw", "FVC_h",
                                        "FVC_hw",      "FVC_j",  "FVC_jw", "FVC_p", "FVC_pw", "FVC_q",
                                        "FVC_qw",      "FVC_r",  "FVC_user"};
    return c >= 0 && c <= 14 ? names[c] : "(unknown)";
}

void out(const std::string &s) { err_print(s); }

void p_debug_single(const ms_part &p, int i)
{
    out(fmt("p_debug_single(): %3d: type: %d - %s\n", i, p.type, part_type_name(p.type)));
    out(fmt("p_debug_single(): %3d: op: '%s'\n", i, p.op));
    out(fmt("p_debug_single(): %3d: name: '%s'\n", i, p.name));
    out(fmt("p_debug_single(): %3d: nidvars: %d\n", i, p.nidvars));
    for (int k = 0; k < p.nidvars && k < MS_PARTS; ++k) {
        out(fmt("p_debug_single(): %3d: %d: idname: '%s'\n", i, k, p.idname[k]));
        out(fmt("p_debug_single(): %3d: %d: idop: %d - '%c'\n", i, k, p.idop[k], p.idop[k] ? p.idop[k] : '0'));
        out(fmt("p_debug_single(): %3d: %d: %d\n", i, k, p.iddepth[k]));
    }
    out(fmt("p_debug_single(): %3d: level: %d\n", i, p.level));
    out(fmt("p_debug_single(): %3d: base: %d\n", i, p.base));
    out(fmt("p_debug_single(): %3d: basenone: %d\n", i, p.basenone));
    out(fmt("p_debug_single(): %3d: coding: %d - %s\n", i, p.coding, coding_name(p.coding)));
    out(fmt("p_debug_single(): %3d: versus: %d\n", i, p.versus));
    out(fmt("p_debug_single(): %3d: omit: %d\n", i, p.omit));
    out(fmt("p_debug_single(): %3d: has_e: %d\n", i, p.has_e));
}

void p_debug_func(const ms_func_part &f, int i)
{
    out(fmt("p_debug_func(): %3d: type: %d - %s\n", i, f.type, func_type_name(f.type)));
    out(fmt("p_debug_func(): %3d: nargs: %d\n", i, f.nargs));
    for (int k = 0; k < f.nargs && k < MS_PARTS; ++k) {
        out(fmt("p_debug_func(): %3d: argtype[%d]: %d - %s\n", i, k, f.argtype[k], part_type_name(f.argtype[k])));
        out(fmt("p_debug_func(): %3d: argpos[%d]: %d\n", i, k, f.argpos[k]));
    }
    out(fmt("p_debug_func(): %3d: nfacs: %d\n", i, f.nfacs));
    for (int k = 0; k < f.nfacs && k < MS_PARTS; ++k) p_debug_single(f.facs[k], k);
    out(fmt("p_debug_func(): %3d: nvars: %d\n", i, f.nvars));
    for (int k = 0; k < f.nvars && k < MS_PARTS; ++k) p_debug_single(f.vars[k], k);
    out(fmt("p_debug_func(): %3d: nLvars: %d\n", i, f.nLvars));
    out(fmt("p_debug_func(): %3d: omit: %d\n", i, f.omit));
    for (int k = 0; k < f.nLvars && k < MS_PARTS; ++k) p_debug_single(f.Lvars[k], k);
}

void term_rows(const ms_term *t, int show, int64_t *total)
{
    if (!t || !t->rec) return;
    switch (t->type) {
    case MS_TT_simple: ms_size_report_row("sterm", t->rec, show, 0, total); break;
    case MS_TT_error: ms_size_report_row("eterm", t->rec, show, 0, total); break;
    case MS_TT_factor: {
        const ms_fterm *f = static_cast<const ms_fterm *>(t->rec);
        ms_size_report_row("fterm", t->rec, show, 0, total);
        ms_size_report_row("fterm.level", f->level, show, 0, total);
        break;
    }
    case MS_TT_latent: ms_size_report_row("Lterm", t->rec, show, 0, total); break;
    case MS_TT_function: ms_size_report_row("fnterm", t->rec, show, 0, total); break;
    default: {
        const ms_iterm *it = static_cast<const ms_iterm *>(t->rec);
        ms_size_report_row("iterm", t->rec, show, 0, total);
        ms_size_report_row("iterm.factor", it->factor, show, 0, total);
        ms_size_report_row("iterm.var", it->var, show, 0, total);
        ms_size_report_row("iterm.fnterm", it->fnterm, show, 0, total);
        ms_size_report_row("iterm.atbar", it->atbar, show, 0, total);
        ms_size_report_row("iterm.levels", it->levels, show, 0, total);
        break;
    }
    }
}

}  // namespace

void ms_size_report_row(const char *label, const void *obj, int show, int header, int64_t *total)
{
    if (show && header) {
        disp_kmcl_at(1, kmcl_escape(fmt("%-12s %4s %14s %4s %5s %6s     %-s\n", "msname", "#", "addr", "type", "user",
                                        "len", "name")) +
                            "{hline}\n");
        report_row_number = 0;
    } else if (obj) {
        ++report_row_number;
    }
    if (show) disp_kmcl_at(1, kmcl_escape(fmt("%-12s ", label)));
    if (!obj) {
        if (show) disp_kmcl_at(1, "\n");
        return;
    }
    nobj_rec *r = nobj_record(const_cast<void *>(obj));
    *total += static_cast<int64_t>(r->length);
    if (show)
        disp_kmcl_at(1, "{txt}" +
                            kmcl_escape(fmt("%4d %#14llx %4d %5d %6lld     ", report_row_number,
                                            static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(obj)),
                                            r->kind, r->attribute, static_cast<long long>(r->length))) +
                            kmcl_escape(r->name) + "{reset}\n");
}

int ms_size_report(ms_stripe *ms)
{
    int64_t total = 0;
    ms_size_report_row("loc", ms, 1, 1, &total);
    ms_size_report_row("heap", ms->heap, 1, 0, &total);
    for (int j = 0; j < ms->nslots; ++j) {
        const ms_slot &s = ms->heap[j];
        ms_size_report_row("h_eq", s.h_eq, 1, 0, &total);
        ms_size_report_row("h_op", s.h_op, 1, 0, &total);
        ms_size_report_row("h_name", s.h_name, 1, 0, &total);
        ms_size_report_row("h_term", s.h_term, 1, 0, &total);
        term_rows(s.h_term, 1, &total);
        ms_size_report_row("h_el", s.h_el, 1, 0, &total);
    }
    disp_kmcl_at(1, kmcl_escape(fmt("\nTotal size:      %6lld bytes\n", static_cast<long long>(total))));
    disp_kmcl_at(1, kmcl_escape(fmt("Old total size:  %6lld bytes\n", static_cast<long long>(ms->nel) * 275)));
    return 0;
}

int ms_size_report_named(const char *name, int kind)
{
    ms_stripe *ms = ms_find_stripe(name, kind);
    if (!ms) {
        err_print(std::string(name) + " - matrix stripe not found\n");
        return 111;
    }
    return ms_size_report(ms);
}

int ms_debug(ms_stripe *ms, int count)
{
    out("\n");
    if (!ms) {
        out("ms_debug(): loc == NULL\n");
        return 0;
    }
    const uint64_t size = mac_capacity() ? mac_capacity() : 5000 * 129 + 200;
    char *buf = static_cast<char *>(mem_alloc(size));
    if (!buf) {
        out("ms_debug(): could not malloc buffer\n");
        return 0;
    }
    out(fmt("ms_debug(): loc  = %p\n", static_cast<void *>(ms)));
    out(fmt("ms_debug(): name = %s\n", ms_name_of(ms)));
    out(fmt("ms_debug(): nobs = %" PRIu64 "\n", ms->nobs));
    out(fmt("ms_debug(): sumw = %lf\n", ms->sumw));
    out(fmt("ms_debug(): nfreeparms = %d\n", static_cast<int>(ms->nfreeparms)));
    const int n = count < 0 || count > ms->nel ? ms->nel : count;
    for (int i = 0; i < n; ++i) {
        const ms_element *el = ms->heap[i].h_el;
        const int type = el->term ? el->term->type : -1;
        out(fmt("ms_debug(): %4d: type: %d - %s\n", i, type, term_type_name(type)));
        if (type == MS_TT_function) {
            const ms_fnterm *f = static_cast<const ms_fnterm *>(el->term->rec);
            out(fmt("ms_debug(): %4d: fntype: %d - %s\n", i, f->type, func_type_name(f->type)));
        }
        if (ms_element_text(ms, i, 3, 0, 1, 1, buf, static_cast<int64_t>(size))) break;
        out(fmt("ms_debug(): %4d: stripe: '", i) + buf + "'\n");
        const double mean = ms_fvinfo_get1(ms, i), sumw = ms_fvinfo_get2(ms, i);
        out(mean < MISSING ? fmt("ms_debug(): %4d: mean: %lf\n", i, mean) : fmt("ms_debug(): %4d: mean: .\n", i));
        out(sumw < MISSING ? fmt("ms_debug(): %4d: sumw: %lf\n", i, sumw) : fmt("ms_debug(): %4d: sumw: .\n", i));
        out(fmt("ms_debug(): %4d: freeparm: %d\n", i, el->freeparm));
    }
    mem_free(buf);
    return 0;
}

int ms_debug_mat(const char *name, int kind)
{
    out(fmt("ms_debug_mat(): name: %s\n", name));
    out(fmt("ms_debug_mat(): type: %d\n", kind));
    ms_stripe *ms = ms_find_stripe(name, kind);
    return ms_debug(ms, ms ? ms->nel : 0);
}

void ms_p_debug(const ms_eldesc *s)
{
    out("\n");
    if (!s) {
        out("ms_p_debug(): loc == NULL\n");
        return;
    }
    out(fmt("ms_p_debug(): loc  = %#llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(s))));
    out(std::string("ms_p_debug(): eq: '") + s->eq + "'\n");
    out(std::string("ms_p_debug(): eqprefix: '") + s->eqprefix + "'\n");
    out(s->eqvalue < MISSING ? fmt("ms_p_debug(): eqvalue: %g\n", s->eqvalue) : std::string("ms_p_debug(): eqvalue: .\n"));
    out(fmt("ms_p_debug(): type: %d - %s\n", s->type, term_type_name(s->type)));
    out(fmt("ms_p_debug(): nfacs: %d\n", s->nfacs));
    for (int i = 0; i < s->nfacs && i < MS_PARTS; ++i) p_debug_single(s->facs[i], i);
    for (int i = 0; i < s->nfacs && i < MS_PARTS; ++i) {
        if (s->atbar[i]) out(fmt("ms_p_debug(): atbar: %d: %d (%c)\n", i, s->atbar[i], s->atbar[i]));
        else out(fmt("ms_p_debug(): atbar: %d: %d\n", i, s->atbar[i]));
    }
    out(fmt("ms_p_debug(): nvars: %d\n", s->nvars));
    for (int i = 0; i < s->nvars && i < MS_PARTS; ++i) p_debug_single(s->vars[i], i);
    out(fmt("ms_p_debug(): nLvars: %d\n", s->nLvars));
    for (int i = 0; i < s->nLvars && i < MS_PARTS; ++i) p_debug_single(s->Lvars[i], i);
    out(fmt("ms_p_debug(): nfuncs: %d\n", s->nfuncs));
    for (int i = 0; i < s->nfuncs && i < MS_PARTS; ++i) p_debug_func(s->funcs[i], i);
    out(fmt("ms_p_debug(): has_atbar: %d\n", s->has_atbar));
    out(fmt("ms_p_debug(): varfirst: %d\n", s->varfirst));
    out(fmt("ms_p_debug(): omit: %d\n", s->omit));
    out(fmt("ms_p_debug(): freeparm: %d\n", s->freeparm));
    std::vector<char> text(PARSE_TOKEN_SIZE);
    if (ms_desc_format(s, 3, 0, text.data(), static_cast<int64_t>(text.size())) == 0)
        out(std::string("ms_p_debug(): stripe: '") + text.data() + "'\n");
    else
        out("ms_p_debug(): could not malloc buffer\n");
}
