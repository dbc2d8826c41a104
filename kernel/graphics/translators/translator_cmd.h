// The `translator` command: query lists the translators or the settings of
// one, set changes one setting, reset restores one translator's defaults.
// The value readers are shared with `gprefs`.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

int cmd_translator(int);

// Value readers of the command line (0: the field was written).
int setting_int(int32_t *field);
int setting_real(double *field, double low, double high, const char *name);
int setting_text(char *field, int capacity, const char *dflt);
int setting_text(std::string *field, int capacity, const char *dflt);
int setting_graph_scheme(int32_t *field);
int setting_on_off(uint8_t *field);
int setting_not_integer(const char *text);
int setting_invalid_option(const char *word);
// A typed word w matches s with minimum m (0: the whole word only).
bool setting_word_is(const std::string &w, const char *s, int m);

// Listing output: raw text (styles as typed), text or result lines, and a
// rule with its line end; tr_list_rule is true when Break is pending after it.
void tr_list_raw(const std::string &s);
void tr_list_text(const std::string &s);
void tr_list_result(const std::string &s);
bool tr_list_rule(const char *rule);
// The columns a value takes in a listing (a character of several bytes is
// one column, a wide one two), for the blanks that line up the next cell.
size_t tr_list_columns(const std::string &s);
