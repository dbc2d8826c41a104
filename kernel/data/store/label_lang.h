// Label languages: a dataset may carry its variable labels, value-label
// attachments and dataset label in several languages. The current
// language's labels sit in the ordinary places; those of the other
// languages are parked in characteristics, so that they travel with the
// dataset through its files:
//
//   _dta[_lang_c]          the current language
//   _dta[_lang_list]       the defined languages, separated by blanks
//   var[_lang_v_<lang>]    the variable's label in a parked language
//   var[_lang_l_<lang>]    the value-label set it carries in that language
//   _dta[_lang_v_<lang>]   the dataset label in that language
//
// Without any language characteristics the one language is "default".
#pragma once
#include <string>
#include <vector>

constexpr int LANG_MAX = 100;        // languages at most
constexpr int LANG_NAME_MAX = 24;    // characters of a language name

// 0 for a valid language name (a name of at most 24 characters), else 198,
// with "<name> invalid name" when noisy.
int lang_name_check(const char *name, bool noisy);
// Resets both language characteristics to "default" when either is missing.
void lang_ensure();
void lang_reset_default();
// The current language.
std::string lang_current();
// The valid language names among the first 100 words of a text, in order.
std::vector<std::string> lang_list_parse(const char *text);
// The defined languages in ascending byte order.
std::vector<std::string> lang_list_sorted();
bool lang_exists(const std::string &name);
// The first defined language other than name; 1 (and empty) when none.
int lang_other(std::string &out, const std::string &name);
// False when the name was added or was listed already; true when 100
// languages are defined (nothing changes).
bool lang_list_add(const std::string &name);
// True when the name was listed and is now removed.
bool lang_list_remove(const std::string &name);
void lang_list_rename(const std::string &old_name, const std::string &new_name);

// Parks the labels in the ordinary places under the language, loads the
// parked labels of a language into the ordinary places, or deletes the
// parked labels of a language.
void lang_save_current(const std::string &lang);
void lang_restore(const std::string &lang);
void lang_clear_saved(const std::string &lang);

// True when the value-label set is attached to a variable in the current
// language or, with two or more languages defined, in a parked one.
bool vlab_used_by_language(const char *name);

// The languages' list as stored: the names separated by blanks, "default"
// when there are none.
std::string lang_list_text(const std::vector<std::string> &names);
// Makes name the current language (the characteristic only).
void lang_set_current(const std::string &name);
