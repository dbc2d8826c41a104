// The set command's dispatcher and its ordered list of setting words. The
// first character of the setting word picks a list; within it the words are
// tried in order and the first that matches (a case-sensitive prefix of at
// least its minimum, or the whole word) runs its handler. A row whose
// handler is null has no setting in this build and is passed over as if
// absent.
#include <cstring>
#include <string>

#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/set_cmd_display.h"
#include "kernel/interp/settings/set_cmd_locale.h"
#include "kernel/interp/settings/set_cmd_machine.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/settings/settings_library.h"
#include "kernel/interp/settings/settings_memory.h"
#include "kernel/interp/settings/settings_network.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/interp/settings/settings_graph.h"
#include "kernel/interp/settings/settings_interface.h"
#include "kernel/interp/settings/set_vx_cmd.h"
#include "kernel/interp/settings/settings_program.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"

namespace {

// Takes the word after set, walks the words table from the top and lets the first live, matching
// row decide: call a handler, route seed or rngstate to the row of the generator in use, or print
// a note that the setting does nothing. Handlers get no arguments; those such as set_debug read
// the rest of the command from interp.parse, so the setting word must be taken off first. The
// table is constant, while interp.version, interp.debug and set_pieces are consulted at each
// command. The return value is the command's code, 0 for a printed note and 199 for an unknown
// word.
constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;

// Not a length to match with: row_matches replaces it by the length of the row's word, so nobody
// has to count letters. For bmat the minimum becomes 4, which rules out b, bm and bma.
constexpr int16_t W = 0;  // whole word only

// A condition that is tested again at each set command, so the same word can be known in one
// command and unknown in the next after the version or debug changes. A closed gate hides the row
// completely: the search goes on to later rows, and the word may end up as not recognized.
enum set_gate : uint8_t {
    SG_NONE = 0,
    SG_DEBUG,      // only while set debug is on
    // Versions are held times one hundred, so this means interp.version under 700.
    SG_BELOW_V7,   // only under a version below 7
    SG_BELOW_V8,
    SG_BELOW_V9,
    SG_V8,         // version 8 and later
    SG_VX,         // only in the VX edition (the parallel-size thresholds)
    SG_DEBUG_VX,   // only in the VX edition while set debug is on
};

// Tells set() what to do once a row has matched. Only SK_HANDLER and SK_PIECE lead to a function
// call through handler_of; the other kinds carry a null handler on purpose and must not be called
// through it. A new kind that runs something needs its own case in set(), since the default branch
// there prints a note.
enum set_kind : uint8_t {
    SK_HANDLER = 0,
    SK_NOWADAYS,     // "(-set <word>- is irrelevant nowadays)"
    SK_IRRELEVANT,   // "(-set <word>- irrelevant in this version of Korva)"
    SK_UNAVAILABLE,  // "This feature is no longer available."
    SK_SEED,         // seed: seed0 under old versions, else the current generator's
    SK_RNGSTATE,     // rngstate: the current generator's state reader
    SK_PIECE,        // the handler an area above registered in its slot
};

using set_handler = int (*)();

// The rows are filled in by position, so the order of these fields is part of the table's layout;
// a new field belongs at the end, with a default, or every row has to change.
struct set_word {
    const char *word;
    int16_t min;       // W: the whole word
    set_gate gate;
    set_kind kind;
    set_handler handler;
    // The default is one past the last valid index of set_pieces. That does no harm as long as
    // handler_of looks at slot for SK_PIECE rows alone, and it means that a row of that kind must
    // name its slot.
    set_slot slot = SET_SLOT_COUNT;   // SK_PIECE: the slot of set_pieces
};

// The handler of a row: its own, or the one registered in its slot.
set_handler handler_of(const set_word &w)
{
    // The slot is read at the moment of use and not copied into the table, so a handler registered
    // at any time before the command is found. An unfilled slot yields null, which row_live turns
    // into an absent row.
    return w.kind == SK_PIECE ? set_pieces[w.slot] : w.handler;
}

// ---- handlers bound here: the recordable on/off flags ----

int flag_buildfvinfo() { return set_flag_permanent("buildfvinfo", &set_shared.buildfvinfo); }
// The name is passed in full besides the address, because a table handler has no parameter that
// could tell it which row was matched. The flags live with different owners (file_layer,
// set_shared, perm_settings, interp), and the wrapper is what ties a word to its variable.
int flag_checksum() { return set_flag_permanent("checksum", &file_layer.checksum); }
int flag_coeftabresults() { return set_flag_permanent("coeftabresults", &set_shared.coeftabresults); }
int flag_compactvarlist() { return set_flag_permanent("compactvarlist", &set_shared.compactvarlist); }
int flag_fastscroll() { return set_flag_permanent("fastscroll", &perm_settings.fastscroll); }
int flag_irngalways64() { return set_flag_permanent("irngalways64", &set_shared.irngalways64); }
int flag_marginscmd() { return set_flag_permanent("marginscmd", &set_shared.marginscmd); }
int flag_kavudebug() { return set_flag_permanent("kavudebug", &set_shared.kavudebug); }
int flag_kavulnum() { return set_flag_permanent("kavulnum", &set_shared.kavulnum); }
int flag_kavukofirst() { return set_flag_permanent("kavukofirst", &perm_settings.kavukofirst); }
int flag_kavuoptimize() { return set_flag_permanent("kavuoptimize", &set_shared.kavuoptimize); }
int flag_kavustrict() { return set_flag_permanent("kavustrict", &perm_settings.kavustrict); }
int flag_mapsymbols() { return set_flag_permanent("mapsymbols", &interp.mapsymbols); }
int flag_moveunlink() { return set_flag_permanent("moveunlink", &file_layer.moveunlink); }
int flag_netdebug() { return set_flag_permanent("netdebug", &interp.netdebug); }
int flag_rmsg() { return set_flag_permanent("rmsg", &interp.rmsg); }
int flag_traceexpand() { return set_flag_permanent("traceexpand", &interp.traceexpand); }
// This row can be reached by tracei, yet the name handed on is the whole word. Keep that string
// equal to the word in the table.
int flag_traceindent() { return set_flag_permanent("traceindent", &perm_settings.traceindent); }
int flag_tracenumber() { return set_flag_permanent("tracenumber", &perm_settings.tracenumber); }
int flag_tracesep() { return set_flag_permanent("tracesep", &perm_settings.tracesep); }
int flag_varabbrev() { return set_flag_permanent("varabbrev", &interp.varabbrev); }
// This flag and update_prompt go through set_flag_recorded, not set_flag_permanent like the flags
// before them; the two calls are not interchangeable just because their arguments look alike.
int flag_update_query() { return set_flag_recorded("update_query", &perm_settings.update_query); }
int flag_update_prompt() { return set_flag_recorded("update_prompt", &perm_settings.update_prompt); }

// ---- handlers with a fixed argument ----

int fv_handler() { return set_fv(1); }
// Serves both linesize and pagesize; set_line_page is not told by its argument which of the two
// was typed.
int line_page_current() { return set_line_page(1); }
// Serves display and log, whose rows are open only below version 7. The 0 separates this older
// form from the direct words linesize and pagesize, which pass 1.
int line_page_next() { return set_line_page(0); }
// The letter selects the option inside set_show_option: b for showbaselevels, e for showemptycells
// and o for showomitted.
int show_b() { return set_show_option('b'); }
int show_e() { return set_show_option('e'); }
int show_o() { return set_show_option('o'); }
// The lstretch row uses this one, so a setting whose word does not begin with show still shares
// the code of the show options.
int show_l() { return set_show_option('l'); }
// The same scheme for the three table formats: cformat, pformat and sformat differ only in the
// letter given to set_table_format.
int format_c() { return set_table_format('c'); }
int format_p() { return set_table_format('p'); }
int format_s() { return set_table_format('s'); }

// It also fills the rows whose kind needs no handler or finds it elsewhere. Only beside SK_HANDLER
// would it take the row out of use.
constexpr set_handler NB = nullptr;  // a setting group this build lacks

// The lists, by first character, in test order.
const set_word words[] = {
    // A
    {"ANSI", 1, SG_BELOW_V8, SK_NOWADAYS, NB},
    // U
    {"UseConsoleFontLength", W, SG_NONE, SK_HANDLER, set_consolefontlength},
    // a
    {"adosize", 1, SG_NONE, SK_HANDLER, set_adosize},
    {"announcements", 8, SG_NONE, SK_HANDLER, set_announcements},
    {"autotabgraphs", 12, SG_NONE, SK_HANDLER, set_autotabgraphs},
    {"adobe_close", W, SG_NONE, SK_HANDLER, set_adobe_close},
    {"adobe_newwin", W, SG_NONE, SK_HANDLER, set_adobe_newwin},
    // b
    {"beep", 1, SG_NONE, SK_HANDLER, set_beep},
    {"bmat", W, SG_NONE, SK_HANDLER, set_bmat},
    {"buildfvinfo", W, SG_NONE, SK_HANDLER, flag_buildfvinfo},
    {"blockshell", W, SG_NONE, SK_HANDLER, set_blockshell},
    // c
    {"charset", W, SG_NONE, SK_IRRELEVANT, NB},
    {"checksum", W, SG_NONE, SK_HANDLER, flag_checksum},
    {"clevel", W, SG_NONE, SK_HANDLER, set_clevel},
    {"conren", W, SG_NONE, SK_IRRELEVANT, NB},
    {"copycolor", W, SG_NONE, SK_HANDLER, set_copycolor},
    {"curscm", W, SG_NONE, SK_HANDLER, set_curscm},
    {"coeftabresults", W, SG_NONE, SK_HANDLER, flag_coeftabresults},
    {"cmdtitle", 7, SG_NONE, SK_IRRELEVANT, NB},
    {"cformat", W, SG_NONE, SK_HANDLER, format_c},
    {"copyresultsasemf", W, SG_NONE, SK_HANDLER, set_copyresultsasemf},
    {"compactvarlist", W, SG_NONE, SK_HANDLER, flag_compactvarlist},
    {"ctrlh", W, SG_NONE, SK_IRRELEVANT, NB},
    // d
    {"debug", W, SG_NONE, SK_HANDLER, set_debug},
    {"display", 1, SG_BELOW_V7, SK_HANDLER, line_page_next},
    {"dp", W, SG_NONE, SK_HANDLER, set_dp},
    {"di_g", W, SG_NONE, SK_HANDLER, set_di_g},
    {"dockable", W, SG_NONE, SK_HANDLER, set_dockable},
    {"dockingguides", 8, SG_NONE, SK_HANDLER, set_dockingguides},
    {"doublebuffer", 7, SG_NONE, SK_HANDLER, set_doublebuffer},
    {"dlgcert", W, SG_NONE, SK_HANDLER, set_dlgcert},
    {"dlgautoload", 7, SG_DEBUG, SK_HANDLER, set_dlgautoload},
    {"dd_graph_type", W, SG_NONE, SK_HANDLER, set_dd_graph_type},
    {"dd_graph_pathtype", W, SG_NONE, SK_HANDLER, set_dd_graph_pathtype},
    {"dd_graph_linktype", W, SG_NONE, SK_HANDLER, set_dd_graph_linktype},
    {"dd_showcommand", W, SG_NONE, SK_HANDLER, set_dd_showcommand},
    {"dd_showprompt", W, SG_NONE, SK_HANDLER, set_dd_showprompt},
    {"dd_showresult", W, SG_NONE, SK_HANDLER, set_dd_showresult},
    // e
    {"eolchar", 5, SG_NONE, SK_IRRELEVANT, NB},
    {"emptycells", 9, SG_NONE, SK_HANDLER, set_emptycells},
    {"excelxlsxlargefile", W, SG_NONE, SK_HANDLER, set_excelxlsxlargefile},
    {"emftype", W, SG_NONE, SK_HANDLER, set_emftype},
    {"expr_revar", W, SG_NONE, SK_HANDLER, set_expr_revar},
    // f
    {"fastscroll", W, SG_NONE, SK_HANDLER, flag_fastscroll},
    {"floatresults", 8, SG_NONE, SK_HANDLER, set_floatresults},
    {"floatwindows", 8, SG_NONE, SK_HANDLER, set_floatwindows},
    {"fredkey", W, SG_NONE, SK_HANDLER, set_fredkey},
    {"fvwrapon", W, SG_NONE, SK_HANDLER, fv_handler},
    {"fvtrack", W, SG_NONE, SK_HANDLER, fv_handler},
    {"fvwrap", W, SG_NONE, SK_HANDLER, fv_handler},
    {"fvlabel", 5, SG_NONE, SK_HANDLER, fv_handler},
    {"flag", W, SG_DEBUG, SK_HANDLER, set_flag_table},
    // g
    {"getsockopt", W, SG_NONE, SK_HANDLER, set_getsockopt},
    {"graph_renderer", 9, SG_NONE, SK_HANDLER, set_graph_renderer},
    {"graphics", 1, SG_NONE, SK_PIECE, NB, SET_GRAPHICS},
    {"guixeqcmd", W, SG_NONE, SK_HANDLER, set_guixeqcmd},
    {"graphexttext", W, SG_NONE, SK_HANDLER, set_graphexttext},
    // h
    {"help", 1, SG_BELOW_V9, SK_NOWADAYS, NB},
    {"helpcolor", W, SG_NONE, SK_IRRELEVANT, NB},
    {"httpproxy", W, SG_NONE, SK_HANDLER, set_httpproxy},
    {"httpproxyhost", W, SG_NONE, SK_HANDLER, set_httpproxyhost},
    {"httpproxyport", W, SG_NONE, SK_HANDLER, set_httpproxyport},
    {"httpproxyauth", 10, SG_NONE, SK_HANDLER, set_httpproxyauth},
    {"httpproxyuser", W, SG_NONE, SK_HANDLER, set_httpproxyuser},
    {"httpproxypw", W, SG_NONE, SK_HANDLER, set_httpproxypw},
    {"httpsendport", W, SG_NONE, SK_HANDLER, set_httpsendport},
    {"haverdll", W, SG_NONE, SK_HANDLER, set_haverdll},
    {"haverdir", W, SG_NONE, SK_HANDLER, set_haverdir},
    // i
    {"IBM", W, SG_BELOW_V8, SK_NOWADAYS, NB},
    {"inkey", W, SG_NONE, SK_IRRELEVANT, NB},
    {"icmap", W, SG_NONE, SK_IRRELEVANT, NB},
    {"include_bitmap", W, SG_NONE, SK_IRRELEVANT, NB},
    {"importcase", W, SG_NONE, SK_HANDLER, set_importcase},
    {"irngalways64", W, SG_NONE, SK_HANDLER, flag_irngalways64},
    {"insertmode", W, SG_NONE, SK_IRRELEVANT, NB},
    // j
    {"java_heapinit", W, SG_NONE, SK_PIECE, NB, SET_JAVA_HEAPINIT},
    {"java_heapmax", W, SG_NONE, SK_PIECE, NB, SET_JAVA_HEAPMAX},
    {"java_vmpath", W, SG_NONE, SK_PIECE, NB, SET_JAVA_VMPATH},
    {"java_debugger", W, SG_DEBUG, SK_HANDLER, set_java_debugger},
    {"java_jconsole", W, SG_DEBUG, SK_HANDLER, set_java_jconsole},
    {"java_http", W, SG_DEBUG, SK_HANDLER, set_java_http},
    // k
    {"kavucache", 4, SG_NONE, SK_HANDLER, set_kavucache},
    {"kavulnum", W, SG_NONE, SK_HANDLER, flag_kavulnum},
    {"kavudebug", W, SG_NONE, SK_HANDLER, flag_kavudebug},
    {"kavustrict", W, SG_NONE, SK_HANDLER, flag_kavustrict},
    {"kavukofirst", W, SG_NONE, SK_HANDLER, flag_kavukofirst},
    {"kavuoptimize", W, SG_NONE, SK_HANDLER, flag_kavuoptimize},
    {"kavufavor", 4, SG_NONE, SK_HANDLER, set_kavufavor},
    {"kavulibs", W, SG_NONE, SK_HANDLER, set_kavulibs},
    // l
    {"level", 1, SG_NONE, SK_HANDLER, set_level},
    {"linegap", 5, SG_NONE, SK_HANDLER, set_linegap},
    {"linesize", 2, SG_NONE, SK_HANDLER, line_page_current},
    {"locale_ui", W, SG_NONE, SK_HANDLER, set_locale_ui},
    {"locale_functions", 8, SG_NONE, SK_HANDLER, set_locale_functions},
    {"locksplitters", 9, SG_NONE, SK_HANDLER, set_locksplitters},
    {"linestyleend", W, SG_NONE, SK_HANDLER, set_linestyleend},
    {"log", 2, SG_BELOW_V7, SK_HANDLER, line_page_next},
    {"loghelp", W, SG_NONE, SK_HANDLER, set_loghelp},
    {"logtype", 4, SG_NONE, SK_HANDLER, set_logtype},
    {"lstretch", W, SG_NONE, SK_HANDLER, show_l},
    // m
    {"matsize", 3, SG_NONE, SK_HANDLER, set_matsize},
    {"maxdb", W, SG_NONE, SK_HANDLER, set_maxdb},
    {"maxbezierpath", 6, SG_NONE, SK_IRRELEVANT, NB},
    {"maxiter", W, SG_NONE, SK_HANDLER, set_maxiter},
    {"maxobs", 4, SG_NONE, SK_HANDLER, set_old_limits},
    {"memory", 3, SG_NONE, SK_HANDLER, set_memory},
    {"maxvar", W, SG_NONE, SK_HANDLER, set_maxvar},
    {"more", 2, SG_NONE, SK_HANDLER, set_more},
    {"mapsymbols", W, SG_NONE, SK_HANDLER, flag_mapsymbols},
    {"min_memory", W, SG_NONE, SK_HANDLER, set_min_memory},
    {"max_memory", W, SG_NONE, SK_HANDLER, set_max_memory},
    {"marginscmd", W, SG_NONE, SK_HANDLER, flag_marginscmd},
    {"marginsatvars", W, SG_NONE, SK_HANDLER, set_marginsatvars},
    {"marginsdxvars", W, SG_NONE, SK_HANDLER, set_marginsdxvars},
    {"marginsmvars", W, SG_NONE, SK_HANDLER, set_marginsmvars},
    {"marginsrevars", W, SG_NONE, SK_HANDLER, set_marginsrevars},
    {"moveunlink", W, SG_NONE, SK_HANDLER, flag_moveunlink},
    // n
    {"netdebug", W, SG_NONE, SK_HANDLER, flag_netdebug},
    {"niceness", W, SG_NONE, SK_HANDLER, set_niceness},
    {"notifyuser", W, SG_NONE, SK_IRRELEVANT, NB},
    // o
    {"obs", 2, SG_NONE, SK_HANDLER, set_obs},
    {"old_maxvar", 4, SG_NONE, SK_HANDLER, set_old_limits},
    {"odbcdriver", W, SG_NONE, SK_HANDLER, set_odbcdriver},
    {"output", 2, SG_NONE, SK_HANDLER, set_output},
    // p
    {"pagesize", 2, SG_NONE, SK_HANDLER, line_page_current},
    {"postunlinktimeout", W, SG_NONE, SK_HANDLER, set_postunlinktimeout},
    {"processors", 9, SG_NONE, SK_HANDLER, set_processors},
    {"procs_use", W, SG_NONE, SK_HANDLER, set_processors},
    {"plot", W, SG_BELOW_V8, SK_HANDLER, set_plot},
    {"pinnable", W, SG_NONE, SK_HANDLER, set_pinnable},
    {"persistfv", W, SG_NONE, SK_UNAVAILABLE, NB},
    {"persistvtopic", 9, SG_NONE, SK_UNAVAILABLE, NB},
    {"pollrate", W, SG_NONE, SK_HANDLER, set_pollrate},
    {"polltime", W, SG_NONE, SK_HANDLER, set_polltime},
    {"playsnd", W, SG_NONE, SK_IRRELEVANT, NB},
    {"prefix", 1, SG_BELOW_V8, SK_HANDLER, set_prefix_old},  // the old handler
    {"prefix", W, SG_V8, SK_HANDLER, set_prefix},        // the current handler
    {"printcolor", W, SG_NONE, SK_HANDLER, set_printcolor},
    {"profiling", W, SG_NONE, SK_PIECE, NB, SET_PROFILING},
    {"pformat", W, SG_NONE, SK_HANDLER, format_p},
    // r
    {"regress", W, SG_DEBUG, SK_HANDLER, set_update_oride},
    {"rmsg", 1, SG_NONE, SK_HANDLER, flag_rmsg},
    {"rssmat", W, SG_NONE, SK_HANDLER, set_rssmat},
    {"reventries", 7, SG_NONE, SK_HANDLER, set_reventries},
    {"revwindow", 6, SG_NONE, SK_IRRELEVANT, NB},
    {"revkeyboard", 6, SG_NONE, SK_IRRELEVANT, NB},
    {"result_refresh_rate", W, SG_NONE, SK_HANDLER, set_result_refresh_rate},
    {"rngstate", W, SG_NONE, SK_RNGSTATE, NB},
    {"rngstate_kiss32", W, SG_NONE, SK_HANDLER, set_rngstate_kiss32},
    {"rngstate_mt64", W, SG_NONE, SK_HANDLER, set_rngstate_mt64},
    {"rngstate_mt64s", W, SG_NONE, SK_HANDLER, set_rngstate_mt64s},
    {"rngstream", W, SG_NONE, SK_HANDLER, set_rngstream},
    {"rngjumplen", W, SG_DEBUG, SK_HANDLER, set_rngjumplen},
    {"rng", W, SG_NONE, SK_HANDLER, set_rng},
    // s
    {"scheme", W, SG_NONE, SK_HANDLER, set_scheme},
    {"scrollbufsize", W, SG_NONE, SK_HANDLER, set_scrollbufsize},
    {"smoothfonts", 7, SG_NONE, SK_IRRELEVANT, NB},
    {"searchdefault", 7, SG_NONE, SK_HANDLER, set_searchdefault},
    {"seed0", W, SG_NONE, SK_HANDLER, set_seed0},
    {"seed", 2, SG_NONE, SK_SEED, NB},
    {"seed_kiss32", W, SG_NONE, SK_HANDLER, set_seed_kiss32},
    {"seed_mt64", W, SG_NONE, SK_HANDLER, set_seed_mt64},
    {"seed_mt64s", W, SG_NONE, SK_HANDLER, set_seed_mt64s},
    {"segmentsize", W, SG_NONE, SK_HANDLER, set_segmentsize},
    {"sortseed", W, SG_NONE, SK_HANDLER, set_sortseed},
    {"smalldlg", W, SG_NONE, SK_HANDLER, set_smalldlg},
    {"sformat", W, SG_NONE, SK_HANDLER, format_s},
    {"showbaselevels", 8, SG_NONE, SK_HANDLER, show_b},
    {"showemptycells", 9, SG_NONE, SK_HANDLER, show_e},
    {"showomitted", 8, SG_NONE, SK_HANDLER, show_o},
    // t
    {"term", W, SG_NONE, SK_IRRELEVANT, NB},
    {"textsize", 2, SG_NONE, SK_HANDLER, set_textsize},
    {"timeout1", W, SG_NONE, SK_HANDLER, set_timeout1},
    {"timeout2", W, SG_NONE, SK_HANDLER, set_timeout2},
    {"tol", W, SG_DEBUG, SK_HANDLER, set_tol},
    {"trace", 2, SG_NONE, SK_HANDLER, set_trace},
    {"tracecode", W, SG_NONE, SK_HANDLER, set_tracecode},
    {"tracetime", W, SG_NONE, SK_HANDLER, set_tracetime},
    {"tracedepth", 6, SG_NONE, SK_HANDLER, set_tracedepth},
    {"tracehilite", 6, SG_NONE, SK_HANDLER, set_tracehilite},
    {"traceindent", 6, SG_NONE, SK_HANDLER, flag_traceindent},
    {"traceexpand", 6, SG_NONE, SK_HANDLER, flag_traceexpand},
    {"tracenumber", 6, SG_NONE, SK_HANDLER, flag_tracenumber},
    {"tracesep", 6, SG_NONE, SK_HANDLER, flag_tracesep},
    {"type", 2, SG_NONE, SK_HANDLER, set_type},
    // u
    {"unlinktimeout", W, SG_NONE, SK_HANDLER, set_unlinktimeout},
    {"update_oride", W, SG_DEBUG, SK_HANDLER, set_update_oride},
    {"update_query", W, SG_NONE, SK_HANDLER, flag_update_query},
    {"update_interval", W, SG_NONE, SK_HANDLER, set_update_interval},
    {"update_prompt", W, SG_NONE, SK_HANDLER, flag_update_prompt},
    // v
    {"varabbrev", W, SG_NONE, SK_HANDLER, flag_varabbrev},
    {"varlabelpos", 6, SG_NONE, SK_IRRELEVANT, NB},
    {"varwindow", 6, SG_NONE, SK_IRRELEVANT, NB},
    {"varkeyboard", 6, SG_NONE, SK_IRRELEVANT, NB},
    {"video", 1, SG_BELOW_V8, SK_NOWADAYS, NB},
    {"virtual", 3, SG_NONE, SK_HANDLER, set_virtual},
    {"vxvarpar", W, SG_VX, SK_HANDLER, set_vxvarpar},
    {"vx", W, SG_DEBUG_VX, SK_HANDLER, set_par_threshold},
    // x
    {"xptheme", W, SG_NONE, SK_HANDLER, set_xptheme},
};

// Evaluated for the matching pass and again when find_row looks up a routed word, so both see the
// same rules.
bool gate_open(set_gate g)
{
    switch (g) {
    case SG_NONE: return true;
    case SG_DEBUG: return interp.debug != 0;
    case SG_BELOW_V7: return interp.version < 700;
    // SG_BELOW_V8 and SG_V8 split the versions without gap or overlap: 799 opens the first and 800
    // the second. The two prefix rows depend on this, since exactly one of them is live at a time.
    // Below 800 the letter p alone is enough to reach the old handler; from 800 on the whole word
    // prefix is needed.
    case SG_BELOW_V8: return interp.version < 800;
    case SG_BELOW_V9: return interp.version < 900;
    case SG_V8: return interp.version >= 800;
    case SG_VX: return edition::is_vx;
    // Both conditions must hold, so the vx row stays hidden in the VX edition too until debug is
    // switched on, whereas vxvarpar needs the edition alone.
    case SG_DEBUG_VX: return edition::is_vx && interp.debug != 0;
    }
    // Reached only with a value that is no enumerator handled above; such a gate counts as closed.
    return false;
}

// A row is live when its gate is open and it has something to run.
bool row_live(const set_word &w)
{
    // The gate comes first, so a row that is closed is out whatever its kind.
    if (!gate_open(w.gate))
        return false;
    // Rows that print a note or are routed are live on their gate alone, because their null
    // handler is intended. For the two calling kinds a null function hides the row: with nothing
    // registered for SET_GRAPHICS, the word graphics is reported as not recognized instead of
    // calling through null.
    return (w.kind != SK_HANDLER && w.kind != SK_PIECE) || handler_of(w) != nullptr;
}

// Checks the spelling only; the caller has to test row_live as well.
bool row_matches(const set_word &w, const char *token)
{
    // A positive minimum is used as it stands. The tracedepth row has 6, so traced is enough,
    // while trace, with 5 letters, is too short for it and is left to the trace row.
    int min = w.min == W ? (int)std::strlen(w.word) : w.min;
    return cmd_abbrev_match(token, w.word, min) != 0;
}

// The row of a word in the list, skipping rows without a handler; null when
// none. The seed and rngstate rows go on to the handler they route to.
const set_word *find_row(const char *word)
{
    // Compares whole words, without abbreviations, so seed_mt64 cannot land on seed_mt64s. Closed
    // rows are passed over, which lets a word that is listed twice resolve to the row that is
    // valid now.
    for (const set_word &w : words)
        if (std::strcmp(w.word, word) == 0 && row_live(w))
            return &w;
    return nullptr;
}

// Runs the handler of a word that the program itself composed, not one that was typed. The result
// is the handler's code, or -1 when nothing could be run.
int run_named(const char *word)
{
    const set_word *w = find_row(word);
    // Refuses the routed and note kinds too. Their handler is null, and a routed row reached from
    // here would have to be routed once more.
    if (!w || (w->kind != SK_HANDLER && w->kind != SK_PIECE))
        return -1;
    // Not null at this point, since find_row returns live rows only and the kind has just been
    // checked.
    return handler_of(*w)();
}

// Accepts an outdated setting without doing anything and returns 0, so a script that still
// contains it is not stopped by this code. The rest of the command is not read. The text shows the
// row's full word and not what was typed: under version 8, set h prints (-set help- is irrelevant
// nowadays).
int note(const set_word &w)
{
    interp.output_level = LEVEL_TEXT;
    std::string s;
    if (w.kind == SK_UNAVAILABLE) {
        disp_text("This feature is no longer available.");
        return 0;
    }
    s = "(-set ";
    s += w.word;
    // Everything other than SK_NOWADAYS gets the second wording. That is right only because set()
    // sends no other kinds here than the three notes, and SK_UNAVAILABLE has already returned.
    s += w.kind == SK_NOWADAYS ? "- is irrelevant nowadays)\n" : "- irrelevant in this version of Korva)\n";
    disp_text(s.c_str());
    return 0;
}

// The generator in force, as the suffix of its handlers' words.
std::string generator_suffix()
{
    // The position in this list is the number that rng_current() reports, so the order must follow
    // that numbering, and the number must lie between 0 and 3. Each suffix must also match the end
    // of a seed_ and an rngstate_ word in the table, or the route finds no row.
    static const char *const suffix[] = {"", "kiss32", "mt64", "mt64s"};
    // Index 0 gives an empty suffix. The composed word is then seed_ or rngstate_, which no row
    // carries, so run_named answers -1.
    return suffix[rng_current()];
}

// Runs a routed row (seed, rngstate) through the row of the generator in
// use; -1 when the table has no such row.
int run_routed(const set_word &w)
{
    // One of the two versions being under 320 is enough: with 310 in either, set seed 5 runs
    // set_seed0 whatever generator is in use. The test covers seed only; rngstate follows the
    // generator under every version.
    if (w.kind == SK_SEED && (interp.version < 320 || set_user_version() < 320))
        return run_named("seed0");
    // With mt64 in use, seed becomes seed_mt64 and rngstate becomes rngstate_mt64. Adding a
    // generator therefore takes a suffix and two table rows, with no change here.
    std::string target = (w.kind == SK_SEED ? "seed_" : "rngstate_") + generator_suffix();
    return run_named(target.c_str());
}

// Builds the message from the word as typed, since there is no row to take a full name from: foo
// gives -set foo- not allowed; 'foo' not recognized. Its return value ends the set command with
// code 199.
int not_recognized(const char *token)
{
    interp.output_level = LEVEL_ERROR;
    std::string s = "-set ";
    s += token;
    s += "- not allowed; '";
    s += token;
    s += "' not recognized\n";
    disp_text(s.c_str());
    return 199;
}

}  // namespace

