// Localised interface texts from ".resource" files.
#include "kernel/interp/settings/l10n_texts.h"

#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cerrno>
#include <climits>
#include <unistd.h>

#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "kernel/interp/help/about_cmd.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/folder_scans.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/paths.h"
#include "kernel/interp/core/files/file_open.h"

l10n_state l10n;

namespace {

// Cuts to size - 1 bytes plus the terminator, so size 4 turns "menu" into "men".
void copy_cut(char *out, size_t size, const char *text)
{
    if (size == 0)
        return;
    size_t n = std::strlen(text);
    if (n > size - 1)
        n = size - 1;
    std::memmove(out, text, n);
    out[n] = '\0';
}

// Language and country of the interface locale; the identifier is read
// first when it is empty.
void locale_compute()
{
    // A stored identifier is kept; an empty one is chosen anew from the locale_ui preference, then
    // from ICU's default.
    if (l10n.locale_id.empty()) {
        char v[80] = {};
        winpref_get("localization", "locale_ui", "", v, sizeof v);
        if (v[0])
            l10n.locale_id = v;
        else if (const char *d = uloc_getDefault())
            l10n.locale_id = d;
    }
    icu_data_dir_init();
    char lang[80] = {}, country[80] = {};
    UErrorCode err = U_ZERO_ERROR;
    uloc_getLanguage(l10n.locale_id.c_str(), lang, sizeof lang - 1, &err);
    bool ok = U_SUCCESS(err) && lang[0];
    // ICU functions return at once when handed a failure code, so err is cleared before the second
    // call.
    err = U_ZERO_ERROR;
    uloc_getCountry(l10n.locale_id.c_str(), country, sizeof country - 1, &err);
    ok = ok && U_SUCCESS(err) && country[0];
    // Language and country are taken together or not at all: "de_AT" gives de and AT, while "de"
    // alone, having no country, gives en and US.
    l10n.language = ok ? lang : "en";
    l10n.country = ok ? country : "US";
    l10n.locale_ready = true;
}

void locale_ensure()
{
    if (l10n.locale_id.empty() || !l10n.locale_ready)
        locale_compute();
}

// Gathers the language list once per run.
void resources_ensure()
{
    if (!l10n.resources_loaded) {
        ui_resources_load();
        // Set whatever ui_resources_load returned, so a load that found no search path is not
        // tried again.
        l10n.resources_loaded = true;
    }
}

// The text of a line after its key, with the escapes resolved.
std::string unescape(const char *p)
{
    std::string text;
    for (; *p; ++p) {
        if (*p != '\\') {
            text += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case '\0':
            return text;   // a backslash at the end of the line is dropped
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case 'n': text += '\n'; break;
        default: text += *p; break;   // "\\" gives "\", "\q" gives "q"
        }
    }
    return text;
}

// Looks the text up again on each call and writes it into the slot for index, so a pointer
// returned earlier for that index shows the new text. Without a slot the shared fallback buffer
// serves, until the next such call overwrites it. Null comes back only for a null key.
char *slot_text(l10n_slot_table *table, char *fallback, size_t size, int index, const char *kind,
                const char *key)
{
    char *slot = l10n_slot(table, index, size);
    if (!slot)
        slot = fallback;
    char *r = l10n_text(kind, key, slot, size);
    resources_ensure();
    return r ? slot : nullptr;
}

// A decimal integer with at most one sign that fits 64 bits.
bool integer_argument(const char *text, int64_t *value)
{
    const char *p = text;
    if (*p == '+' || *p == '-')
        ++p;
    if (!*p)
        return false;
    for (const char *q = p; *q; ++q)
        if (*q < '0' || *q > '9')
            return false;
    errno = 0;
    char *end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    // strtoll clamps a value beyond 64 bits and reports it through errno, so 9223372036854775808
    // is refused and stays a text.
    if (errno == ERANGE || *end)
        return false;
    *value = v;
    return true;
}

// Converts in two passes: the first, with no buffer, only measures, and its overflow status is the
// normal answer; the second fills a buffer with room for the terminator. Invalid UTF-8 returns
// false and leaves out unchanged.
bool to_unicode(const char *text, icu::UnicodeString &out)
{
    UErrorCode err = U_ZERO_ERROR;
    int32_t need = 0;
    u_strFromUTF8(nullptr, 0, &need, text, -1, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return false;
    std::vector<UChar> buf((size_t)need + 1);
    err = U_ZERO_ERROR;
    u_strFromUTF8(buf.data(), need + 1, nullptr, text, -1, &err);
    if (U_FAILURE(err))
        return false;
    out = icu::UnicodeString(buf.data(), need);
    return true;
}

// One printf conversion word ("%s", "%5.2f", "%ld", with any text after
// the conversion kept as written) rendered with the next argument of args.
// False for a word it cannot read safely (a "*" width, %n, wide strings).
bool render_conversion(const std::string &word, va_list &args, std::string *out)
{
    // Walks the word as flags, width, precision, length and conversion letter. For "%5.2f," that
    // is width 5, precision 2, no length and type f; directive becomes "%5.2f" and rest the comma.
    size_t i = 1;
    while (i < word.size() && std::strchr("-+ #0'", word[i]))
        ++i;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9')
        ++i;
    if (i < word.size() && word[i] == '.') {
        ++i;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9')
            ++i;
    }
    std::string length;
    while (i < word.size() && std::strchr("hlLqjzt", word[i]))
        length += word[i++];
    if (i >= word.size())
        return false;
    const char type = word[i];
    const std::string directive = word.substr(0, i + 1), rest = word.substr(i + 1);
    char buf[512];
    int n = -1;
    switch (type) {
    case '%':
        *out = "%" + rest;
        return true;
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'c':
        // The type given to va_arg has to match what the caller passed. char and short arguments
        // arrive promoted to int, so h and hh read an int as well.
        if (length.empty() || length == "h" || length == "hh")
            n = std::snprintf(buf, sizeof buf, directive.c_str(), va_arg(args, int));
        else if (length == "l")
            n = std::snprintf(buf, sizeof buf, directive.c_str(), va_arg(args, long));
        else if (length == "ll" || length == "q")
            n = std::snprintf(buf, sizeof buf, directive.c_str(), va_arg(args, long long));
        else if (length == "j")
            n = std::snprintf(buf, sizeof buf, directive.c_str(), va_arg(args, intmax_t));
        else if (length == "z")
            n = std::snprintf(buf, sizeof buf, directive.c_str(), va_arg(args, size_t));
        else if (length == "t")
            n = std::snprintf(buf, sizeof buf, directive.c_str(), va_arg(args, ptrdiff_t));
        else
            return false;
        break;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        if (length == "L")
            n = std::snprintf(buf, sizeof buf, directive.c_str(), va_arg(args, long double));
        else if (length.empty() || length == "l")
            n = std::snprintf(buf, sizeof buf, directive.c_str(), va_arg(args, double));
        else
            return false;
        break;
    case 'p':
        n = std::snprintf(buf, sizeof buf, directive.c_str(), va_arg(args, void *));
        break;
    case 's': {
        if (!length.empty())
            return false;
        const char *text = va_arg(args, const char *);
        // The string itself, laid out by the word's width and precision.
        const std::string t = text ? text : "(null)";
        // A string may be longer than buf, so it is measured first and then printed into a string
        // of the right length.
        const int need = std::snprintf(nullptr, 0, directive.c_str(), t.c_str());
        if (need < 0)
            return false;
        std::string r((size_t)need + 1, '\0');
        std::snprintf(r.data(), r.size(), directive.c_str(), t.c_str());
        r.resize((size_t)need);
        *out = r + rest;
        return true;
    }
    default:
        return false;
    }
    // snprintf returns the full length even when it cut the text, so n is held to the 511
    // characters buf can contain.
    if (n < 0)
        return false;
    *out = std::string(buf, std::min<size_t>((size_t)n, sizeof buf - 1)) + rest;
    return true;
}

}  // namespace

// Returns the number of lines accepted, repeated keys included, or 0 for a file that cannot be
// opened. Entries already in map win over those in the file, which l10n_text relies on.
int l10n_parse_file(const char *path, l10n_map &map, int first_only)
{
    // A text file is read whole: a FIFO or a device is passed over.
    const int fd = path ? file_open_whole(path, nullptr, true) : -1;
    std::FILE *f = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (!f) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    int count = 0;
    std::string line;
    int c = 0;
    while (!(first_only && count) && c != EOF) {
        line.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            line += (char)c;
        if (c == EOF && line.empty())
            break;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const char *p = line.c_str();
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '#')
            continue;
        const char *k = p;
        while (*p && *p != ' ' && *p != '=')
            ++p;
        std::string key(k, p);
        if (key.empty())
            continue;
        // Any run of spaces and equals signs separates key and text, so "ok = Yes" and "ok Yes"
        // both give ok and Yes. A text that has to begin with one of them needs a backslash before
        // it.
        while (*p == ' ' || *p == '=')
            ++p;
        map.emplace(key, unescape(p));   // the first occurrence counts
        ++count;
    }
    std::fclose(f);
    return count;
}

