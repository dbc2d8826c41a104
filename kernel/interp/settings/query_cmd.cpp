// query: the settings panels and the small hidden queries.
#include "kernel/interp/settings/query_cmd.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_mt64.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/expr/rng/rng_sort.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/settings_library.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/set_cmd_proxypw.h"
#include "kernel/interp/settings/settings_interface.h"
#include "kernel/interp/settings/startup_memory.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/interp/settings/proxy_prefs.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0;
constexpr uint8_t LEVEL_TEXT = 1;
constexpr int32_t RESULT_HISTORICAL_12 = 1200;

void text_kmcl(const char *s)
{
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    disp_kmcl(s);
}

void result_kmcl(const char *s)
{
    interp.output_level = LEVEL_RESULT;
    disp_set_style();
    disp_kmcl(s);
}

const char *onoff(int on) { return on ? "on" : "off"; }

std::string num(int64_t v) { return std::to_string(v); }

void panel_head(const char *title)
{
    std::string s = "{hline}\n    ";
    s += title;
    s += "\n";
    text_kmcl(s.c_str());
}

void rule() { text_kmcl("{col 7}{hline}\n"); }

// The line of a setting linked to its own name.
void own(const char *name, const std::string &value, const char *note = nullptr)
{
    query_line(1, name, name, value.c_str(), note);
}

uint64_t segment_size() { return dsa_sys.cur ? dsa_sys.cur->segment_size : 0; }
uint64_t min_memory() { return dsa_sys.cur ? dsa_sys.cur->memory_min : 0; }
uint64_t allocated_bytes()
{
    dsa_store *s = dsa_sys.cur;
    return s ? static_cast<uint64_t>(s->S) * s->segment_size : 0;
}

int rng_code() { return ksettings.rng_kind == 0 ? 1 : ksettings.rng_kind; }

// The state shown on the rngstate line: long states are cut to 41
// characters and "...".
std::string rngstate_shown()
{
    const int code = rng_current();
    const char *name = code == 1 ? "rngstate_kiss32" : code == 2 ? "rngstate_mt64" : "rngstate_mt64s";
    const char *t = nullptr;
    double x = 0;
    if (creturn_value(name, &t, &x) != CRETURN_TEXT) return "";
    std::string s = t;
    if (code != 1 && s.size() > 41) s = s.substr(0, 41) + "...";
    return s;
}

std::string cvalue(const char *name)
{
    char buf[CRETURN_PATH_MAX + 64];
    const char *t = nullptr;
    double x = 0;
    int kind = creturn_value(name, &t, &x);
    if (kind == CRETURN_TEXT) return t;
    if (kind == CRETURN_NUMBER) return creturn_value_text(name, buf, sizeof buf);
    return "";
}

bool abbrev(const char *w, const char *word, size_t least)
{
    size_t n = std::strlen(w);
    return n >= least && n <= std::strlen(word) && std::strncmp(w, word, n) == 0;
}

}  // namespace

std::string query_bytes_text(uint64_t bytes)
{
    char buf[32];
    if (bytes == 0 || bytes % 1024 != 0) {
        std::snprintf(buf, sizeof buf, "%" PRIu64, bytes);
        return buf;
    }
    static const char units[3] = {'k', 'm', 'g'};
    uint64_t v = bytes / 1024;
    int u = 0;
    while (u < 2 && v % 1024 == 0) {
        v /= 1024;
        ++u;
    }
    std::snprintf(buf, sizeof buf, "%" PRIu64 "%c", v, units[u]);
    return buf;
}

int (*query_panels[QUERY_SLOT_COUNT])();

void query_panel_head(const char *title) { panel_head(title); }
void query_text(const char *kmcl) { text_kmcl(kmcl); }
void query_result(const char *kmcl) { result_kmcl(kmcl); }

