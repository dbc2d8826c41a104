// c() values. Every name is an entry of one table, sorted once and searched
// by exact comparison; each entry reads its value from the owner's storage
// at the moment of the request, or builds it in the result buffer.
#include "kernel/interp/settings/creturn.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_mt64.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/expr/rng/rng_sort.h"
#include "kernel/expr/dates/date_names.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/num_limits.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/data/store/varname.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/interp/settings/proxy_prefs.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/clock.h"
#include "platform/paths.h"

// Storage for the settings that no other module owns. The table entries below only read it, each
// time a value is asked for, so a changed setting shows at the next request without any step to
// refresh it.
setting_values setv;
// Static storage starts zeroed, so every slot is null until an area registers its routine.
// put_piece relies on that null to report the value as undefined.
creturn_piece creturn_pieces[CRETURN_SLOT_COUNT];

namespace {

// The result buffer (large enough for a generator state or a path), the
// path copy and the user name.
struct creturn_buffers {
    // The 64 bytes beyond the path limit leave room for the terminator and for calls that pass a
    // slightly larger size, such as c(hostname), which passes CRETURN_PATH_MAX + 1. An entry that
    // builds text here must stay within 5287 + 64 = 5351 bytes, terminator included.
    char result[CRETURN_PATH_MAX + 64];
    char path[CRETURN_PATH_MAX];
    char user[1024];
};
// One instance serves all requests, so a later request overwrites text built by an earlier one.
// Code that needs two values at once has to copy the first before asking for the second.
creturn_buffers crb;

using cr_fn = int (*)(const char **t, double *x);

// One c() name and the routine that answers it. The routine stores its value through whichever
// pointer fits, leaves the other alone and returns the result kind; creturn_value has already
// given both outputs their empty values before the call.
struct cr_entry {
    const char *name;
    cr_fn fn;
};

// The system missing value, used where a number has no meaning in the present state, for example
// c(max_memory) when no limit is set. The request still counts as a number, so it prints as a
// period and is not treated as undefined.
double missing() { return missing_double(0); }

// Stores the number and hands back its kind, so that a table entry can do both in a single return
// statement. Integers and flags widen to double on the way in.
int put_num(double *x, double v)
{
    *x = v;
    return CRETURN_NUMBER;
}

// A null pointer is answered with the result buffer, which creturn_value emptied before the entry
// ran, so a null setting reads as an empty text. An entry that has already written to that buffer
// must therefore pass it explicitly, as state_text does.
int put_text(const char **t, const char *v)
{
    *t = v ? v : crb.result;
    return CRETURN_TEXT;
}

// Any nonzero flag counts as on, so a setting held as a count or a code can be passed without
// first being reduced to 0 or 1.
int put_onoff(const char **t, int on) { return put_text(t, on ? "on" : "off"); }

// Copies a temporary string into the shared buffer, since a pointer into the string itself would
// dangle once the entry returns. Text longer than 5350 bytes is cut there to leave room for the
// terminator.
int put_built(const char **t, const std::string &s)
{
    size_t n = std::min(s.size(), sizeof crb.result - 1);
    std::memcpy(crb.result, s.data(), n);
    crb.result[n] = '\0';
    *t = crb.result;
    return CRETURN_TEXT;
}

// Answers from a global macro. An unset macro gives an empty text of kind CRETURN_TEXT, not
// CRETURN_NONE, so c(filename) stays defined when S_FN has no value.
int put_global(const char **t, const char *name) { return creturn_global_text(t, name); }

// A value an area above registered: none while its slot is empty.
int put_piece(int slot, const char **t, double *x)
{
    return creturn_pieces[slot] ? creturn_pieces[slot](t, x) : CRETURN_NONE;
}

// The names separated by blanks ("Jan Feb ... Dec").
std::string joined_names(const char *const *names, int n)
{
    std::string s;
    // The blank goes in front of every name but the first, so the result has no blank at either
    // end: three names a, b and c give "a b c". The table keeps each joined list in a
    // function-level static, so it is built once and its pointer stays valid.
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::string(names[i]);
    return s;
}

// The generator setting: 1 default, 2 kiss32, 3 mt64, 4 mt64s. Start-up
// leaves 0 when no switch chose one, which is the default generator.
int rng_code() { return ksettings.rng_kind == 0 ? 1 : ksettings.rng_kind; }

// The words match the codes of rng_code. The entry for c(rng_current) adds 1 to what rng_current()
// returns before calling this, because that numbering has kiss32 at 1 where this one has it at 2.
const char *rng_word(int code)
{
    switch (code) {
    case 1: return "default";
    case 2: return "kiss32";
    case 3: return "mt64";
    case 4: return "mt64s";
    default: return "unknown";
    }
}

// Turns the level held in the kiss32 state into a version number; any level outside 1 to 4 counts
// as 14.0. The entry for c(version_rng) uses it when kiss32 is chosen, or when the default
// generator is chosen and the user version is below 1400. With the default generator and a user
// version of 1400 or more, that entry answers 14 without looking at the level.
double kiss32_version()
{
    switch (kiss32_state.level) {
    case 1: return 11.1;
    case 2: return 11.2;
    case 3: return 12.0;
    case 4: return 12.1;
    default: return 14.0;
    }
}

// The state text of a generator: 1 kiss32, 2 mt64, 3 mt64s, 0 the one in
// force.
int state_text(const char **t, int generator)
{
    // Resolving first replaces 0 by the generator in force, so the branches below only need to
    // tell 1 and 2 from the rest. The numbers here are one lower than those of rng_code: 1 means
    // kiss32, not the default generator.
    generator = rng_resolve(generator);
    if (generator == 1) kiss32_state_string(crb.result);
    else if (generator == 2) mt64_state_string(crb.result);
    else mt64s_state_string(crb.result);
    // The state was written straight into the shared buffer, so the text lasts only until the next
    // request. A caller that wants to restore the generator later has to copy it first.
    return put_text(t, crb.result);
}

// Number of segments times segment size, in bytes, or 0 while no store is current. The cast comes
// before the multiplication so that the product is formed in 64 bits; 3 segments of 32 MB, for
// example, give 100663296.
uint64_t memory_allocated()
{
    dsa_store *s = dsa_sys.cur;
    return s ? static_cast<uint64_t>(s->S) * s->segment_size : 0;
}

// The count comes from the mirror kept beside the store, so it can be read without a null check on
// the current store. It is converted to double, which holds every whole number exactly up to 2 to
// the power 53.
double obs_count() { return static_cast<double>(dsa_sys.mirror.N); }

// Gives the smallest storage type that can hold an observation number for the present dataset. The
// bounds are the largest values of each type, the same as c(maxbyte), c(maxint) and c(maxlong),
// and they are inclusive: 100 observations give byte, 101 give int, 32740 still int and 32741
// long.
const char *obs_type()
{
    double n = obs_count();
    // Under an interpreter version below 320 the choice is only between long and double, so even a
    // dataset of 5 observations answers long.
    if (interp.version < 320) return n <= 2147483620.0 ? "long" : "double";
    if (n <= 100) return "byte";
    if (n <= 32740) return "int";
    if (n <= 2147483620.0) return "long";
    return "double";
}

// The depth is stored as an absolute level together with a base, and the difference is what the
// user sees. The result is held between 1 and 32000: a stored 32005 with base 2 gives 32003, which
// is reported as 32000, while a depth equal to its base is reported as 1.
int tracedepth_value()
{
    // The subtraction is done in 64 bits, so a large stored depth with a negative base cannot
    // overflow. The limits below then bring the result into int range before the final cast.
    int64_t d = static_cast<int64_t>(setv.tracedepth) - setv.tracedepth_base;
    if (d < 1) d = 1;
    if (d > 32000) d = 32000;
    return static_cast<int>(d);
}

// Each macro turns one line of the table into a name and a lambda. The lambda captures nothing, so
// it converts to the plain function pointer that cr_entry holds, and the expression inside runs at
// every request, not when the table is set up. The name is only turned into a string, which is why
// a keyword such as virtual can serve as one.
#define CR_NUM(nm, expr) {#nm, [](const char **, double *x) -> int { return put_num(x, (expr)); }}
// The expression must give a pointer that outlives the call, such as a literal, a field of a
// global or the shared buffer. A c_str() of a temporary string would be gone before the caller
// reads it; such text goes through put_built instead.
#define CR_TXT(nm, expr) {#nm, [](const char **t, double *) -> int { return put_text(t, (expr)); }}
#define CR_ONOFF(nm, expr) {#nm, [](const char **t, double *) -> int { return put_onoff(t, (expr)); }}
// For entries that need statements or that may answer CRETURN_NONE. The body is variadic because
// the preprocessor would otherwise split it at commas inside braces, as in the word arrays of
// c(emftype). The casts to void quiet warnings in bodies that use only one of the two outputs.
#define CR_FN(nm, ...) {#nm, [](const char **t, double *x) -> int { (void)t; (void)x; __VA_ARGS__ }}
// The same token serves as the c() name and as the field of par_thresholds, so the two must be
// spelled alike. Outside the VX edition the entry answers CRETURN_NONE, as if the name did not
// exist.
#define CR_VX(nm) {#nm, [](const char **, double *x) -> int {                         \
    if (!edition::is_vx) return CRETURN_NONE;                                        \
    return put_num(x, static_cast<double>(par_thresholds.nm)); }}

