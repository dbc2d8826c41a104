// The interpreter commands the command table dispatches to. Every handler
// takes its fixed argument only and reads the rest of the line from the
// global parse context; it returns a return code. The file defining a
// handler includes this header, so each definition is checked against its
// one declaration here.
#pragma once

// ---- core/ ----
// version
int cmd_version(int arg);

// ---- flow/ ----
// timer clear|on|off|list [#]
int cmd_timer(int arg);
// Words old ado-files call: _gllamm_nom, and _xtarm, _xtmka, _xtmkz.
int cmd_gllamm_nom(int arg);
int cmd_xtabond_outdated(int arg);
// else and continue.
int cmd_else(int arg);
int cmd_continue(int arg);
// Dispatcher entries of if and while (is_while 1), forvalues and foreach:
// the handler of the rules of the version in force.
int cmd_if_entry(int is_while);
int cmd_forvalues_entry(int arg);
int cmd_foreach_entry(int arg);
// The built-in commands do, run, include, _dyntext, _dynweave, _dyndo: the
// dispatcher's argument is the mode.
int do_cmd(int mode);
// The exit command: exit [=exp] [, clear KORVA].
int exit_cmd(int arg);
// The push command: records the rest of the command line in the history.
int cmd_push(int arg);
// quietly (flag 1) and noisily (flag 0).
int quietly(int flag);
// capture: runs the command with nothing shown, keeps its code in _rc and
// returns 0.
int capture(int flag);
// varabbrev (flag 0) and novarabbrev (flag 1).
int varabbrev(int flag);
// nobreak (flag 0) and break (flag 1).
int nobreak(int flag);

// ---- help/ ----
// about
int cmd_about(int arg);
// chelp and man (0), HELPCHK (1); _findhlpalias.
int cmd_chelp(int check_only);
int cmd_findhlpalias(int arg);
// more: pauses the Results output as a full screen does; 1 when the pause
// was broken, else 0 (190 under by, 198 with any argument).
int cmd_more(int arg);
// beep: sounds the terminal bell; 0 (190 under by, 198 with any argument).
int cmd_beep(int arg);
// The handler of _search and lookup.
int cmd_search(int arg);

// ---- macros/ ----
// Codes of the macro definer: what the name is stored as and where the
// value goes. local, global and c_local pass theirs as the fixed argument.
enum mac_define_code {
    MAC_DEF_MACRO = 0,     // macro define: the name as typed
    MAC_DEF_LOCAL = 1,     // local: "_" + name
    MAC_DEF_GLOBAL = 2,    // global: a name beginning with "_" is refused
    MAC_DEF_RETURN = 4,    // return local: the running program's pending return()
    MAC_DEF_ERETURN = 5,   // ereturn local
    MAC_DEF_SRETURN = 6,   // sreturn local
    MAC_DEF_CLOCAL = 7,    // c_local: the caller's locals
};
// local, global and c_local (code: their definer code); macro takes none.
int mac_cmd_define(int code);
int mac_cmd_macro(int arg);
// tempvar and tempname (arg 1: temporary names) and tempfile (arg 0:
// temporary file names): each name on the line becomes a local holding a
// new name. The Break code at the end.
int cmd_tempname(int arg);
// args: locals 1, 2, ... copied into the named locals. The Break code.
int cmd_args(int arg);
// gettoken emname1 [emname2] : emname3 [, parse() quotes qed() match() bind bindcurly]
int cmd_gettoken(int arg);

// ---- parse/ ----
// _parse
int cmd_parse_groups(int arg);
// parse and tokenize.
int cmd_parse(int arg);
int cmd_tokenize(int arg);
// mark newvar [if] [in] [weight] [, zeroweight noby]; serial and parallel.
int cmd_mark(int arg);
int mark_parallel(int arg);
// markout marker [varlist] [, strok sysmissok]
int cmd_markout(int arg);
// marksample lmacname [, novarlist strok zeroweight noby]
int cmd_marksample(int arg);
// markin [if] [in] [, name(lmacname) noby]; serial and parallel.
int cmd_markin(int arg);
int markin_parallel(int arg);
// syntax: the translation of the rest of the line; 0, 197 or 950.
int cmd_syntax(int arg);

// ---- settings/ ----
// Handler of creturn (the fixed argument is unused): "list" or an
// abbreviation from "l" selects the listing; anything else 198. 0 after a
// complete listing, else the Break flag's value.
int cmd_creturn(int arg);
// Handler of memory (the rest of the line is not examined); 0, or 1 when
// the printing was interrupted by Break.
int cmd_memory(int arg);
// Handler of query (the fixed argument is unused); 0, the Break flag's
// value, or an error code after its message.
int cmd_query(int arg);
// The command-table entry's form of set (the fixed argument is unused).
int set_cmd_entry(int arg);