// Static storage starts out as null pointers before any initializer with code runs, so a
// registration made during program start is not wiped out afterwards. A slot that stays null makes
// its row count as absent.
int (*set_pieces[SET_SLOT_COUNT])();

int set_user_version() { return interp.user_version; }

// Handles one complete set command and leaves at the first row that answers.
int set()
{
    // Checked before any token is taken, so under a by prefix even set alone is refused with 190.
    if (interp.by_phase != 0)
        return err_report(190);
    const char *t = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (!*t) {
        // set alone is query.
        const cmd_entry *q = cmd_match_entry("query", true);
        // The entry is called with its own stored argument, the same way the query command would
        // be run by name.
        if (q && q->handler)
            return q->handler(q->arg);
        // Without a usable query entry, set alone does nothing and still succeeds.
        return 0;
    }
    // From here on the word is held as a copy of its own, so matching and the final message do not
    // rely on the parser's pointer. It is not empty, which makes reading token[0] below
    // meaningful.
    std::string token = t;
    // The order decides where two rows accept the same text. Both kavucache and kavufavor have a
    // minimum of 4, so kavu fits either and goes to kavucache, which stands first; kavuf fits only
    // the second. Look for such overlaps before moving a row or lowering a minimum.
    for (const set_word &w : words) {
        if (w.word[0] != token[0] || !row_live(w) || !row_matches(w, token.c_str()))
            continue;
        switch (w.kind) {
        case SK_HANDLER:
        case SK_PIECE:
            // Returns whatever the handler returns, an error included; a failing handler does not
            // make the search try another row.
            return handler_of(w)();
        case SK_SEED:
        case SK_RNGSTATE: {
            int rc = run_routed(w);
            // A negative value is reserved for no row found. A handler reached by this route must
            // therefore return 0 or a positive code, or its result would be lost and the word
            // reported as unknown.
            if (rc >= 0)
                return rc;
            continue;  // no row serves it: the word is not recognized
        }
        // Takes the three kinds that only print: SK_NOWADAYS, SK_IRRELEVANT and SK_UNAVAILABLE.
        default:
            return note(w);
        }
    }
    return not_recognized(token.c_str());
}

// Has the one-argument shape in which command entries are called, as with query above; the
// argument is ignored.
int set_cmd_entry(int) { return set(); }
