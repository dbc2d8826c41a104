// The set command: the dispatcher over the ordered list of setting words,
// the conventions every setting handler shares (permanently and once, the
// "preference recorded" line, frozen settings) and the shared argument
// readers. Setting handlers take no parameters, read their arguments from
// the global parse context (interp.parse) positioned behind the setting
// word, and return a return code. The word list lives in set_cmd_table.cpp:
// each row names its handler, `int set_<name>()`, or the slot of an area
// above (set_pieces); groups of settings declare their handlers in their own
// headers (kernel/interp/settings_*.h), and a row whose handler is null is
// skipped as if the word were absent.
#pragma once
#include <cstdint>

#include "kernel/interp/core/parse_ctx.h"

// ---- the command ----

// Handler of the set command (no parameters; the line is in interp.parse).
// With nothing after the word it runs query.
int set();

// The setting handlers of the areas above the settings: each such area puts
// its handler into its slot when it registers. The word's row in the list
// names the slot; with the slot empty the row is passed over as if the word
// were absent.
enum set_slot : int {
    SET_GRAPHICS,          // graphics (graphics)
    SET_JAVA_HEAPINIT,     // java_heapinit (java)
    SET_JAVA_HEAPMAX,      // java_heapmax (java)
    SET_JAVA_VMPATH,       // java_vmpath (java)
    SET_PROFILING,         // profiling (the class system)
    SET_SLOT_COUNT
};
extern int (*set_pieces[SET_SLOT_COUNT])();

// ---- the shared conventions ----

// Options only may follow: permanently and once (each from 4 characters).
// Both given: the combination message and 198. Any other option: 198.
int set_opt_perm_once(uint8_t *permanent, uint8_t *once);
// The same with permanently only.
int set_opt_perm(uint8_t *permanent);
// "({cmd:set <word>} preference recorded)" in the text style.
void set_pref_recorded_msg(const char *word);
// The frozen-setting paragraph for the word; returns 791.
int setting_frozen_msg(const char *word);
// Records a setting: section/name = text through the window preferences.
// 0, or the code after the message when the settings file could not be
// written (winpref_record).
int set_record(const char *section, const char *name, const char *text);
// Records "%d" of value under "set_w"/word; as set_record.
int set_record_int(const char *word, int value);
// The end of a setting whose value v is chosen: the options read
// (permanently only), then *dst = v and, with permanently, v recorded
// under word and said so. 0, or the options' code with *dst untouched, or
// the record's code.
template <class T>
int set_keep_value(const char *word, T *dst, int v)
{
    uint8_t perm = 0;
    if (int rc = set_opt_perm(&perm))
        return rc;
    *dst = static_cast<T>(v);
    if (perm) {
        if (int rc = set_record_int(word, v))
            return rc;
        set_pref_recorded_msg(word);
    }
    return 0;
}
// Parses the rest of the line with every element refused (options too);
// its code.
int set_rest_empty();
// Parses the rest of the line allowing options only; its code.
int set_options_only();

// The four frozen flags of the memory settings (raised by once, lowered
// only when the program ends) are perm_settings.niceness_once,
// min_memory_once, max_memory_once and segmentsize_once
// (kernel/interp/settings/startup_prefs.h), where start-up reads them too.

// The user version (c(userversion)) times 100: interp.user_version.
int set_user_version();

// ---- the shared readers ----

// Separator sets of the readers: the full set, and the numeric set (the full
// set without minus and plus, so that a sign stays inside a number).
extern const char SET_SEP_FULL[];
extern const char SET_SEP_NUM[];

// set_int_arg flag bits.
enum : int {
    SET_INT_LAST = 1,      // nothing may follow the number
    SET_INT_NEGATIVE = 2,  // negative values allowed
    SET_INT_ZERO = 8,      // zero allowed
    SET_INT_NO16 = 16,     // no check against the 16-bit range
};

// Reads an integer into value; result16 (may be null) receives it after the
// 16-bit range check (-32,768 .. 32,766; outside it 1000). 0, 198 or 1000.
int set_int_arg(int32_t *value, int32_t *result16, int flags);
// Reads one integer; does not look at what follows. 0 or 198.
int set_number(int32_t *value);
// Reads "on" or "off" (exactly) into flag; with only set nothing may
// follow. 0, 100 or 198.
int set_on_off(parse_ctx *ctx, uint8_t *flag, uint8_t only);
// The generic on/off setting that accepts permanently (registry value
// "set_w"/word).
int set_flag_permanent(const char *word, uint8_t *flag);
// An on/off setting always recorded.
int set_flag_recorded(const char *word, uint8_t *flag);

// ---- single settings of the shared group ----

int set_blockshell();
int set_expr_revar();
int set_kavufavor();
int set_output();
int set_update_interval();
int set_httpproxy();

// Values of the shared group that have no other home (blockshell lives in
// ksettings, httpproxy in proxy_prefs, the other recordable flags in
// interp_state and perm_settings).
struct set_shared_state {
    uint8_t graphics = 1;       // set graphics
    uint8_t expr_revar = 0;     // names read as factor-variable terms by the expression compiler
    uint8_t buildfvinfo = 1, coeftabresults = 1, compactvarlist = 1, irngalways64 = 0;
    uint8_t marginscmd = 0, kavudebug = 0, kavulnum = 0, kavuoptimize = 1;
    int32_t linegap = 1;        // gap between Results lines, 0..10 (the Results window's)
    uint32_t display_changes = 0; // advanced whenever number displays must be redrawn
    int32_t graph_renderer = 1;   // 0 GDI, 1 GDI+, 2 Direct2D (never usable on this host)
    uint8_t direct2d_usable = 0;  // Direct2D was found usable when "default" was chosen
};
extern set_shared_state set_shared;