void query_line(int flag, const char *help, const char *name, const char *value, const char *note)
{
    std::string s = "{col 7}";
    if (help) {
        s += "{help ";
        s += help;
        s += ":";
    }
    s += "set ";
    s += name;
    if (help) s += "}";
    s += "{col 28}";
    text_kmcl(s.c_str());
    if (flag) result_kmcl(value ? value : "");
    else text_kmcl(value ? value : "");
    if (note) {
        std::string n = note[0] == '_' ? std::string(" ") + (note + 1) : std::string("{col 39}") + note;
        text_kmcl(n.c_str());
    }
    text_kmcl("\n");
}

int query_memory_panel()
{
    panel_head("Memory settings");
    if (edition::code == 1) {
        query_line(0, "maxvar", "maxvar", num(ksettings.maxvar).c_str(),
                   "(not settable in this version of Korva)");
    } else {
        std::string note = num(edition::maxvar_min) + "-" + num(edition::maxvar_max) + "; max. vars allowed";
        query_line(1, "maxvar", "maxvar", num(ksettings.maxvar).c_str(), note.c_str());
    }
    std::string note = "10-" + num(edition::matsize_max) + "; max. # vars in models";
    query_line(1, "matsize", "matsize", num(ksettings.matsize).c_str(), note.c_str());
    query_line(1, "memory", "niceness", num(dsa_sys.cur ? static_cast<int64_t>(dsa_sys.cur->niceness) : 0).c_str(),
               "0-10");
    uint64_t seg = segment_size();
    uint64_t top = 51200 * seg;
    uint64_t ceiling = dsa_sys.memory_max;
    uint64_t min_top = ceiling && ceiling < top ? ceiling : top;
    note = "0-" + query_bytes_text(min_top);
    query_line(1, "memory", "min_memory", query_bytes_text(min_memory()).c_str(), note.c_str());
    uint64_t low = seg > min_memory() ? seg : min_memory();
    note = query_bytes_text(low) + "-" + query_bytes_text(top) + " or .";
    query_line(1, "memory", "max_memory", ceiling ? query_bytes_text(ceiling).c_str() : ".", note.c_str());
    note = query_bytes_text(1ull << 20) + "-" + query_bytes_text(32ull << 30);
    query_line(1, "memory", "segmentsize", query_bytes_text(seg).c_str(), note.c_str());
    return interp_break_flag();
}

int query_output_panel()
{
    panel_head("Output settings");
    // The pause setting stores off as 1; an old pause value shows as its number.
    int more = settings_iface.more;
    own("more", more == 0 ? "on" : more == 1 ? "off" : num(more));
    own("rmsg", onoff(interp.rmsg));
    own("dp", numfmt.dp_comma ? "comma" : "period", "may be {res:period} or {res:comma}");
    own("linesize", num(interp.linesize), "characters");
    own("pagesize", num(interp.pagesize), "lines");
    rule();
    char lv[LEVEL_TEXT_SIZE];
    own("level", fmt_level_text(lv, perm_settings.cilevel), "percent confidence intervals");
    own("clevel", fmt_level_text(lv, perm_settings.credlevel), "percent credible intervals");
    rule();
    own("showbaselevels", perm_settings.showbaselevels, "may be empty, {res:off}, {res:on}, or {res:all}");
    own("showemptycells", perm_settings.showemptycells, "may be empty, {res:off}, or {res:on}");
    own("showomitted", perm_settings.showomitted, "may be empty, {res:off}, or {res:on}");
    own("fvlabel", onoff(perm_settings.fvlabel));
    own("fvwrap", num(perm_settings.fvwrap), "");
    own("fvwrapon", perm_settings.fvwrapon ? "width" : "word", "may be {res:word} or {res:width}");
    own("fvtrack", perm_settings.fvtrack && interp.user_version >= 1500 ? "term" : "factor",
        "may be {res:term} or {res:factor}");
    rule();
    own("lstretch", perm_settings.lstretch, "may be empty, {res:off}, or {res:on}");
    rule();
    own("cformat", perm_settings.cformat, "may be empty or a numerical format");
    own("pformat", perm_settings.pformat, "may be empty or a numerical format");
    own("sformat", perm_settings.sformat, "may be empty or a numerical format");
    rule();
    own("coeftabresults", onoff(set_shared.coeftabresults));
    text_kmcl("{txt}{col 7}{hline}\n");
    own("logtype", perm_settings.logtype == 1 ? "text" : "kmcl", "may be {res:kmcl} or {res:text}");
    return interp_break_flag();
}

