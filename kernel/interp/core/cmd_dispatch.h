// The built-in command dispatcher: the command table of built-in words with
// their minimum abbreviations and gates, and the road of a word that is not
// built in (programs, plug-ins, ado-files).
#pragma once
#include <cstdint>

// Every handler takes its fixed argument only and reads the rest of the line
// from the global parse context; it returns a return code.
using cmd_handler = int (*)(int arg);

// Gates: a gated entry whose gate is closed is skipped as if absent.
enum cmd_gate : uint8_t {
    GATE_NONE = 0,
    GATE_V800,        // version in force >= 8.0
    GATE_V600,        // version >= 6.0
    GATE_BELOW_V800,  // version < 8.0
    GATE_BELOW_V600,  // version < 6.0
    GATE_BELOW_V1200, // version < 12.0
    GATE_UPDATE_ORIDE // the internal switch of set update_oride is on
};

// Extra behaviour of an entry around its handler.
enum cmd_extra : uint8_t {
    EXTRA_NONE = 0,
    EXTRA_RESULT_ZERO,   // cls, oldgprefs: 0 whatever the handler returns
    EXTRA_CHECK_ECLASS,  // 0 from the handler is reported as 301
    EXTRA_KMCL_HEADER,   // _search, lookup: the KMCL header follows the handler
    EXTRA_DI_G,          // di_g: runs only while the di_g setting is on
    EXTRA_SYNTAX,        // syntax: the parse engine follows a successful handler
    EXTRA_MARK,          // mark, markin: serial handler when processors is 1, else parallel
};

struct cmd_entry {
    const char *word;       // ASCII, case-sensitive
    int16_t min;            // minimum abbreviation, 1 .. length of word
    cmd_gate gate;
    cmd_extra extra;
    cmd_handler handler;    // null: not built, the entry is skipped as if absent
    int32_t arg;            // the handler's fixed argument
    cmd_handler alt;        // mark, markin: the parallel handler
};

// The tables reach the handlers of every area: they are written on the top
// floor and installed when the areas register; until then they are empty
// and no word is built in.
// The table, grouped by first character in dispatch order; the group of a
// word is the entries whose word begins with the word's first character.
extern const cmd_entry *cmd_table;
extern int cmd_table_size;

// The skip-mode words (block being passed over) and their minimums;
// quietly's minimum depends on the version and is handled apart.
extern const cmd_entry *cmd_skip_table;
extern int cmd_skip_table_size;

// Internal words outside the lettered groups, matched only in full.
extern const cmd_entry *cmd_exact_table;
extern int cmd_exact_table_size;

// 1 when typed is an accepted abbreviation of name: a prefix of name of at
// least min characters (case-sensitive). An empty typed word never matches.
int cmd_abbrev_match(const char *typed, const char *name, int min);
// The same with ASCII letters compared in lower case.
int cmd_abbrev_match_nocase(const char *typed, const char *name, int min);

// What the dispatcher needs of the areas above the core; each area sets
// its part when it registers. An empty hook is what the program does
// without that area.
struct dispatch_hooks {
    // Before every command: the language's resets (the committed variables,
    // the syntax context, a pending name error) and the matrix store's.
    void (*reset_language)();
    void (*reset_matrix)();
    // The parse engine that follows a successful syntax command.
    int (*syntax_parse)();
    // Whether the di_g setting is on (di_g runs only then).
    bool (*di_g_on)();
    // Whether the internal switch of set update_oride is on (it opens the
    // gate GATE_UPDATE_ORIDE).
    bool (*update_oride_on)();
    // ".name ...": a class member command; its return code.
    int (*member_command)();
    // "{": a brace block, in skip mode too.
    int (*brace_block)(int arg);
    // "!": the shell.
    int (*shell)(int arg);
    // A word that is not built in: programs, plug-ins, ado-files.
    int (*not_built_in)();
};
extern dispatch_hooks dispatch_hook;

// Dispatches interp.command_word with the parse position just after it;
// returns the handler's return code.
int cmd_dispatch_builtin();

// The entry that would run for a word under the current version and
// switches (normal dispatch), or null when the word goes to program lookup.
const cmd_entry *cmd_find_entry(const char *word);
// The entry the table gives for a word under the current version and
// switches; built_only false also answers entries that have no handler
// in this build.
const cmd_entry *cmd_match_entry(const char *word, bool built_only);
// The same for skip mode; null when the word does nothing there.
const cmd_entry *cmd_find_skip_entry(const char *word);
