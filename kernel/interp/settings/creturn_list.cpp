// creturn list: the sections and lines of the c() reference listing.
#include "kernel/interp/settings/creturn_list.h"

#include <cstring>
#include <string>

#include "kernel/interp/commands.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"

namespace {

// Output levels of the display primitives.
constexpr uint8_t LEVEL_RESULT = 0;
constexpr uint8_t LEVEL_TEXT = 1;

// Prints text that may hold markup such as {hline} or {help ...}. Like the two helpers below, it
// leaves the output level changed; cmd_creturn puts the caller's level back at the end.
void text_kmcl(const char *s)
{
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    disp_kmcl(s);
}

// For the fixed parts of a line that hold no markup: the padding, the name and the quotation
// marks.
void text_plain(const char *s)
{
    interp.output_level = LEVEL_TEXT;
    disp_text(s);
}

// Values go through disp_text and not through disp_kmcl, because a path or a setting may contain
// braces that are not meant as markup.
void result_plain(const char *s)
{
    interp.output_level = LEVEL_RESULT;
    disp_text(s);
}

// One line of a section; a line with name "/" ends a group (the rule).
struct list_line {
    // Passed to creturn_value as it stands, so it must match a table name exactly. A misspelt name
    // causes no error; its line is simply missing from the listing.
    const char *name;
    // Markup shown in parentheses after the value, usually a link to the help for the matching set
    // command, or null for none.
    const char *note;
};
// No c() name can clash with this mark, since creturn_value rejects a first character below A.
constexpr const char *RULE = "/";

struct list_section {
    const char *title;
    const list_line *lines;
    int count;
};

// Takes the count from the array, so lines can be added without touching the section table. It
// needs the array itself; a pointer would give a wrong size.
#define SECTION(title, arr) {title, arr, static_cast<int>(sizeof arr / sizeof arr[0])}

// The order in these arrays is the order on the screen, and each RULE entry draws a line at that
// point.
const list_line system_values[] = {
    {"current_date", nullptr}, {"current_time", nullptr},
    {"rmsg_time", "seconds, from {help rmsg:set rmsg}"}, {RULE, nullptr},
    {"korva_version", nullptr}, {"version", "{help version}"}, {"userversion", "{help version}"},
    {"dyndoc_version", "{help dyndoc}"}, {RULE, nullptr},
    {"born_date", nullptr}, {"flavor", nullptr}, {"bit", nullptr}, {"VY", nullptr}, {"VX", nullptr},
    {"processors", "{help korva/vx:Korva/VX}, {help set processors}"}, {"processors_mach", nullptr},
    {"processors_max", nullptr}, {"mode", nullptr}, {"console", nullptr}, {RULE, nullptr},
    {"os", nullptr}, {"osdtl", nullptr}, {"hostname", nullptr}, {"machine_type", nullptr},
    {"byteorder", nullptr}, {"username", nullptr}, {RULE, nullptr},
};

// Long paths are shortened to fit the value field: "/usr/local/korva/ado/" shows as
// "/usr/local/korva/..". c(sysdir_updates) can be requested but is not listed here.
const list_line directories[] = {
    {"sysdir_korva", "{help sysdir}"}, {"sysdir_base", "{help sysdir}"},
    {"sysdir_site", "{help sysdir}"}, {"sysdir_plus", "{help sysdir}"},
    {"sysdir_personal", "{help sysdir}"}, {"sysdir_oldplace", "{help sysdir}"},
    {"tmpdir", nullptr}, {RULE, nullptr},
    {"adopath", "{help adopath}"}, {"pwd", "{help cd}"}, {"dirsep", nullptr}, {RULE, nullptr},
};

// The max_ names for macro and command length depend on the edition, while macrolen and cmdlen
// follow the current maxvar, so the two pairs agree only when maxvar is at its largest.
const list_line system_limits[] = {
    {"max_N_theory", nullptr}, {"max_k_theory", "{help maxvar:set maxvar}"},
    {"max_width_theory", "{help maxvar:set maxvar}"}, {RULE, nullptr},
    {"max_matsize", nullptr}, {"min_matsize", nullptr}, {RULE, nullptr},
    {"max_macrolen", nullptr}, {"macrolen", "{help maxvar:set maxvar}"}, {"charlen", nullptr},
    {"max_cmdlen", nullptr}, {"cmdlen", "{help maxvar:set maxvar}"}, {"namelenbyte", nullptr},
    {"namelenchar", nullptr}, {"eqlen", nullptr}, {RULE, nullptr},
};

const list_line numeric_limits[] = {
    {"mindouble", nullptr}, {"maxdouble", nullptr}, {"epsdouble", nullptr},
    {"smallestdouble", nullptr}, {RULE, nullptr},
    {"minfloat", nullptr}, {"maxfloat", nullptr}, {"epsfloat", nullptr}, {RULE, nullptr},
    {"minlong", nullptr}, {"maxlong", nullptr}, {RULE, nullptr},
    {"minint", nullptr}, {"maxint", nullptr}, {RULE, nullptr},
    {"minbyte", nullptr}, {"maxbyte", nullptr}, {RULE, nullptr},
    {"maxstrvarlen", nullptr}, {"maxstrlvarlen", nullptr}, {"maxvlabellen", nullptr}, {RULE, nullptr},
};

// c(filename) and c(filedate) come from global macros and are texts even when those are unset, so
// they then print as a pair of empty quotation marks.
const list_line current_dataset[] = {
    {"N", nullptr}, {"k", nullptr}, {"width", nullptr}, {"changed", nullptr},
    {"filename", nullptr}, {"filedate", nullptr}, {RULE, nullptr},
};

// c(max_memory) prints as a period when no limit is set, because the table answers the missing
// value there.
const list_line memory_settings[] = {
    {"memory", nullptr}, {"maxvar", "{help maxvar:set maxvar}"},
    {"matsize", "{help matsize:set matsize}"}, {"niceness", "{help memory:set min_memory}"},
    {"min_memory", "{help memory:set min_memory}"}, {"max_memory", "{help memory:set max_memory}"},
    {"segmentsize", "{help memory:set segmentsize}"}, {RULE, nullptr},
};

// No rule after the last group: the next section head follows directly.
const list_line output_settings[] = {
    {"more", "{help more:set more}"}, {"rmsg", "{help rmsg:set rmsg}"}, {"dp", "{help dp:set dp}"},
    {"linesize", "{help linesize:set linesize}"}, {"pagesize", "{help pagesize:set pagesize}"},
    {"logtype", "{help logtype:set logtype}"}, {"noisily", nullptr}, {RULE, nullptr},
    {"level", "{help level:set level}"}, {"clevel", "{help clevel:set clevel}"}, {RULE, nullptr},
    {"showbaselevels", "{help set showbaselevels}"}, {"showemptycells", "{help set showemptycells}"},
    {"showomitted", "{help set showomitted}"}, {"fvlabel", "{help set fvlabel}"},
    {"fvwrap", "{help set fvwrap}"}, {"fvwrapon", "{help set fvwrapon}"},
    {"fvtrack", "{help set fvtrack}"}, {"lstretch", "{help set lstretch}"}, {RULE, nullptr},
    {"cformat", "{help set cformat}"}, {"sformat", "{help set sformat}"},
    {"pformat", "{help set pformat}"}, {RULE, nullptr},
    {"coeftabresults", "{help coeftabresults:set coeftabresults}"},
};

const list_line interface_settings[] = {
    {"dockable", "{help dockable:set dockable}"},
    {"dockingguides", "{help dockingguides:set dockingguides}"},
    {"locksplitters", "{help locksplitters:set locksplitters}"},
    {"pinnable", "{help pinnable:set pinnable}"},
    {"doublebuffer", "{help doublebuffer:set doublebuffer}"},
    {"reventries", "{help reventries:set reventries}"},
    {"fastscroll", "{help fastscroll:set fastscroll}"}, {"linegap", "{help linegap:set linegap}"},
    {"scrollbufsize", "{help scrollbufsize:set scrollbufsize}"}, {"maxdb", "{help maxdb:set maxdb}"},
    {RULE, nullptr},
};

// The listing skips textsize when the interpreter version is 800 or higher, although c(textsize)
// itself still answers.
const list_line graphics_settings[] = {
    {"graphics", "{help set_graphics:set graphics}"},
    {"autotabgraphs", "{help autotabgraphs:set autotabgraphs}"},
    {"scheme", "{help set_scheme:set scheme}"},
    {"printcolor", "{help set_printcolor:set printcolor}"},
    {"copycolor", "{help set_printcolor:set copycolor}"},
    {"textsize", "{help textsize:set textsize}"}, {RULE, nullptr},
};

const list_line efficiency_settings[] = {
    {"adosize", "{help adosize:set adosize}"}, {RULE, nullptr},
};

// c(httpproxypw) never carries the password: its table entry answers "*" when one is set and an
// empty text otherwise. That differs from c(fredkey), which is masked only when its line is
// printed.
const list_line network_settings[] = {
    {"checksum", "{help checksum:set checksum}"}, {"timeout1", "{help timeout1:set timeout1}"},
    {"timeout2", "{help timeout2:set timeout2}"}, {RULE, nullptr},
    {"httpproxy", "{help httpproxy:set httpproxy}"},
    {"httpproxyhost", "{help httpproxyhost:set httpproxyhost}"},
    {"httpproxyport", "{help httpproxyport:set httpproxyport}"}, {RULE, nullptr},
    {"httpproxyauth", "{help httpproxyauth:set httpproxyauth}"},
    {"httpproxyuser", "{help httpproxyuser:set httpproxyuser}"},
    {"httpproxypw", "{help httpproxypw:set httpproxypw}"}, {RULE, nullptr},
};

const list_line update_settings[] = {
    {"update_query", "{help update_query:set update_query}"},
    {"update_interval", "{help update_interval:set update_interval}"},
    {"update_prompt", "{help update_prompt:set update_prompt}"}, {RULE, nullptr},
};

// c(tracedepth) is the user's depth after its base is taken off and the limits are applied.
// c(tracehilite) has ", word" added when whole-word matching is on, and this counts toward the
// width at which the value is cut.
const list_line trace_settings[] = {
    {"trace", "{help trace:set trace}"}, {"tracedepth", "{help trace:set tracedepth}"},
    {"tracesep", "{help trace:set tracesep}"}, {"traceindent", "{help trace:set traceindent}"},
    {"traceexpand", "{help trace:set traceexpand}"}, {"tracenumber", "{help trace:set tracenumber}"},
    {"tracehilite", "{help trace:set tracehilite}"}, {RULE, nullptr},
};

const list_line kavu_settings[] = {
    {"kavustrict", "{help kavu_set:set kavustrict}"}, {"kavulnum", "{help kavu_set:set kavulnum}"},
    {"kavuoptimize", "{help kavu_set:set kavuoptimize}"},
    {"kavufavor", "{help kavu_set:set kavufavor}"}, {"kavucache", "{help kavu_set:set kavucache}"},
    {"kavulibs", "{help kavu_set:set kavulibs}"}, {"kavukofirst", "{help kavu_set:set kavukofirst}"},
    {RULE, nullptr},
};

const list_line unicode_settings[] = {
    {"locale_ui", "{help set locale_ui:set locale_ui}"},
    {"locale_functions", "{help set locale_functions:set locale_functions}"},
    {"locale_icudflt", "{help unicode_locale:unicode locale}"}, {RULE, nullptr},
};

// c(rng) names the setting, which may be the word default, while c(rng_current) names the
// generator actually in force. The state text in c(rngstate) is shortened here to fit its field; a
// program that needs all of it must request the value directly.
const list_line other_settings[] = {
    {"type", "{help generate:set type}"}, {"maxiter", "{help maxiter:set maxiter}"},
    {"searchdefault", "{help searchdefault:set searchdefault}"}, {"rng", "{help rng:set rng}"},
    {"rng_current", nullptr}, {"rngstate", "{help rngstate:set rngstate}"},
    {"rngseed_mt64s", nullptr}, {"max_rngstreams", nullptr},
    {"rngstream", "{help rngstream:set rngstream}"}, {"varabbrev", "{help varabbrev:set varabbrev}"},
    {"emptycells", "{help emptycells:set emptycells}"}, {"odbcdriver", "{help odbc:set odbcdriver}"},
    {"haverdir", "{help import haver:set haverdir}"}, {"fredkey", "{help import fred:set fredkey}"},
    {RULE, nullptr},
};

// The alphabet takes 51 bytes with its blanks, so only the first 17 appear, "a b c d e f g h i",
// followed by two dots.
const list_line other[] = {
    {"pi", nullptr}, {"alpha", nullptr}, {"ALPHA", nullptr}, {"Mons", nullptr},
    {"Months", nullptr}, {"Wdays", nullptr}, {"Weekdays", nullptr}, {"rc", "{help capture}"},
    {RULE, nullptr},
};

// The MIN_ names answer only in the VX edition; elsewhere their lines vanish and only the rule
// after them remains. c(jitterseed) likewise has no line while its slot is empty.
const list_line debug_settings[] = {
    {"compile_number", nullptr}, {"debug", "set debug"}, {"guixeqcmd", "set guixeqcmd"},
    {"di_g", "set di_g"}, {"loghelp", "set loghelp"}, {"update_oride", "set update_oride"},
    {"charset", nullptr}, {"profiling", "set profiling"}, {"netdebug", "set netdebug"},
    {"pollrate", "set pollrate"}, {"polltime", "set polltime"}, {"getsockopt", "set getsockopt"},
    {"cmdtitle", "set cmdtitle"}, {"unlinktimeout", "set unlinktimeout"},
    {"postunlinktimeout", "set postunlinktimeout"}, {"helpcolor", "set helpcolor"},
    {"tracecode", "set tracecode"}, {"tracetime", "set tracetime"}, {RULE, nullptr},
    {"tol_0", "set tol 0"}, {"tol_1", "set tol 1"}, {"tol_2", "set tol 2"}, {"tol_r", "set tol r"},
    {RULE, nullptr},
    {"tokenlen", nullptr}, {"filenamelen", nullptr}, {"maxoptions", nullptr}, {"jitterseed", nullptr},
    {RULE, nullptr},
    {"curscm", "set curscm"}, {RULE, nullptr},
    {"MIN_ANOHYPO", nullptr}, {"MIN_ANOTAB", nullptr}, {"MIN_ANOVA", nullptr},
    {"MIN_BRAW_OBS", nullptr}, {"MIN_BRAW_VAR", nullptr}, {"MIN_BRAW_FVAR", nullptr},
    {"MIN_BY", nullptr}, {"MIN_CLOGIT", nullptr}, {"MIN_COMPMEAS", nullptr}, {"MIN_COUNT", nullptr},
    {"MIN_REPLACE", nullptr}, {"MIN_GEN", nullptr}, {"MIN_GLLAMM", nullptr}, {"MIN_KDE", nullptr},
    {"MIN_KMEANS", nullptr}, {"MIN_LINK", nullptr}, {"MIN_LOWESS", nullptr},
    {"MIN_MANOEXTRABLD", nullptr}, {"MIN_MANOHYPO", nullptr}, {"MIN_MANOVA", nullptr},
    {"MIN_MARK", nullptr}, {"MIN_CROSS_CUT", nullptr}, {"MIN_CROSS", nullptr}, {"MIN_COL", nullptr},
    {"MIN_DCROSS", nullptr}, {"MIN_DCOL", nullptr}, {"MIN_OPMULT", nullptr},
    {"MIN_BIMPROBIT", nullptr}, {"MIN_MATRIN2", nullptr}, {"MIN_MATSCORE", nullptr},
    {"MIN_ML", nullptr}, {"MIN_MLGRP", nullptr}, {"MIN_MLOGIT", nullptr}, {"MIN_ORDPL", nullptr},
    {"MIN_PREDICT", nullptr}, {"MIN_PROBIT", nullptr}, {"MIN_QUANT1b", nullptr},
    {"MIN_RECIPE", nullptr}, {"MIN_REG2", nullptr}, {"MIN_REG2IV", nullptr}, {"MIN_SETFA", nullptr},
    {"MIN_SORT", nullptr}, {"MIN_SORT_HIGHTHREADS", nullptr}, {"MIN_KRASSERT", nullptr},
    {"MIN_SUMM", nullptr}, {"MIN_TOBIT", nullptr}, {"MIN_UMATMULT", nullptr},
    {"MIN_XTADAP", nullptr}, {"MIN_XTML", nullptr}, {"MIN_SVY", nullptr},
    {"MIN_OPT_NEGATE", nullptr}, {"MIN_MOPT", nullptr}, {"MIN_KAVUOP", nullptr},
    {"MIN_GSEM", nullptr}, {RULE, nullptr},
};

// Sections print in this order. creturn_listing recognises the last one by its title, so the text
// "Debug settings" has to be changed in both places together; otherwise the section would appear
// with debug off as well.
const list_section sections[] = {
    SECTION("System values", system_values),
    SECTION("Directories and paths", directories),
    SECTION("System limits", system_limits),
    SECTION("Numerical and string limits", numeric_limits),
    SECTION("Current dataset", current_dataset),
    SECTION("Memory settings", memory_settings),
    SECTION("Output settings", output_settings),
    SECTION("Interface settings", interface_settings),
    SECTION("Graphics settings", graphics_settings),
    SECTION("Efficiency settings", efficiency_settings),
    SECTION("Network settings", network_settings),
    SECTION("Update settings", update_settings),
    SECTION("Trace (program debugging) settings", trace_settings),
    SECTION("Kavu settings", kavu_settings),
    SECTION("Unicode settings", unicode_settings),
    SECTION("Other settings", other_settings),
    SECTION("Other", other),
    SECTION("Debug settings", debug_settings),
};

#undef SECTION

// Accepts list and its abbreviations l, li and lis. The lower bound matters because comparing 0
// characters always succeeds, so an empty word would pass without it; the upper bound rejects
// longer words such as lists.
bool is_word_list(const char *w)
{
    size_t n = std::strlen(w);
    return n >= 1 && n <= 4 && std::strncmp(w, "list", n) == 0;
}

// Prints the sections one after another and returns 0, or the break flag if the user interrupted.
int creturn_listing()
{
    bool first = true;
    for (const list_section &sec : sections) {
        // The break is looked at only between sections, so a section once begun is printed to its
        // end, and the first one is always shown.
        if (!first && interp.break_flag) return interp.break_flag;
        first = false;
        bool debug_section = std::strcmp(sec.title, "Debug settings") == 0;
        // Skipped before its heading is printed, so nothing hints at the section when debug is
        // off.
        if (debug_section && !interp.debug) continue;
        creturn_section(sec.title);
        text_kmcl("    {hline}\n");
        for (int i = 0; i < sec.count; ++i) {
            const list_line &l = sec.lines[i];
            // Must come before creturn_line, which would find no value named "/" and silently
            // print nothing.
            if (std::strcmp(l.name, RULE) == 0) {
                text_kmcl("    {hline}\n");
                continue;
            }
            // The textsize of the old graph command matters only under old versions.
            if (std::strcmp(l.name, "textsize") == 0 && interp.version >= 800) continue;
            creturn_line(l.name, l.note);
        }
    }
    return 0;
}

}  // namespace