// Not const, because find_entry sorts it in place; the order written here is only for readers. A
// new name must be unique and must start with a character between A and x, or creturn_value turns
// it away before the search. Entries are free to adjust what the owner stores: c(k) leaves out the
// variable named (e), so 13 stored variables including it are reported as 12, and c(max_N_current)
// is one less than the value of dsa_max_n1, or 0 when that is 0.
cr_entry table[] = {
    // settings shown as on or off
    CR_ONOFF(UseConsoleFontLength, interp.use_console_font_length),
    CR_ONOFF(adobe_close, perm_settings.adobe_close),
    CR_ONOFF(adobe_newwin, perm_settings.adobe_newwin),
    CR_ONOFF(announcements, perm_settings.announcements),
    CR_ONOFF(autotabgraphs, perm_settings.autotabgraphs),
    CR_ONOFF(blockshell, ksettings.blockshell),
    CR_ONOFF(buildfvinfo, set_shared.buildfvinfo),
    CR_ONOFF(checksum, file_layer.checksum),
    CR_ONOFF(coeftabresults, set_shared.coeftabresults),
    CR_ONOFF(compactvarlist, set_shared.compactvarlist),
    CR_ONOFF(copyresultsasemf, gui_prefs.copyresultsasemf),
    CR_ONOFF(debug, interp.debug),
    CR_ONOFF(di_g, ksettings.di_g),
    CR_ONOFF(dockable, gui_prefs.dockable),
    CR_ONOFF(dockingguides, gui_prefs.dockingguides),
    CR_ONOFF(doublebuffer, gui_prefs.doublebuffer),
    CR_ONOFF(expr_revar, set_shared.expr_revar),
    CR_ONOFF(fastscroll, perm_settings.fastscroll),
    CR_ONOFF(fvlabel, perm_settings.fvlabel),
    CR_ONOFF(getsockopt, setv.getsockopt),
    CR_ONOFF(graphexttext, interp.graphexttext),
    CR_ONOFF(graphics, set_shared.graphics),
    CR_ONOFF(guixeqcmd, setv.guixeqcmd),
    CR_ONOFF(httpproxy, proxy_prefs.use_proxy),
    CR_ONOFF(httpproxyauth, proxy_prefs.use_auth),
    CR_ONOFF(httpsendport, proxy_prefs.send_port),
    CR_ONOFF(irngalways64, set_shared.irngalways64),
    CR_ONOFF(java_debugger, setv.java_debugger),
    CR_ONOFF(java_http, setv.java_http),
    CR_ONOFF(java_jconsole, setv.java_jconsole),
    CR_ONOFF(kavudebug, set_shared.kavudebug),
    CR_ONOFF(kavukofirst, perm_settings.kavukofirst),
    CR_ONOFF(kavulnum, set_shared.kavulnum),
    CR_ONOFF(kavuoptimize, set_shared.kavuoptimize),
    CR_ONOFF(kavustrict, perm_settings.kavustrict),
    CR_ONOFF(locksplitters, gui_prefs.locksplitters),
    CR_ONOFF(loghelp, setv.loghelp),
    CR_ONOFF(mapsymbols, interp.mapsymbols),
    CR_ONOFF(marginscmd, set_shared.marginscmd),
    CR_ONOFF(more, interp.more),
    CR_ONOFF(moveunlink, file_layer.moveunlink),
    CR_ONOFF(netdebug, interp.netdebug),
    CR_ONOFF(pinnable, gui_prefs.pinnable),
    CR_ONOFF(profiling, setv.profiling),
    CR_ONOFF(rmsg, interp.rmsg),
    // Only on the platform family that has the small dialogs.
    CR_FN(smalldlg, return CRETURN_NONE;),
    CR_ONOFF(trace, interp.trace),
    CR_ONOFF(tracecode, setv.tracecode),
    CR_ONOFF(traceexpand, interp.traceexpand),
    CR_ONOFF(tracenumber, perm_settings.tracenumber),
    CR_ONOFF(tracesep, perm_settings.tracesep),
    CR_ONOFF(traceindent, perm_settings.traceindent),
    CR_ONOFF(tracetime, setv.tracetime),
    CR_ONOFF(update_oride, ksettings.update_oride),
    CR_ONOFF(update_prompt, perm_settings.update_prompt),
    CR_ONOFF(update_query, perm_settings.update_query),
    CR_ONOFF(varabbrev, interp.varabbrev),
    CR_ONOFF(xptheme, setv.xptheme),

    // numeric settings
    CR_NUM(adosize, ado.adosize),
    CR_NUM(clevel, perm_settings.credlevel),
    CR_NUM(fvwrap, perm_settings.fvwrap),
    CR_NUM(httpproxyport, proxy_prefs.port),
    CR_NUM(kavucache, perm_settings.kavucache),
    CR_NUM(level, perm_settings.cilevel),
    CR_NUM(linegap, set_shared.linegap),
    CR_NUM(linesize, interp.linesize),
    CR_NUM(matsize, ksettings.matsize),
    CR_NUM(maxdb, perm_settings.maxdb),
    CR_NUM(maxiter, perm_settings.maxiter),
    CR_NUM(maxvar, ksettings.maxvar),
    CR_FN(vxvarpar, if (!edition::is_vx) return CRETURN_NONE; return put_num(x, setv.vxvarpar);),
    CR_NUM(pagesize, interp.pagesize),
    CR_NUM(pollrate, winpoll.pollrate[0]),
    CR_NUM(polltime, static_cast<int64_t>(winpoll.polltime)),
    CR_NUM(postunlinktimeout, file_layer.postunlinktimeout),
    CR_NUM(processors, edition::is_vx ? par_processors() : 1),
    CR_NUM(procs_use, edition::is_vx ? par_processors() : 1),
    CR_NUM(result_refresh_rate, perm_settings.result_refresh_rate),
    CR_NUM(reventries, perm_settings.reventries),
    CR_NUM(rngseed_mt64s, mt64s_streams.seed),
    CR_NUM(rngstream, mt64s_streams.stream),
    CR_NUM(scrollbufsize, setv.scrollbufsize),
    CR_NUM(slowrun, setv.slowrun),
    CR_NUM(textsize, setv.textsize),
    CR_NUM(timeout1, perm_settings.timeout1),
    CR_NUM(timeout2, perm_settings.timeout2),
    CR_NUM(tracedepth, tracedepth_value()),
    CR_NUM(unlinktimeout, file_layer.unlinktimeout),
    CR_NUM(update_interval, perm_settings.update_interval),
    CR_VX(MIN_ANOHYPO), CR_VX(MIN_ANOTAB), CR_VX(MIN_ANOVA), CR_VX(MIN_BIMPROBIT),
    CR_VX(MIN_BRAW_FVAR), CR_VX(MIN_BRAW_OBS), CR_VX(MIN_BRAW_VAR), CR_VX(MIN_BY),
    CR_VX(MIN_CLOGIT), CR_VX(MIN_COL), CR_VX(MIN_COMPMEAS), CR_VX(MIN_COUNT), CR_VX(MIN_CROSS),
    CR_VX(MIN_CROSS_CUT), CR_VX(MIN_DCOL), CR_VX(MIN_DCROSS), CR_VX(MIN_GEN), CR_VX(MIN_GLLAMM),
    CR_VX(MIN_GSEM), CR_VX(MIN_KAVUOP), CR_VX(MIN_KDE), CR_VX(MIN_KMEANS), CR_VX(MIN_LINK),
    CR_VX(MIN_LOWESS), CR_VX(MIN_MANOEXTRABLD), CR_VX(MIN_MANOHYPO), CR_VX(MIN_MANOVA),
    CR_VX(MIN_MARK), CR_VX(MIN_MATRIN2), CR_VX(MIN_MATSCORE), CR_VX(MIN_ML), CR_VX(MIN_MLGRP),
    CR_VX(MIN_MLOGIT), CR_VX(MIN_MOPT), CR_VX(MIN_OPMULT), CR_VX(MIN_OPT_NEGATE),
    CR_VX(MIN_ORDPL), CR_VX(MIN_PREDICT), CR_VX(MIN_PROBIT), CR_VX(MIN_QUANT1b),
    CR_VX(MIN_RECIPE), CR_VX(MIN_REG2), CR_VX(MIN_REG2IV), CR_VX(MIN_REPLACE), CR_VX(MIN_SETFA),
    CR_VX(MIN_SORT), CR_VX(MIN_SORT_HIGHTHREADS), CR_VX(MIN_KRASSERT), CR_VX(MIN_SUMM),
    CR_VX(MIN_SVY), CR_VX(MIN_TOBIT), CR_VX(MIN_UMATMULT), CR_VX(MIN_XTADAP), CR_VX(MIN_XTML),

    // text settings
    CR_TXT(cformat, perm_settings.cformat),
    CR_TXT(curscm, setv.curscm.c_str()),
    CR_TXT(fredkey, perm_settings.fredkey),
    CR_TXT(haverdir, perm_settings.haverdir),
    CR_TXT(httpproxyhost, proxy_prefs.host.c_str()),
    CR_TXT(httpproxyuser, proxy_prefs.user.c_str()),
    CR_TXT(kavulibs, setv.kavulibs.c_str()),
    CR_TXT(locale_functions, function_locale),
    CR_TXT(lstretch, perm_settings.lstretch),
    CR_TXT(marginsatvars, setv.marginsatvars.c_str()),
    CR_TXT(marginsdxvars, setv.marginsdxvars.c_str()),
    CR_TXT(marginsmvars, setv.marginsmvars.c_str()),
    CR_TXT(marginsrevars, setv.marginsrevars.c_str()),
    CR_TXT(pformat, perm_settings.pformat),
    CR_TXT(prefix, setv.prefix.c_str()),
    CR_TXT(scheme, perm_settings.scheme),
    CR_TXT(sformat, perm_settings.sformat),
    CR_TXT(showbaselevels, perm_settings.showbaselevels),
    CR_TXT(showemptycells, perm_settings.showemptycells),
    CR_TXT(showomitted, perm_settings.showomitted),

    // settings held as codes
    CR_TXT(copycolor, creturn_color_word(perm_settings.copycolor)),
    CR_TXT(printcolor, creturn_color_word(perm_settings.printcolor)),
    CR_TXT(dp, numfmt.dp_comma ? "comma" : "period"),
    CR_TXT(charset, setv.charset == 1 ? "latin1" : "mac"),
    CR_TXT(emptycells, perm_settings.emptycells ? "keep" : "drop"),
    CR_FN(emftype, {
        static const char *const w[] = {"emf", "emfplus", "dual"};
        if (perm_settings.emftype < 0 || perm_settings.emftype > 2) return CRETURN_NONE;
        return put_text(t, w[perm_settings.emftype]);
    }),
    CR_FN(graph_renderer, {
        static const char *const w[] = {"gdi", "gdiplus", "direct2d"};
        if (set_shared.graph_renderer < 0 || set_shared.graph_renderer > 2) return CRETURN_NONE;
        return put_text(t, w[set_shared.graph_renderer]);
    }),
    CR_FN(importcase, {
        static const char *const w[] = {"preserve", "lower", "upper", "cmddefault"};
        if (perm_settings.importcase < 0 || perm_settings.importcase > 3) return CRETURN_NONE;
        return put_text(t, w[perm_settings.importcase]);
    }),
    CR_TXT(kavufavor, perm_settings.kavufavor ? "speed" : "space"),
    CR_TXT(linestyleend, perm_settings.linestyleend ? "flat" : "round"),
    CR_TXT(logtype, perm_settings.logtype == 1 ? "text" : "kmcl"),
    CR_TXT(odbcdriver, perm_settings.odbcdriver == 1 ? "ansi" : perm_settings.odbcdriver == 2 ? "unicode" : "default"),
    CR_TXT(searchdefault, perm_settings.searchdefault == 1 ? "local" : perm_settings.searchdefault == 2 ? "net" : "all"),
    CR_TXT(fvwrapon, perm_settings.fvwrapon ? "width" : "word"),
    CR_TXT(fvtrack, perm_settings.fvtrack && interp.user_version >= 1500 ? "term" : "factor"),
    CR_TXT(type, storage_type_name(static_cast<storage_type>(perm_settings.type))),
    CR_TXT(rng, rng_word(rng_code())),
    CR_FN(rng_current, return put_text(t, rng_word(rng_current() + 1));),
    CR_FN(tracehilite, {
        if (!setv.tracehilite_word) return put_text(t, setv.tracehilite.c_str());
        return put_built(t, setv.tracehilite + ", word");
    }),
    CR_TXT(httpproxypw, proxy_prefs.password.empty() ? "" : "*"),

    // fixed values
    CR_TXT(ALPHA, "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z"),
    CR_TXT(alpha, "a b c d e f g h i j k l m n o p q r s t u v w x y z"),
    CR_FN(Mons, static const std::string s = joined_names(date_month_abbrevs, 12); return put_text(t, s.c_str());),
    CR_FN(Months, static const std::string s = joined_names(date_month_names, 12); return put_text(t, s.c_str());),
    CR_FN(Wdays, static const std::string s = joined_names(date_day_abbrevs, 7); return put_text(t, s.c_str());),
    CR_FN(Weekdays, static const std::string s = joined_names(date_day_names, 7); return put_text(t, s.c_str());),
    CR_TXT(born_date, "03 Feb 2020"),
    CR_TXT(compile_number, "Compile number 643"),
    CR_NUM(korva_version, 15.1),
    CR_TXT(byteorder, "lohi"),
    // This build runs on Linux: the platform class is the one S_OS names.
    CR_TXT(osclass, "Unix"),
    CR_FN(dirsep, return put_built(t, "/");),
    CR_NUM(bit, 64),
    CR_NUM(pi, 3.141592653589793),
    CR_TXT(cmdtitle, "on"),
    CR_TXT(helpcolor, "off"),
    CR_TXT(virtual, "off"),
    CR_NUM(varlabelpos, missing()),
    CR_NUM(dyndoc_version, 1),
    CR_NUM(excelsupport, 1),
    CR_NUM(hasharu, 1),
    CR_NUM(hasicu, 1),
    CR_NUM(java, 1),
    CR_NUM(unicode, 1),
    CR_NUM(eqlen, 1337),
    CR_NUM(filenamelen, 5287),
    CR_NUM(tokenlen, 5292),
    CR_NUM(maxoptions, 256),
    CR_NUM(namelen, 32),
    CR_NUM(namelenchar, 32),
    CR_NUM(namelenbyte, 128),
    CR_NUM(varlabellen, 80),
    CR_NUM(varlabellenbyte, 320),
    CR_NUM(maxstrvarlen, 2045),
    CR_NUM(maxstrlvarlen, 2000000000),
    CR_NUM(maxvlabellen, 32000),
    CR_NUM(minbyte, -127),
    CR_NUM(maxbyte, 100),
    CR_NUM(minint, -32767),
    CR_NUM(maxint, 32740),
    CR_NUM(minlong, -2147483647.0),
    CR_NUM(maxlong, 2147483620.0),
    CR_NUM(min_matsize, 10),
    CR_NUM(min_k, 2048),
    CR_NUM(max_intpoints, 195),
    CR_NUM(max_rngstreams, 32768),
    CR_NUM(version_rng_mt64, 14),
    CR_NUM(version_rng_mt64s, 15),
    CR_NUM(tol_0, setv.tol_0),
    CR_NUM(tol_1, setv.tol_1),
    CR_NUM(tol_2, setv.tol_2),
    CR_NUM(tol_r, setv.tol_r),
    CR_TXT(flavor, interp.version >= 1000 ? "VZ" : "Zephyral"),

    // edition values
    CR_NUM(VX, edition::is_vx ? 1 : 0),
    CR_NUM(VY, edition::is_vy_or_vx ? 1 : 0),
    CR_TXT(flavor_real, edition::name),
    CR_NUM(max_N_theory, static_cast<double>(edition::obs_max)),
    CR_NUM(max_macrolen, 129.0 * creturn_maxvar_limit() + 200),
    CR_NUM(max_cmdlen, 129.0 * creturn_maxvar_limit() + 216),
    CR_NUM(max_matsize, edition::matsize_max),
    CR_NUM(processors_mach, par_machine_processors()),
    CR_NUM(procs_mach, edition::is_vx ? par_machine_processors() : missing()),
    CR_NUM(processors_max, par_processors_max()),

    // values computed on request
    CR_NUM(N, obs_count()),
    CR_FN(k, {
        double k = dsa_sys.mirror.K;
        if (k > 0 && varname_find_exact("(e)") > 0) k -= 1;
        return put_num(x, k);
    }),
    CR_NUM(width, dsa_sys.cur ? static_cast<double>(dsa_sys.cur->lrec) : 0.0),
    CR_NUM(changed, data_changed_count() > 0 ? 1 : 0),
    CR_FN(filename, return put_global(t, "S_FN");),
    CR_FN(filedate, return put_global(t, "S_FNDATE");),
    CR_NUM(memory, static_cast<double>(memory_allocated())),
    CR_NUM(segmentsize, dsa_sys.cur ? static_cast<double>(dsa_sys.cur->segment_size) : 0.0),
    CR_NUM(min_memory, dsa_sys.cur ? static_cast<double>(dsa_sys.cur->memory_min) : 0.0),
    CR_NUM(niceness, dsa_sys.cur ? static_cast<double>(dsa_sys.cur->niceness) : 0.0),
    CR_NUM(max_memory, dsa_sys.memory_max ? static_cast<double>(dsa_sys.memory_max) : missing()),
    CR_FN(max_N_current, {
        uint64_t n = dsa_max_n1();
        return put_num(x, n ? static_cast<double>(n - 1) : 0.0);
    }),
    CR_NUM(max_k_current, dsa_sys.cur ? static_cast<double>(dsa_sys.cur->K_max) : 0.0),
    CR_NUM(max_width_current, dsa_sys.cur ? static_cast<double>(dsa_sys.cur->width_max) : 0.0),
    CR_NUM(max_width_theory, dsa_sys.cur ? static_cast<double>(dsa_sys.cur->width_max) : 0.0),
    CR_NUM(max_k_theory, ksettings.maxvar),
    CR_NUM(macrolen, static_cast<double>(creturn_macrolen())),
    CR_NUM(cmdlen, static_cast<double>(creturn_cmdlen())),
    CR_NUM(charlen, static_cast<double>(std::min<int64_t>(creturn_macrolen(), 67784) - 1)),
    CR_TXT(obs_t, obs_type()),
    CR_NUM(noisily, interp.quiet_level < 3 ? 1 : 0),
    CR_NUM(rc, interp.captured_rc),
    CR_NUM(rmsg_time, interp.last_elapsed),
    CR_FN(current_date, return put_text(t, date_today_text(crb.result));),
    CR_FN(current_time, return put_text(t, clock_time_text(crb.result));),
    CR_FN(username, return put_text(t, user_name(crb.user, sizeof crb.user));),
    CR_FN(hostname, {
        if (net_hostname(crb.result, CRETURN_PATH_MAX + 1) != 0) crb.result[0] = '\0';
        return put_text(t, crb.result);
    }),
    CR_FN(pwd, {
        cwd_text(crb.result, sizeof crb.result);
        return put_text(t, crb.result);
    }),
    CR_TXT(tmpdir, creturn_path_text(tempfiles.dir.c_str())),
    CR_TXT(sysdir_korva, creturn_path_text(sysdirs.korva.c_str())),
    CR_TXT(sysdir_base, creturn_path_text(sysdirs.base.c_str())),
    CR_TXT(sysdir_site, creturn_path_text(sysdirs.site.c_str())),
    CR_TXT(sysdir_plus, creturn_path_text(sysdirs.plus.c_str())),
    CR_TXT(sysdir_personal, creturn_path_text(sysdirs.personal.c_str())),
    CR_TXT(sysdir_oldplace, creturn_path_text(sysdirs.oldplace.c_str())),
    CR_TXT(sysdir_updates, creturn_path_text(sysdirs.updates.c_str())),
    CR_FN(adopath, return put_global(t, "S_ADO");),
    CR_FN(console, return put_global(t, "S_CONSOLE");),
    CR_FN(machine_type, return put_global(t, "S_MACH");),
    CR_FN(mode, return put_global(t, "S_MODE");),
    CR_FN(os, return put_global(t, "S_OS");),
    CR_FN(osdtl, return put_global(t, "S_OSDTL");),
    CR_FN(locale_ui, l10n_language(); return put_text(t, l10n.locale_id.c_str());),
    CR_FN(locale_icudflt, const char *d = uloc_getDefault(); return put_text(t, d ? d : "");),
    CR_NUM(epsdouble, num_limits.epsilon),
    CR_NUM(epsfloat, num_limits.float_epsilon),
    CR_NUM(maxdouble, num_limits.max_double),
    CR_NUM(mindouble, num_limits.neg_max_double),
    CR_NUM(maxfloat, num_limits.max_float),
    CR_NUM(minfloat, num_limits.neg_max_float),
    CR_NUM(smallestdouble, num_limits.min_normal),
    CR_NUM(version, interp.version / 100.0),
    CR_NUM(userversion, interp.user_version / 100.0),
    CR_FN(version_rng, {
        int c = rng_code();
        if (c == 3) return put_num(x, 14);
        if (c == 2) return put_num(x, kiss32_version());
        return put_num(x, interp.user_version >= 1400 ? 14.0 : kiss32_version());
    }),
    CR_NUM(version_rng_kiss32, kiss32_version()),
    CR_FN(rngstate, return state_text(t, 0);),
    CR_FN(seed, return state_text(t, 0);),
    CR_FN(rngstate_kiss32, return state_text(t, 1);),
    CR_FN(seed_kiss32, return state_text(t, 1);),
    CR_FN(rngstate_mt64, return state_text(t, 2);),
    CR_FN(seed_mt64, return state_text(t, 2);),
    CR_FN(rngstate_mt64s, return state_text(t, 3);),
    CR_FN(seed_mt64s, return state_text(t, 3);),
    CR_FN(rngjumplen, if (!interp.debug) return CRETURN_NONE; return put_num(x, mt64s_streams.jump_length);),
    CR_FN(jitterseed, return put_piece(CRETURN_JITTERSEED, t, x);),
    CR_NUM(java_init, setv.java_init ? 1 : 0),
    CR_NUM(graph2pdf_windowfont, setv.graph2pdf_windowfont ? 1 : 0),
    CR_FN(bayesmhtmpfn, return put_text(t, est.simfile.c_str());),
    CR_TXT(staticlink, ""),
};

