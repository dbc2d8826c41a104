// The desktop's entries to the do-file editor's lexer, word lists,
// encodings and runs.
#include "include/korva/host/doedit.h"

#include "kernel/winhost/doedit/doedit_encoding.h"
#include "kernel/winhost/doedit/doedit_lexer.h"
#include "kernel/winhost/doedit/doedit_run.h"
#include "kernel/winhost/doedit/doedit_words.h"

const DoLexerModule *host_doedit_lexer_module(const char *name) { return doedit_lexer_module(name); }

int host_doedit_lexer_set_classifier(int slot, doedit_word_test fn) { return doedit_lex_set_classifier(slot, fn); }

void host_doedit_word_list_set(DoWordList &list, const char *text) { list.Set(text); }

const char *host_doedit_command_words() { return doedit_command_words; }

const char *host_doedit_function_words() { return doedit_function_words; }

bool host_doedit_is_kavu_builtin(const char *word) { return lexclass_kavu_builtin(word); }

bool host_doedit_is_expr_function(const char *word) { return lexclass_expr_function(word); }

bool host_doedit_is_expr_varargs(const char *word) { return lexclass_expr_varargs(word); }

bool host_doedit_is_matrix_function(const char *word) { return lexclass_matrix_function(word); }

const doedit_open_encoding *host_doedit_open_encodings(int *count)
{
    *count = doedit_open_encoding_count;
    return doedit_open_encodings;
}

const doedit_encoding_row *host_doedit_encoding_rows(int *count)
{
    *count = doedit_encoding_row_count;
    return doedit_encoding_rows;
}

std::string &host_doedit_last_open_encoding() { return doedit_last_open_encoding; }

std::string &host_doedit_last_convert_encoding() { return doedit_last_convert_encoding; }

int64_t host_doedit_utf8_invalid_at(const char *text, size_t length) { return doedit_utf8_invalid_at(text, length); }

bool host_doedit_is_valid_utf8(const char *text, int64_t length) { return doedit_is_valid_utf8(text, length); }

bool host_doedit_convert_to_utf8(const char *text, int64_t length, const char *encoding, std::string &out)
{
    return doedit_convert_to_utf8(text, length, encoding, out);
}

bool host_doedit_open_check_silenced() { return doedit_open_check_silenced(); }

void host_doedit_open_check_silence(int state) { doedit_open_check_silence(state); }

bool host_doedit_run_line_range(const doedit_sel_facts &sel, bool to_end, int *first, int *last)
{
    return doedit_run_line_range(sel, to_end, first, last);
}

int host_doedit_run_command(int mode, std::string_view path, std::string &out)
{
    return doedit_run_command(mode, path, out);
}

int host_doedit_run_file_name(std::string &out) { return doedit_run_file_name(out); }

int host_doedit_run_write_file(const std::string &path, const std::vector<std::string> &lines)
{
    return doedit_write_run_file(path, lines);
}

int host_doedit_run_submit(int mode, const char *path) { return doedit_submit_run(mode, path); }

doedit_run_plan host_doedit_run_plan(bool path_empty, bool modified, bool read_only, bool autosave)
{
    return doedit_plan_run(path_empty, modified, read_only, autosave);
}

int host_doedit_run_read_only(const std::string &path) { return doedit_path_read_only(path); }