// The title becomes part of the markup, so a brace in it would be read as markup too. The blank
// line in front separates the section from what came before.
void creturn_section(const char *title)
{
    std::string head = "\n{title:";
    head += title;
    head += "}\n\n";
    text_kmcl(head.c_str());
}

// Prints one aligned line, or nothing at all when the name has no value in this edition or state.
// That lets the arrays name values that exist only under some conditions.
void creturn_line(const char *name, const char *note)
{
    const char *t = nullptr;
    double x = 0;
    // This first request serves only to learn the kind. The text pointer is not used afterwards,
    // since the second request below reuses the same buffer.
    int kind = creturn_value(name, &t, &x);
    if (kind == CRETURN_NONE) return;
    // Sets the width of the value column: 19 bytes and a terminator. Longer values come back as at
    // most 17 bytes and two dots.
    char field[20];
    creturn_value_text(name, field, sizeof field);
    // The data-service key is never shown, only whether one is set.
    if (std::strcmp(name, "fredkey") == 0) std::strcpy(field, field[0] ? "*" : "");

    size_t len = std::strlen(name);
    // Right-aligns the names so that all equals signs stand in one column: N gets 19 blanks and
    // maxvar 14. The test keeps the unsigned subtraction from wrapping round to a huge count for
    // names longer than 20 bytes; MIN_SORT_HIGHTHREADS, at exactly 20, gets none.
    std::string lead(len < 20 ? 20 - len : 0, ' ');
    lead += "c(";
    lead += name;
    lead += ") = ";
    text_plain(lead.c_str());
    // Quotation marks set texts apart from numbers, so an empty text stays visible and a text such
    // as "." cannot be taken for a missing number.
    if (kind == CRETURN_TEXT) {
        text_plain("\"");
        result_plain(field);
        text_plain("\"");
    } else {
        result_plain(field);
    }
    if (note) {
        // The name part takes 26 columns and a quoted value at most 21 more, so column 54 is free
        // for the note on every line whose name fits its field.
        std::string n = "{col 54}(";
        n += note;
        n += ")";
        text_kmcl(n.c_str());
    }
    text_kmcl("\n");
}

// Carries out creturn list. A missing or different word, or anything after list, ends with error
// 198 before any output.
int cmd_creturn(int)
{
    char word[PARSE_TOKEN_SIZE];
    std::strcpy(word, tok_next(&interp.parse, TOK_SEP_COMMAND));
    if (!is_word_list(word)) return err_report(198);
    if (*tok_next(&interp.parse, TOK_SEP_COMMAND) != '\0') return err_report(198);
    // The print helpers switch the level with every piece of text. Saving it here and restoring it
    // after the listing, also after a break, keeps later output at the level the caller had set.
    uint8_t saved = interp.output_level;
    int rc = creturn_listing();
    interp.output_level = saved;
    return rc;
}