// Reads the files of a kind at its first lookup and keeps them in l10n.cache. The key is copied to
// out first, so a missing file or entry still shows something.
char *l10n_text(const char *kind, const char *key, char *out, size_t size)
{
    if (!key)
        return nullptr;
    copy_cut(out, size, key);
    locale_ensure();
    std::string k = kind ? kind : "";
    auto it = l10n.cache.find(k);
    if (it == l10n.cache.end()) {
        l10n_map map;
        bool found = false;
        // The order runs from most to least specific. As map keeps the first text of a key, for de
        // and AT menu_de_AT.resource overrides menu_de.resource, which overrides menu.resource;
        // each later file only fills gaps.
        const std::string names[3] = {k + "_" + l10n.language + "_" + l10n.country + ".resource",
                                      k + "_" + l10n.language + ".resource", k + ".resource"};
        for (const std::string &name : names) {
            char path[PATH_BUF_SIZE];
            if (adopath_find_resource(name.c_str(), path)) {
                found = true;
                l10n_parse_file(path, map, 0);
            }
        }
        // Without any file the kind is not remembered: the next lookup
        // searches again.
        if (!found)
            return out;
        it = l10n.cache.emplace(k, std::move(map)).first;
    }
    auto hit = it->second.find(key);
    if (hit != it->second.end())
        copy_cut(out, size, hit->second.c_str());
    return out;
}

