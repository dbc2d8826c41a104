// Localised interface texts: lookup by kind and key in ".resource" text
// files along the ado path, the per-kind cache with the key itself as the
// fallback, the per-index result slots, messages with arguments formatted
// for the interface locale, and the list of languages with text files.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

constexpr size_t L10N_FORMAT_BUFFER = 10584;   // the message work and result buffers
constexpr size_t L10N_PIECE_MAX = 5291;        // longest format text and piece

using l10n_map = std::map<std::string, std::string>;

// One table of result slots: buffers of slot_size bytes by index, each
// allocated on first use and kept.
struct l10n_slot_table {
    char **slots = nullptr;
    int32_t length = 0;
};

struct l10n_state {
    std::string locale_id;     // e.g. de_DE; read once, replaced by l10n_locale_set
    std::string language;      // "en" when unknown
    std::string country;       // "US" when unknown
    bool locale_ready = false;
    std::map<std::string, l10n_map> cache;      // kind -> key -> text
    std::set<std::string> languages;            // codes with a text file, "default" always
    std::string read_position;                  // code that l10n_copy_name returns next
    bool read_at_end = true;
    std::set<std::string> prefixes;             // "dlg_", "menu_", "ui_core_", "ui_ex_"
    bool resources_loaded = false;              // the language list was gathered
    l10n_slot_table menu, ui_core, ui_ex, ui_ex_format;
    char menu_fallback[256] = {}, ui_core_fallback[256] = {};
    char ui_ex_fallback[1024] = {}, ui_ex_format_fallback[1024] = {};
    char result[L10N_FORMAT_BUFFER] = {};       // l10n_quote_format without a buffer
};

extern l10n_state l10n;

// The localised text of key in kind into out (size - 1 bytes at most,
// terminated); out holds the key itself when it is not found. Null for a
// null key (out untouched).
char *l10n_text(const char *kind, const char *key, char *out, size_t size);
// l10n_text of kind "menu", "ui_core" or "ui_ex" into slot index of that
// kind's table (or its fallback buffer); returns the slot.
char *l10n_menu(int index, const char *key);
char *l10n_ui_core(int index, const char *key);
char *l10n_ui_ex(int index, const char *key);
// l10n_quote_format of kind "ui_ex" into slot index of its own table.
char *l10n_ui_ex_format(int index, const char *key, const char *conversions, ...);
// The localised message of key with arguments (conversions such as "%s %d"
// say how each argument is rendered); out, or the static buffer when out is
// null; null when the formatting fails or the key is null.
char *l10n_format(char *out, size_t size, const char *kind, const char *key,
                  const char *conversions, ...);
char *l10n_quote_format(char *out, size_t size, const char *kind, const char *key,
                        const char *conversions, va_list args);
// Formats a text of quoted pieces (the pattern, then its arguments); out or null.
char *loc_format_args(char *out, size_t size, const char *text);
// Formats an ICU message pattern with count arguments for the interface
// locale; 0 with the result in out, or -1.
int l10n_message_format(const char *pattern, char **arguments, int count, char *out, size_t size);
// The buffer of slot index (size bytes, 1 when 0), or null when refused.
char *l10n_slot(l10n_slot_table *table, int index, size_t size);
// The interface language and country (computed first when needed).
const char *l10n_language();
const char *l10n_country();
// Registers one text file for the language list.
void l10n_languages(const char *path);
// Hands every ".resource" file of every ado-path folder and of its
// "resource" subfolder to the interface-text language list. True when the
// path was walked; false when the ado-path text could not be had.
bool ui_resources_load();
// Sets the read position of the language list to its first code.
void l10n_names_first();
// Copies the code at the read position into out and advances; null at the end.
char *l10n_copy_name(char *out, size_t size);
// Adds the entries of a file to map (never replacing a key); the number of
// entries read, 0 when the file cannot be opened. first_only stops after
// the first entry.
int l10n_parse_file(const char *path, l10n_map &map, int first_only);
// Replaces the interface locale identifier (empty: the setting, else the
// system's default), recomputes language and country and empties the cache.
void l10n_locale_set(const char *id);
// Empties the cache (the program's end).
void l10n_cache_clear();
