// The interface texts in the language in force, looked up by kind ("menu",
// "ui_core", "ui_ex", ...) and key.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

// The text of key into out (size - 1 bytes at most, terminated); out holds
// the key itself when it has no text. Null for a null key.
char *host_text(const char *kind, const char *key, char *out, size_t size);
// The text of key with its arguments filled in (conversions such as
// "%s %d" say how each is rendered); out, or null when the formatting
// fails or the key is null.
char *host_text_format(char *out, size_t size, const char *kind, const char *key, const char *conversions,
                       va_list args);

// The one-line message of a return code without its line end (909 "op.
// sys. refuses to provide memory"), or null for a code whose message is
// not one line.
const char *host_text_error(int rc);

// The locale the interface texts are in ("de_DE", ...; "" for the
// default).
const std::string &host_text_locale();
// host_text_format with the arguments given in the call.
char *host_text_printf(char *out, size_t size, const char *kind, const char *key, const char *conversions, ...);