#undef CR_NUM
#undef CR_TXT
#undef CR_ONOFF
#undef CR_FN
#undef CR_VX

// Taken from the array itself, so adding or removing an entry needs no other change.
constexpr size_t table_size = sizeof table / sizeof table[0];

// Byte order, so capitals come before small letters and the underscore falls between them. The
// sort and the search must use this same order, or the binary search would miss names that are
// present.
bool less_name(const cr_entry &a, const cr_entry &b) { return std::strcmp(a.name, b.name) < 0; }

// Returns the entry with exactly this name, or null. The name must not be null; creturn_value
// checks that before calling.
const cr_entry *find_entry(const char *name)
{
    // The sort waits for the first request that gets past the first-letter test. Later requests
    // skip it and pay only for the binary search.
    static bool sorted = false;
    if (!sorted) {
        std::sort(table, table + table_size, less_name);
        sorted = true;
    }
    // less_name looks only at names, so the search key needs no routine.
    cr_entry key{name, nullptr};
    const cr_entry *it = std::lower_bound(table, table + table_size, key, less_name);
    // lower_bound gives the first entry not less than the name, which may be a different one: a
    // search for "maxdx" lands on a later name. Only the comparison proves a match, and the test
    // for the end must come first because there is no entry to read there.
    if (it == table + table_size || std::strcmp(it->name, name) != 0) return nullptr;
    return it;
}

}  // namespace

