// set handlers of the output and display settings: decimal point, log type,
// factor-variable wrapping and labels, line and page size, confidence
// levels, Results line gap, empty cells, the show options of coefficient
// tables and their numeric formats.
#pragma once

int set_dp();
int set_logtype();
int set_level();
int set_clevel();
int set_linegap();
int set_emptycells();
// word_is_current is 1 when the setting word is the token the dispatcher
// has just read (fvwrap, fvwrapon, fvtrack, fvlabel).
int set_fv(int word_is_current);
// word_is_current 1: the word is the token just read (linesize, pagesize);
// 0: the next token is the word (the old forms set display and set log).
int set_line_page(int word_is_current);
// 'b' showbaselevels, 'e' showemptycells, 'l' lstretch, 'o' showomitted.
int set_show_option(char letter);
// 'c' cformat, 'p' pformat, 's' sformat.
int set_table_format(char letter);
