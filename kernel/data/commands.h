// The data commands the command table dispatches to. Every handler takes
// its fixed argument only and reads the rest of the line from the global
// parse context; it returns a return code. The file defining a handler
// includes this header, so each definition is checked against its one
// declaration here.
#pragma once

// ---- checks/ ----
// assert exp [if] [in] [, rc0 null fast]
int cmd_assert(int arg);
// count [if] [in]
int cmd_count(int arg);

// confirm
int cmd_confirm(int arg);
// constraint
int cmd_constraint(int arg);
// debug [all | basics | sizes | term | memory | map | obstest | os | retvals
//        | kavu | class [, top summary type(#)]]
int cmd_debug(int arg);
// discard (nothing may follow)
int cmd_discard(int arg);
// _spctest compexp|xeq = exp, r(#)
// _spctest data|store varlist, r(#)
// _spctest inlinedata|inlinestore varlist, r(#) [smartsegmentlogic]
int cmd_spctest(int arg);

// ---- copies/ ----
// postfile, post, postclose and postutil.
int cmd_postfile(int);
int cmd_post(int);
int cmd_postclose(int);
int cmd_postutil(int);
// preserve [, changed].
int cmd_preserve(int);
// restore [, not | preserve]: flags 0 parses the command line.
int cmd_restore(int flags);
// _s57
int cmd_s57(int);
// snapshot save [, label()] | label # text | use # | restore # | list
// [numlist | _all] | erase numlist | _all.
int cmd_snapshot(int);

// ---- dta/ ----
// _datasignature [varlist] [if] [in] [, nodefault esample fast nonames]
int cmd_datasignature(int arg);
// _describe [varlist] [using filename] [, options].
int cmd_describe(int arg);
// save [filename] [, replace nolabel orphans dtaformat(#) all emptyok].
int cmd_save(int arg);
// use
int cmd_use(int);

// ---- files/ ----
// dir [filespec] [, wide]
int cmd_dir(int arg);
// erase filename
int cmd_erase(int arg);
// datatimer varname [=exp] [in], rep(#) [store null loop]
int cmd_datatimer(int arg);
// filefilter oldfile newfile, {from(text) to(text) | ascii2ebcdic |
// ascii2altebcdic | ebcdic2ascii} [replace]
int cmd_filefilter(int arg);

// ---- genrep/ ----
// Handlers of `by` (sort default 0) and `bysort` (sort default 1).
int cmd_by(int sort_default);
// Command entry of dyngen and _byobs; skips the block while lines are being
// passed over.
int cmd_byobs(int arg);
// expr_query (the dispatcher admits it under version 8 or later).
int cmd_expr_query(int arg);
// generate
int cmd_generate(int arg);
// replace
int cmd_replace(int arg);

// ---- merge/ ----
// _merge and _append.
int cmd_merge(int);
int cmd_append(int);

// ---- haver/ ----
// haver
int cmd_haver(int arg);

// ---- odbc/ ----
// odbc
int cmd_odbc(int arg);

// ---- show/ ----
// clist [varlist] [if] [in] [, nolabel noobs noheader doublespace display]
int cmd_clist(int arg);
// display and di_g (arg 0), _dispdyndoc (arg 1); _isexptrue.
int cmd_display(int arg);
int cmd_isexptrue(int arg);
// inspect [varlist] [if] [in]
int cmd_inspect(int arg);
// Command entry: arg 0 for list, 1 for flist (fast by default).
int cmd_list(int arg);

// ---- sort/ ----
// sort varlist [in] [, stable index(name) noparallel]
int cmd_sort(int);

// ---- store/ ----
// The built-in command char (define, list, dir, rename).
int cmd_char(int);
// _dsasys
int cmd_dsasys(int arg);
// The internal timing command _datatest.
int cmd_datatest(int arg);

// ---- textin/ ----
// infile, infix, input and insheet.
int cmd_infile(int arg);
int cmd_infix(int arg);
int cmd_input(int arg);
int cmd_insheet(int arg);

// ---- textout/ ----
// outsheet, _export_delimited and outfile.
int cmd_outsheet(int arg);
int cmd_export_delimited(int arg);
int cmd_outfile(int arg);

// ---- vars/ ----
// compress and _recast.
int cmd_compress(int);
int cmd_recast(int);
// encode varname [if] [in], generate(newvar) [label(name) noextend]
int cmd_encode(int arg);
// decode varname [if] [in], generate(newvar) [maxlength(#)]
int cmd_decode(int arg);
// expand [=]exp [if] [in] [, generate(newvar)]
int cmd_expand(int arg);
// format
int cmd_format(int);
// The handler of _label: reads the subcommand word and runs it.
int cmd_label(int arg);
// rename and _rename.
int cmd_rename(int);
// drop (keep 0) and keep (keep 1) of variables, of all variables or, with
// if or in and no varlist, of observations.
int cmd_drop_keep(int keep);
// _order varlist: the listed variables first, in list order.
int cmd_order(int);
// move a b: a to the position of b.
int cmd_move(int);

// ---- xml/ ----
// xmlsave and xmluse.
int cmd_xmlsave(int arg);
int cmd_xmluse(int arg);

// ---- xport/ ----
// fdasave [varlist using] file [if] [in] [, replace rename
//         vallabfile(xpf|sascode|both|none)]
// fdause file [, clear replace member(name) novallabels]
// fdadescribe file [, member(name)]
int cmd_fdasave(int arg);
int cmd_fdause(int arg);
int cmd_fdadescribe(int arg);