int query_interface_panel()
{
    panel_head("Interface settings");
    own("dockable", onoff(gui_prefs.dockable));
    own("dockingguides", onoff(gui_prefs.dockingguides));
    own("floatwindows", onoff(gui_prefs.floatwindows));
    own("locksplitters", onoff(gui_prefs.locksplitters));
    own("pinnable", onoff(gui_prefs.pinnable));
    own("doublebuffer", onoff(gui_prefs.doublebuffer));
    rule();
    own("linegap", num(set_shared.linegap), "pixels");
    own("scrollbufsize", num(setv.scrollbufsize), "characters");
    own("fastscroll", onoff(perm_settings.fastscroll));
    own("reventries", num(perm_settings.reventries), "lines");
    rule();
    own("maxdb", num(perm_settings.maxdb), "dialog boxes");
    return 0;
}

int query_graphics_panel()
{
    panel_head("Graphics settings");
    query_line(1, "set_graphics", "graphics", onoff(set_shared.graphics), nullptr);
    own("autotabgraphs", onoff(perm_settings.autotabgraphs));
    query_line(1, "set_scheme", "scheme", perm_settings.scheme, nullptr);
    const char *colors = "may be {res:automatic}, {res:asis}, {res:gs1}, {res:gs2}, {res:gs3}";
    query_line(1, "set_printcolor", "printcolor", creturn_color_word(perm_settings.printcolor), colors);
    query_line(1, "set_printcolor", "copycolor", creturn_color_word(perm_settings.copycolor), colors);
    if (interp.version < 800) own("textsize", num(setv.textsize), "percent; graph7 command");
    if (interp.debug) {
        query_line(1, nullptr, "mapsymbols", onoff(interp.mapsymbols), nullptr);
        int r = set_shared.graph_renderer;
        query_line(1, nullptr, "graph_renderer", r == 2 ? "direct2d" : r == 1 ? "gdiplus" : "gdi",
                   "may be {cmd:default}, {cmd:direct2d}, {cmd:gdiplus}, or {cmd:gdi}");
        int e = perm_settings.emftype;
        query_line(1, nullptr, "emftype", e == 0 ? "emf" : e == 1 ? "emfplus" : "dual",
                   "may be {cmd:default}, {cmd:dual}, {cmd:emf}, or {cmd:emfplus}");
    }
    return 0;
}

int query_efficiency_panel()
{
    panel_head("Efficiency settings");
    own("adosize", num(ado.adosize), "kilobytes");
    return 0;
}

int query_network_panel()
{
    panel_head("Network settings");
    own("checksum", onoff(file_layer.checksum));
    own("timeout1", num(perm_settings.timeout1), "seconds");
    own("timeout2", num(perm_settings.timeout2), "seconds");
    rule();
    own("httpproxy", onoff(proxy_prefs.use_proxy));
    own("httpproxyhost", proxy_prefs.host);
    own("httpproxyport", num(proxy_prefs.port));
    rule();
    own("httpproxyauth", onoff(proxy_prefs.use_auth));
    own("httpproxyuser", proxy_prefs.user);
    own("httpproxypw", proxy_pw_mask());
    return interp_break_flag();
}

int query_update_panel()
{
    panel_head("Update settings");
    own("update_query", onoff(perm_settings.update_query));
    own("update_interval", num(perm_settings.update_interval));
    own("update_prompt", onoff(perm_settings.update_prompt));
    return interp_break_flag();
}

