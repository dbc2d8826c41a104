// set locale_ui and set locale_functions: the interface locale of the
// localised texts and the default locale of the Unicode string functions,
// each an ICU locale name or "default".
#pragma once

int set_locale_ui();
int set_locale_functions();

// 1 when ICU gives the name a three-letter language code.
int set_locale_valid(const char *name);