// Returns null for a negative index or when memory runs out. The first request for an index fixes
// the length of its buffer, so a table must be used with one size throughout.
char *l10n_slot(l10n_slot_table *table, int index, size_t size)
{
    if (index < 0)
        return nullptr;
    if (index >= table->length) {
        // Grows to exactly index + 1 entries: from length 3, index 7 gives 8 pointers, of which 3
        // to 7 start null. Only the pointer array is replaced, so text buffers handed out before
        // stay valid.
        char **grown = static_cast<char **>(mem_alloc(sizeof(char *) * (size_t)(index + 1)));
        if (!grown)
            return nullptr;
        std::memset(grown, 0, sizeof(char *) * (size_t)(index + 1));
        if (table->slots) {
            std::memcpy(grown, table->slots, sizeof(char *) * (size_t)table->length);
            mem_free(table->slots);
        }
        table->slots = grown;
        table->length = index + 1;
    }
    if (!table->slots[index]) {
        table->slots[index] = static_cast<char *>(mem_alloc(size ? size : 1));
        if (table->slots[index])
            table->slots[index][0] = '\0';
    }
    return table->slots[index];
}

char *l10n_menu(int index, const char *key)
{
    return slot_text(&l10n.menu, l10n.menu_fallback, sizeof l10n.menu_fallback, index, "menu", key);
}

char *l10n_ui_core(int index, const char *key)
{
    return slot_text(&l10n.ui_core, l10n.ui_core_fallback, sizeof l10n.ui_core_fallback, index,
                     "ui_core", key);
}

char *l10n_ui_ex(int index, const char *key)
{
    return slot_text(&l10n.ui_ex, l10n.ui_ex_fallback, sizeof l10n.ui_ex_fallback, index, "ui_ex",
                     key);
}