int query_trace_panel()
{
    panel_head("Trace (programming debugging) settings");
    query_line(1, "trace", "trace", onoff(interp.trace), nullptr);
    query_line(1, "trace", "tracedepth", cvalue("tracedepth").c_str(), nullptr);
    query_line(1, "trace", "traceexpand", onoff(interp.traceexpand), nullptr);
    query_line(1, "trace", "tracesep", onoff(perm_settings.tracesep), nullptr);
    query_line(1, "trace", "traceindent", onoff(perm_settings.traceindent), nullptr);
    query_line(1, "trace", "tracenumber", onoff(perm_settings.tracenumber), nullptr);
    query_line(1, "tracehilite", "tracehilite", cvalue("tracehilite").c_str(), nullptr);
    return interp_break_flag();
}

int query_kavu_panel()
{
    panel_head("Kavu settings");
    const char *k = "kavu_set";
    query_line(1, k, "kavustrict", onoff(perm_settings.kavustrict), nullptr);
    query_line(1, k, "kavulnum", onoff(set_shared.kavulnum), nullptr);
    query_line(1, k, "kavuoptimize", onoff(set_shared.kavuoptimize), nullptr);
    query_line(1, k, "kavufavor", perm_settings.kavufavor ? "speed" : "space",
               "may be {res:space} or {res:speed}");
    query_line(1, k, "kavucache", num(perm_settings.kavucache).c_str(), "kilobytes");
    if (klib_index_stale) settings_kavu_library_index();
    query_line(1, k, "kavulibs", setv.kavulibs.c_str(), nullptr);
    query_line(1, k, "kavukofirst", onoff(perm_settings.kavukofirst), nullptr);
    return interp_break_flag();
}

int query_unicode_panel()
{
    panel_head("Unicode");
    l10n_language();   // reads the identifier on first use
    query_line(1, "set locale_ui", "locale_ui", l10n.locale_id.c_str(), nullptr);
    query_line(1, "set locale_functions", "locale_functions", function_locale, nullptr);
    return interp_break_flag();
}

int query_other_panel()
{
    panel_head("Other settings");
    query_line(1, "generate", "type", storage_type_name(static_cast<storage_type>(perm_settings.type)),
               "may be {res:float} or {res:double}");
    own("maxiter", num(perm_settings.maxiter), "max iterations for estimation commands");
    int sd = perm_settings.searchdefault;
    own("searchdefault", sd == 1 ? "local" : sd == 2 ? "net" : "all",
        "may be {res:local}, {res:net}, or {res:all}");
    static const char *const rngs[] = {"", "default", "kiss32", "mt64", "mt64s"};
    int rc = rng_code();
    own("rng", rc >= 1 && rc <= 4 ? rngs[rc] : "", "may be {res:default}, {res:mt64}, {res:mt64s}, or {res:kiss32}");
    own("rngstate", rngstate_shown());
    own("rngstream", num(mt64s_streams.stream), "rng stream number");
    own("varabbrev", onoff(interp.varabbrev));
    own("emptycells", perm_settings.emptycells ? "keep" : "drop", "may be {res:keep} or {res:drop}");
    if (edition::is_vx) {
        std::string note = "1-" + cvalue("processors_max");
        own("processors", num(par_processors()), note.c_str());
    } else {
        query_line(1, "korva/vx", "processors", "1", nullptr);
    }
    int od = perm_settings.odbcdriver;
    query_line(1, "odbc", "odbcdriver", od == 1 ? "ansi" : od == 2 ? "unicode" : "default",
               "may be {res:unicode}, {res:ansi}, or {res:default}");
    query_line(1, "import haver", "haverdir", perm_settings.haverdir, nullptr);
    query_line(1, "import fred", "fredkey", secret_mask(perm_settings.fredkey), nullptr);
    return interp_break_flag();
}