int32_t creturn_maxvar_limit() { return edition::maxvar_max; }

// Follows the maxvar now in force, while c(max_macrolen) applies the same formula to the edition's
// largest maxvar. With maxvar at 2048 this is 129 x 2048 + 200 = 264392, and the command length
// below is 16 more. c(charlen) is one less than this or than 67784, whichever is smaller.
int64_t creturn_macrolen() { return 129LL * ksettings.maxvar + 200; }
int64_t creturn_cmdlen() { return 129LL * ksettings.maxvar + 216; }

// Code 2 and any code not listed share the default, so an unknown value still gives a usable word.
const char *creturn_color_word(int code)
{
    switch (code) {
    case 0: return "automatic";
    case 1: return "asis";
    case 3: return "gs2";
    case 4: return "gs3";
    default: return "gs1";
    }
}

int creturn_value(const char *name, const char **text, double *x)
{
    // Emptying the buffer first gives a defined empty text on every early return and lets put_text
    // answer a null setting with it. It also destroys text built by the previous request, which is
    // why callers must copy.
    crb.result[0] = '\0';
    *x = 0;
    *text = crb.result;
    if (!name) return CRETURN_NONE;
    unsigned char c = static_cast<unsigned char>(name[0]);
    // A cheap first test on the first byte: an empty name has the byte 0 and a name starting with
    // a digit lies below A, so both leave here without a search. The byte is taken as unsigned so
    // that bytes of 128 and above fall beyond x instead of turning negative.
    if (c < 'A' || c > 'x') return CRETURN_NONE;
    const cr_entry *e = find_entry(name);
    if (!e) return CRETURN_NONE;
    // The entry's own kind decides which output counts. For a number the text pointer still refers
    // to the emptied buffer, and for a text x remains 0.
    int kind = e->fn(text, x);
    if (kind == CRETURN_NONE) {
        // A name whose condition fails leaves both outputs as emptied.
        crb.result[0] = '\0';
        *text = crb.result;
        *x = 0;
    }
    return kind;
}