// With the pattern "{0}: {1} rows", the conversions "%s %d" and the arguments a and 5, out becomes
// "a: 5 rows". A refused conversion word returns null, but out then already holds the unformatted
// pattern.
char *l10n_quote_format(char *out, size_t size, const char *kind, const char *key,
                        const char *conversions, va_list args)
{
    if (!key)
        return nullptr;
    if (!out) {
        out = l10n.result;
        if (size > L10N_FORMAT_BUFFER)
            size = L10N_FORMAT_BUFFER;
    }
    l10n_text(kind, key, out, size);
    resources_ensure();

    // Each argument is rendered on its own by its conversion word and handed
    // to the message formatter whole: a file name, a command or a typed
    // text holding quotes, compound quotes or braces stays one argument.
    // The pattern is text, not a format of its own: a "%" in it takes no
    // argument.
    std::string pattern = out;
    if (pattern.size() > L10N_PIECE_MAX)
        pattern.resize(L10N_PIECE_MAX);
    const std::string conv = conversions ? conversions : "";
    std::vector<std::string> rendered;
    bool added = false;
    va_list copy;
    // render_conversion advances the list it is given, so it works on a copy, passed by reference
    // from word to word, and the caller's args stay unread.
    va_copy(copy, args);
    bool ok = true;
    size_t pos = 0;
    while (ok && pos < conv.size()) {
        while (pos < conv.size() && conv[pos] == ' ')
            ++pos;
        size_t end = conv.find(' ', pos);
        if (end == std::string::npos)
            end = conv.size();
        const std::string word = conv.substr(pos, end - pos);
        pos = end;
        if (word.empty() || word[0] != '%')
            continue;
        std::string piece;
        if (!render_conversion(word, copy, &piece)) {
            ok = false;
            break;
        }
        if (piece.size() > L10N_PIECE_MAX)
            piece.resize(L10N_PIECE_MAX);
        rendered.push_back(std::move(piece));
        added = true;
    }
    va_end(copy);
    if (!ok)
        return nullptr;
    // Without a conversion word the conversions text itself is the one
    // argument.
    if (!added)
        rendered.push_back(conv.size() > L10N_PIECE_MAX ? conv.substr(0, L10N_PIECE_MAX) : conv);
    std::vector<char *> argv;
    for (std::string &r : rendered)
        argv.push_back(r.data());
    if (l10n_message_format(pattern.c_str(), argv.data(), (int)argv.size(), out, size) == -1)
        return nullptr;
    return out;
}

char *l10n_format(char *out, size_t size, const char *kind, const char *key,
                  const char *conversions, ...)
{
    va_list args;
    va_start(args, conversions);
    char *r = l10n_quote_format(out, size, kind, key, conversions, args);
    va_end(args);
    return r;
}

// Formatted texts have their own slot table, so index 5 here and index 5 in l10n_ui_ex do not
// overwrite each other.
char *l10n_ui_ex_format(int index, const char *key, const char *conversions, ...)
{
    char *slot = l10n_slot(&l10n.ui_ex_format, index, sizeof l10n.ui_ex_format_fallback);
    if (!slot)
        slot = l10n.ui_ex_format_fallback;
    va_list args;
    va_start(args, conversions);
    char *r = l10n_quote_format(slot, sizeof l10n.ui_ex_format_fallback, "ui_ex", key,
                                conversions, args);
    va_end(args);
    return r;
}

// Splits text into tokens, the first being the pattern and the others its arguments: the tokens
// {0}-{1}, 3 and 4 give 3-4. Text without a token is copied as it is; a failed allocation or
// format returns null.
char *loc_format_args(char *out, size_t size, const char *text)
{
    std::string copy = text ? text : "";
    parse_ctx ctx;
    parse_ctx_point(&ctx, copy.data());
    std::vector<std::string> pieces;
    for (;;) {
        char *tok = tok_next(&ctx, TOK_SEP_COMMAND);
        if (!*tok)
            break;
        // A quoted piece comes without its opening quote mark.
        std::string piece = (tok[0] == '"' || tok[0] == '`') ? tok + 1 : tok;
        if (!piece.empty() && tok[0] == '`' && piece[0] == '"')
            piece.erase(0, 1);
        if (piece.size() > L10N_PIECE_MAX)
            piece.resize(L10N_PIECE_MAX);
        pieces.push_back(piece);
    }
    if (pieces.empty()) {
        copy_cut(out, size, text ? text : "");
        return out;
    }
    std::vector<std::unique_ptr<char[]>> bufs;
    std::vector<char *> args;
    for (size_t i = 1; i < pieces.size(); ++i) {
        std::unique_ptr<char[]> b(new (std::nothrow) char[5300]);
        if (!b)
            return nullptr;
        copy_cut(b.get(), 5300, pieces[i].c_str());
        args.push_back(b.get());
        bufs.push_back(std::move(b));
    }
    if (l10n_message_format(pieces[0].c_str(), args.data(), (int)args.size(), out, size) == -1)
        return nullptr;
    return out;
}