int query_debug_panel()
{
    panel_head("Debug");
    auto line = [](const char *name, const std::string &v, const char *note = nullptr) {
        query_line(1, nullptr, name, v.c_str(), note);
    };
    line("debug", onoff(interp.debug));
    line("kavudebug", onoff(set_shared.kavudebug));
    line("guixeqcmd", onoff(setv.guixeqcmd));
    line("di_g", onoff(ksettings.di_g));
    line("loghelp", onoff(setv.loghelp));
    line("update_query", onoff(perm_settings.update_query), "may be {cmd:on} or {cmd:off}");
    line("update_interval", num(perm_settings.update_interval));
    line("update_prompt", onoff(perm_settings.update_prompt), "may be {cmd:on} or {cmd:off}");
    line("charset", setv.charset == 1 ? "latin1" : "mac", "may be {res:latin1} or {res:mac}");
    line("profiling", onoff(setv.profiling));
    line("netdebug", onoff(interp.netdebug));
    line("xptheme", onoff(setv.xptheme));
    line("pollrate", num(winpoll.pollrate[0]));
    line("polltime", num(static_cast<int64_t>(winpoll.polltime)));
    line("getsockopt", onoff(setv.getsockopt));
    line("cmdtitle", "on");
    line("unlinktimeout", num(file_layer.unlinktimeout));
    line("postunlinktimeout", num(file_layer.postunlinktimeout));
    query_line(0, nullptr, "helpcolor", "", "(not relevant)");
    line("curscm", setv.curscm, "");
    query_line(0, nullptr, "tracecode", onoff(setv.tracecode), nullptr);
    query_line(0, nullptr, "tracetime", onoff(setv.tracetime), nullptr);
    rule();
    auto tol = [](double v) {
        char b[40];
        std::snprintf(b, sizeof b, "%12.5e", v);
        const char *p = b;
        while (*p == ' ') ++p;
        return std::string(p);
    };
    line("tol 0", tol(setv.tol_0));
    line("tol 1", tol(setv.tol_1));
    line("tol 2", tol(setv.tol_2));
    line("tol r", num(setv.tol_r));
    rule();
    if (edition::is_vx) {
        static const char *const order[] = {
            "MIN_ANOHYPO", "MIN_ANOTAB", "MIN_ANOVA", "MIN_BRAW_OBS", "MIN_BRAW_VAR", "MIN_BRAW_FVAR",
            "MIN_BY", "MIN_CLOGIT", "MIN_COMPMEAS", "MIN_COUNT", "MIN_REPLACE", "MIN_GEN",
            "MIN_GLLAMM", "MIN_KDE", "MIN_KMEANS", "MIN_LINK", "MIN_LOWESS", "MIN_MANOEXTRABLD",
            "MIN_MANOHYPO", "MIN_MANOVA", "MIN_MARK", "MIN_CROSS_CUT", "MIN_CROSS", "MIN_COL",
            "MIN_DCROSS", "MIN_DCOL", "MIN_OPMULT", "MIN_BIMPROBIT", "MIN_MATRIN2", "MIN_MATSCORE",
            "MIN_ML", "MIN_MLGRP", "MIN_MLOGIT", "MIN_ORDPL", "MIN_PREDICT", "MIN_PROBIT",
            "MIN_QUANT1b", "MIN_RECIPE", "MIN_REG2", "MIN_REG2IV", "MIN_SETFA", "MIN_SORT",
            "MIN_SORT_HIGHTHREADS", "MIN_KRASSERT", "MIN_SUMM", "MIN_TOBIT", "MIN_UMATMULT",
            "MIN_XTADAP", "MIN_XTML", "MIN_SVY", "MIN_OPT_NEGATE", "MIN_MOPT", "MIN_KAVUOP", "MIN_GSEM"};
        for (const char *n : order) {
            std::string s = std::string("{col 7}set ") + n + "{col 38}";
            text_kmcl(s.c_str());
            result_kmcl(cvalue(n).c_str());
            text_kmcl("\n");
        }
    }
    return 0;
}