// For callers that want their own copy and so need not watch the shared buffer. The kind is
// returned even when text is null or size is not positive, and in that case nothing is written.
int creturn_value(const char *name, char *text, int size, double *x)
{
    const char *t = nullptr;
    int kind = creturn_value(name, &t, x);
    if (text && size > 0) {
        size_t n = kind == CRETURN_TEXT ? std::strlen(t) : 0;
        // One byte is kept for the terminator: "period" in a buffer of 5 bytes becomes "peri". A
        // number or an undefined name has length 0 here, so the caller's buffer becomes an empty
        // string.
        if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
        std::memmove(text, t, n);
        text[n] = '\0';
    }
    return kind;
}

namespace {

// Shared by the two public renderers, which differ only in the period flag. The value is fetched
// first, then numbers are formatted and trimmed, and last the text is fitted to the caller's
// buffer.
const char *value_text(const char *name, char *dest, int size, bool period)
{
    // With no room even for a terminator, dest is returned untouched.
    if (!dest || size <= 0) return dest;
    double x = 0;
    const char *t = nullptr;
    int kind = creturn_value(name, &t, &x);
    // Holds a private copy, since the text from creturn_value may lie in the shared buffer.
    std::string value;
    if (kind == CRETURN_NUMBER) {
        bool short_fmt = std::strcmp(name, "version") == 0 || std::strcmp(name, "userversion") == 0 ||
                         std::strcmp(name, "korva_version") == 0;
        // The formatter reads the decimal mark from global state, so the setting is switched for
        // this one call and put back directly after it. The value was fetched earlier, which lets
        // c(dp) still report the user's own choice. With a decimal comma in force, a version of
        // 15.1 gives "15,1" in a listing and "15.1" in a macro.
        const uint8_t dp = numfmt.dp_comma;
        if (period) numfmt.dp_comma = 0;
        const char *s = dfmt_number(short_fmt ? "%11.0g" : "%18.0g", x, 0);
        numfmt.dp_comma = dp;
        value = s ? s : "";
        // The formatter may pad to the field width, so blanks are dropped from both ends. A result
        // of nothing but blanks has no first character to find and becomes empty.
        size_t a = value.find_first_not_of(' ');
        size_t b = value.find_last_not_of(' ');
        value = a == std::string::npos ? "" : value.substr(a, b - a + 1);
    } else if (kind == CRETURN_TEXT) {
        value = t;
    }
    size_t n = value.size();
    if (static_cast<int64_t>(size) != creturn_macrolen() && n > static_cast<size_t>(size - 1)) {
        // The cut ends on a whole character: half of one would leave a
        // stray byte in the listing, the dialog or the query line.
        const bool dots = size >= 3;
        // Three bytes are set aside for the two dots and the terminator. With size 20 at most 17
        // bytes of the value remain, and fewer when a character would straddle that limit. A
        // buffer of 1 or 2 bytes has no room for the dots and gets only what fits before the
        // terminator.
        const size_t keep = static_cast<size_t>(
            ustr_whole_prefix(value.data(), static_cast<int64_t>(n), dots ? size - 3 : size - 1));
        std::memcpy(dest, value.data(), keep);
        if (dots)
            std::memcpy(dest + keep, "..", 3);
        else
            dest[keep] = '\0';
        return dest;
    }
    std::memcpy(dest, value.c_str(), n + 1);
    return dest;
}

}  // namespace

