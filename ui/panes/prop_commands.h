// The command lines that the Properties pane's edits become. Every text the
// user typed goes through the quoting helper (cmd_quote.h), so that the line's macro
// expansion and tokenizer leave it as typed (a `$` or `` ` `` starts no
// macro, a `"` ends no string, a line end starts no second command).
//
// The builders check the value first; a refused value is explained in a
// message box and the builder returns 198 with no command. Labels and
// notes are refused only when no string token holds them (a NUL byte,
// compound quotes that do not pair up).
#pragma once
#include <string>

class QWidget;

// rename OLD NEW.
int prop_cmd_rename(QWidget *owner, const std::string &old_name, const std::string &new_name, std::string *out);
// label variable NAME "LABEL" (compound quotes when the label holds `"`).
int prop_cmd_label_variable(QWidget *owner, const std::string &name, const std::string &label, std::string *out);
// recast TYPE LIST: the type among those the selection allows (strings:
// str and strL, or str# of 1 to 2045; numbers: float, double, long, int,
// byte); blanks trimmed from both ends of the type and the list.
int prop_cmd_recast(QWidget *owner, const std::string &list, const std::string &type, bool strings,
                    std::string *out);
// format FMT LIST: a display format the kernel accepts for the kind.
int prop_cmd_format(QWidget *owner, const std::string &list, const std::string &format, bool strings,
                    std::string *out);
// The format as the command line's word: a date format's literal
// characters (!$, !`, !\) escaped by the quoting rule, so that the line's
// macro expansion leaves the format as typed. 0, or 198 when no line
// carries it whole (nothing may then be submitted).
int prop_format_word(const std::string &format, std::string *out);
// label values LIST NAME (an empty name detaches the value labels).
int prop_cmd_label_values(QWidget *owner, const std::string &list, const std::string &name, std::string *out);
// Notes of an owner (a variable or _dta): note 0 adds one and another
// number replaces that note, by the line of notes_set_line (the notes
// dialog's too); an emptied note is dropped (notes drop OWNER in #).
int prop_cmd_note(QWidget *owner, const std::string &owner_name, int note, const std::string &text,
                  std::string *out);
// label data "LABEL".
int prop_cmd_label_data(QWidget *owner, const std::string &label, std::string *out);