void query_memory_results()
{
    ret_clear();
    uint64_t alloc = allocated_bytes();
    ret_set_scalar("maxvar", ksettings.maxvar, RESULT_VISIBLE);
    ret_set_scalar("memory", static_cast<double>(alloc / 1024), RESULT_HISTORICAL_12);
    ret_set_scalar("matsize", ksettings.matsize, RESULT_VISIBLE);
    ret_set_scalar("m_memory", static_cast<double>(alloc), RESULT_HISTORICAL_12);
    ret_set_scalar("m_maxvar", static_cast<double>(membuf_track.total_fixed), RESULT_HISTORICAL_12);
    ret_set_scalar("m_matsize", static_cast<double>(membuf_track.matsize_bytes), RESULT_HISTORICAL_12);
    ret_set_scalar("niceness", dsa_sys.cur ? static_cast<double>(dsa_sys.cur->niceness) : 0.0, RESULT_VISIBLE);
    ret_set_scalar("min_memory", static_cast<double>(min_memory()), RESULT_VISIBLE);
    ret_set_scalar("max_memory", dsa_sys.memory_max ? static_cast<double>(dsa_sys.memory_max) : missing_double(0),
                   RESULT_VISIBLE);
    ret_set_scalar("segmentsize", static_cast<double>(segment_size()), RESULT_VISIBLE);
}

int query_all()
{
    text_kmcl("\n");
    int (*const panels[])() = {query_memory_panel,  query_output_panel,  query_interface_panel,
                               query_graphics_panel, query_efficiency_panel, query_network_panel,
                               query_update_panel,  query_trace_panel,   query_kavu_panel,
                               query_unicode_panel, query_other_panel};
    for (auto p : panels)
        if (int rc = p()) return rc;
    if (interp.debug)
        if (int rc = query_debug_panel()) return rc;
    text_kmcl("{hline}\n");
    return interp_break_flag();
}

int cmd_query(int)
{
    std::string word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (word.size() > 128) return err_report(198);
    if (!word.empty() && *tok_next(&interp.parse, TOK_SEP_COMMAND) != '\0') return err_report(198);
    uint8_t saved = interp.output_level;
    int rc = 0;
    const char *w = word.c_str();
    if (word.empty()) {
        rc = query_all();
    } else if (word == "born") {
        // The build date as a daily date number.
        char b[32] = ".";
        double day = date_parse_mask("03 Feb 2020", "dmy", missing_double(0));
        if (day > -2147483648.0 && day < 2147483647.0)
            std::snprintf(b, sizeof b, "%d", static_cast<int>(day));
        rc = mac_store("S_1", b);
        if (rc == 0) text_kmcl("03 Feb 2020\n");
    } else if (word == "compilenumber") {
        text_kmcl("Compile number 643\n");
    } else if (abbrev(w, "efficiency", 3)) {
        rc = query_efficiency_panel();
    } else if (abbrev(w, "interface", 5)) {
        rc = query_interface_panel();
    } else if (abbrev(w, "graphics", 5)) {
        result_clear_all();
        query_graphics_panel();
        legacy_result_set(1, set_shared.graphics ? 1 : 0);
        rc = 0;
    } else if (word == "kavu") {
        rc = query_kavu_panel();
    } else if (abbrev(w, "memory", 3)) {
        query_memory_results();
        rc = query_memory_panel();
    } else if (abbrev(w, "network", 3)) {
        rc = query_network_panel();
    } else if (abbrev(w, "update", 2)) {
        rc = query_update_panel();
    } else if (abbrev(w, "other", 3)) {
        rc = query_other_panel();
    } else if (abbrev(w, "output", 3)) {
        rc = query_output_panel();
    } else if (word == "pagesize") {
        result_clear_all();
        legacy_result_set(1, interp.pagesize);
    } else if (word == "sortseed") {
        ret_clear();
        char *state = sortrng_state_string();
        if (!state) {
            rc = err_report(909);
        } else {
            ret_set_macro("sortseed", state, RESULT_VISIBLE);
            std::free(state);
        }
    } else if (word == "trace") {
        rc = query_trace_panel();
    } else if (word == "java" && query_panels[QUERY_JAVA]) {
        rc = query_panels[QUERY_JAVA]();
    } else if (word == "unicode") {
        rc = query_unicode_panel();
    } else if (word == "debug" && interp.debug) {
        rc = query_debug_panel();
    } else {
        rc = err_report(198);
    }
    interp.output_level = saved;
    return rc;
}