const char *creturn_value_text(const char *name, char *dest, int size)
{
    return value_text(name, dest, size, false);
}

// Used where the text goes back into commands: a decimal comma inserted there would be read as a
// separator, not as part of the number.
const char *creturn_macro_text(const char *name, char *dest, int size)
{
    return value_text(name, dest, size, true);
}

const char *creturn_path_text(const char *path)
{
    if (!path) return "";
    size_t n = std::strlen(path);
    // The length test for 0 must come before the last byte is read. A path that needs no change is
    // returned as the caller's own pointer, so the result lives only as long as the argument does.
    if (n == 0 || n >= static_cast<size_t>(CRETURN_PATH_MAX) || path[n - 1] != '\\') return path;
    // The copy leaves the owner's path as it is and changes only the last byte, so "D:\ado\" is
    // shown as "D:\ado/". The next path that needs the change overwrites this copy.
    std::memcpy(crb.path, path, n + 1);
    crb.path[n - 1] = '/';
    return crb.path;
}

int creturn_global_text(const char **out, const char *name)
{
    // The macro store files a name beginning with "_" among the locals.
    const char *v = name ? mac_value(name) : nullptr;
    // A null name and an unset macro are treated alike. The buffer is emptied here as well because
    // this routine is public and may be called without creturn_value having cleared it.
    if (!v) {
        crb.result[0] = '\0';
        v = crb.result;
    }
    *out = v;
    return CRETURN_TEXT;
}