// Fills the placeholders of an ICU message pattern in the interface locale and writes UTF-8, cut
// to size. On -1 nothing has been written to out.
int l10n_message_format(const char *pattern, char **arguments, int count, char *out, size_t size)
{
    icu::UnicodeString upattern;
    if (!to_unicode(pattern, upattern))
        return -1;
    if (count == 0) {
        // Without arguments the text keeps its braces and apostrophes.
        copy_cut(out, size, pattern);
        return 0;
    }
    std::vector<icu::Formattable> args;
    for (int i = 0; i < count; ++i) {
        int64_t v = 0;
        // An argument that reads as an integer is passed as a number, so the locale's number
        // format applies: in en_US, 1234567 shows as 1,234,567 and 007 as 7. One such as 1.5 stays
        // text and appears as written.
        if (integer_argument(arguments[i], &v)) {
            args.emplace_back(v);
        } else {
            icu::UnicodeString s;
            if (to_unicode(arguments[i], s))
                args.emplace_back(s);
        }
    }
    locale_ensure();
    icu::Locale loc(l10n.language.c_str(), l10n.country.c_str());
    UErrorCode err = U_ZERO_ERROR;
    icu::UnicodeString result;
    icu::MessageFormat mf(upattern, loc, err);
    if (U_SUCCESS(err)) {
        icu::FieldPosition fp;
        mf.format(args.data(), (int32_t)args.size(), result, fp, err);
    }
    // A rejected pattern gives the empty text; only a bogus result fails.
    if (result.isBogus())
        return -1;
    std::string utf8;
    result.toUTF8String(utf8);
    copy_cut(out, size, utf8.c_str());
    return 0;
}

// The pointer belongs to l10n.language and holds only until the locale is computed again, as
// l10n_locale_set does.
const char *l10n_language()
{
    locale_ensure();
    return l10n.language.c_str();
}

const char *l10n_country()
{
    locale_ensure();
    return l10n.country.c_str();
}

// Derives a language code from a file name and adds it to l10n.languages when the file has at
// least one entry. "menu_de_AT.resource" is reduced to "menu_de_at" and gives "de_at";
// "menu.resource" matches no prefix and gives "en".
void l10n_languages(const char *path)
{
    if (l10n.prefixes.empty())
        l10n.prefixes = {"menu_", "ui_core_", "ui_ex_", "dlg_"};
    l10n.languages.insert("default");
    std::string base = path ? path : "";
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base.erase(0, slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    for (char &c : base)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    std::string code;
    for (const std::string &prefix : l10n.prefixes) {
        size_t at = base.find(prefix);
        if (at != std::string::npos) {
            code = base.substr(at + prefix.size());
            break;
        }
    }
    if (code.empty())
        code = "en";
    if (l10n.languages.count(code))
        return;
    l10n_map scratch;
    if (l10n_parse_file(path, scratch, 1) > 0) {
        l10n.languages.insert(code);
        l10n_names_first();
    }
}

// Hands each .resource file in a search path folder and in its resource subfolder to
// l10n_languages. False means there was no path text; a folder that cannot be expanded is just
// skipped.
bool ui_resources_load()
{
    std::string text;
    adopath_init();
    if (!adopath_text(text, true)) return false;
    char token[PATH_BUF_SIZE];
    for (const char *p = text.c_str(); (p = adopath_next(p, 10, token));) {
        if (!token[0] || sysdir_expand(token) != 0 || !token[0]) continue;
        if (path_expand_home(token, 0) != 0) continue;
        const std::string folder = token;
        // Names are joined without adding a separator, so this counts on folder ending in a slash.
        for (const std::string &dir : {folder, folder + "resource/"})
            folder_each_file(dir, ".resource", [&](const std::string &name) {
                l10n_languages((dir + name).c_str());
                return 0;
            });
    }
    return true;
}

void l10n_names_first()
{
    l10n.read_at_end = l10n.languages.empty();
    if (!l10n.read_at_end)
        l10n.read_position = *l10n.languages.begin();
}

// Delivers one language per call, then null. With the names default and en, the first call gives
// default, the second gives en and sets read_at_end, the third returns null.
char *l10n_copy_name(char *out, size_t size)
{
    if (l10n.read_at_end)
        return nullptr;
    // The position is kept as a name, not an iterator, and found again here; a name that is gone
    // ends the reading.
    auto it = l10n.languages.find(l10n.read_position);
    if (it == l10n.languages.end()) {
        l10n.read_at_end = true;
        return nullptr;
    }
    copy_cut(out, size, it->c_str());
    ++it;
    if (it == l10n.languages.end())
        l10n.read_at_end = true;
    else
        l10n.read_position = *it;
    return out;
}

// A null or empty id sends locale_compute back to the preference and ICU's default.
void l10n_locale_set(const char *id)
{
    l10n.locale_id = id ? id : "";
    locale_compute();
    // The cached texts came from files chosen by the old language and country, so they have to go.
    l10n.cache.clear();
}

void l10n_cache_clear()
{
    l10n.cache.clear();
}
