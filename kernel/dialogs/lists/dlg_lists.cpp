// Contents lists: the keyword table, the choice of the arrays and their
// filling from the program's state.
#include "kernel/dialogs/lists/dlg_lists.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/constraint_cmd.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/vlab.h"
#include "kernel/estimation/results/est_hold.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/graphics/style/style_catalogue.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/files/folder_scans.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/char_name.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "platform/fonts.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr int CONSTRAINT_LAST = 2000;
constexpr size_t CONSTRAINT_SHOWN = 128;   // characters of a constraint shown
constexpr size_t WORDS_MAX = 5399;          // characters of a characteristic or e() text split into words
constexpr size_t UTF8_MAX = 4;              // bytes of the longest character
constexpr size_t FONT_BUFFER = 10800;
constexpr int MATRIX_NAME_SIZE = 129;

// shared_kind tests these numbers as ranges, so renumbering a kind can change whether its array is
// shared. A new kind needs a number on the right side of those ranges, a row in keywords and,
// unless it has a style, a case in fill.
enum list_kind : int {
    K_LIST = 1, K_MATRIX = 2, K_VECTOR = 3, K_COLUMN = 4, K_ROW = 5, K_SQUARE = 6, K_SCALAR = 7,
    K_GLOBAL = 8, K_CONSTRAINT = 9, K_ESTIMATES = 10, K_SYMBOLS = 11, K_SYMBOLSIZES = 12,
    K_LINEPATTERNS = 13, K_LINEWIDTHS = 14, K_CONNECTTYPES = 15, K_TEXTSIZES = 16, K_JUSTIFICATION = 17,
    K_ALIGNMENT = 18, K_MARGIN = 19, K_CLOCKPOS = 20, K_TICKPOSITION = 21, K_YESNO = 22, K_ANGLES = 23,
    K_COMPASS = 24, K_BYGRAPH = 25, K_COLORS = 26, K_SCHEMES = 27, K_GRAPHS = 28, K_INTENSITY = 29,
    K_CHAR = 30, K_ERETURN = 31, K_VALUELABELS = 32, K_MARGINS_FLIST = 33, K_MARGINS_CLIST = 34,
    K_MARGINS_ATLIST = 35, K_MARGINS_MLIST = 36, K_ZYX2RULE = 37, K_BCALENDARS = 38, K_EQNAMES = 39,
    K_IVARS = 40, K_EQNAMES_IVARS = 41, K_LANGUAGES = 42, K_FONTS = 43, K_ALIGNSTROKE = 45,
};

// How the values of a kind are kept.
enum values_rule : int {
    V_NONE = 0,     // no values array; the control's values keep what the definition wrote
    V_FILLED = 1,   // a values array filled beside the contents
    V_EMPTY = 2,    // a values array made but left empty; values keep what the definition wrote
    V_STYLE = 3,    // filled, and named in the values only when those were empty
};

struct keyword {
    const char *word;
    int min;        // 0: the whole word; else the shortest abbreviation
    int kind;
    const char *style;   // the style kind behind a graph-style keyword
    int values;
};

// The first matching row wins, so order matters where abbreviations could overlap. The "list" row
// must stay first: parse_request resumes the search at row 1 once that word has been read.
const keyword keywords[] = {
    {"list", 4, K_LIST, nullptr, V_NONE},
    {"matrix", 3, K_MATRIX, nullptr, V_FILLED},
    {"vector", 3, K_VECTOR, nullptr, V_FILLED},
    {"column", 3, K_COLUMN, nullptr, V_FILLED},
    {"row", 3, K_ROW, nullptr, V_FILLED},
    {"square", 2, K_SQUARE, nullptr, V_FILLED},
    {"scalar", 3, K_SCALAR, nullptr, V_NONE},
    {"global", 3, K_GLOBAL, nullptr, V_NONE},
    {"constraint", 6, K_CONSTRAINT, nullptr, V_FILLED},
    {"estimates", 3, K_ESTIMATES, nullptr, V_NONE},
    {"valuelabels", 8, K_VALUELABELS, nullptr, V_NONE},
    {"symbols", 0, K_SYMBOLS, "symbol", V_STYLE},
    {"symbolsizes", 0, K_SYMBOLSIZES, "symbolsize", V_STYLE},
    {"linepatterns", 0, K_LINEPATTERNS, "linepattern", V_STYLE},
    {"linewidths", 0, K_LINEWIDTHS, "linewidth", V_STYLE},
    {"connecttypes", 0, K_CONNECTTYPES, "connectstyle", V_STYLE},
    {"textsizes", 0, K_TEXTSIZES, "gsize", V_STYLE},
    {"justification", 0, K_JUSTIFICATION, "horizontal", V_STYLE},
    {"alignment", 0, K_ALIGNMENT, "vertical_text", V_STYLE},
    {"margin", 0, K_MARGIN, "margin", V_STYLE},
    {"clockpos", 0, K_CLOCKPOS, "clockdir", V_STYLE},
    {"tickposition", 7, K_TICKPOSITION, "tickposition", V_STYLE},
    {"yesno", 0, K_YESNO, "yesno", V_STYLE},
    {"angles", 0, K_ANGLES, "anglestyle", V_STYLE},
    {"compass", 0, K_COMPASS, "compass2dir", V_STYLE},
    {"bygraph", 0, K_BYGRAPH, "bygraphstyle", V_STYLE},
    {"colors", 0, K_COLORS, "color", V_STYLE},
    {"schemes", 0, K_SCHEMES, "scheme", V_STYLE},
    {"graphs", 0, K_GRAPHS, nullptr, V_NONE},
    {"intensity", 0, K_INTENSITY, "intensity", V_STYLE},
    {"zyx2rule", 0, K_ZYX2RULE, "zyx2rule", V_STYLE},
    {"char", 4, K_CHAR, nullptr, V_NONE},
    {"ereturn", 4, K_ERETURN, nullptr, V_NONE},
    {"margins_flist", 0, K_MARGINS_FLIST, nullptr, V_EMPTY},
    {"margins_clist", 0, K_MARGINS_CLIST, nullptr, V_EMPTY},
    {"margins_atlist", 0, K_MARGINS_ATLIST, nullptr, V_EMPTY},
    {"margins_mlist", 0, K_MARGINS_MLIST, nullptr, V_EMPTY},
    {"bcalendars", 4, K_BCALENDARS, nullptr, V_EMPTY},
    {"eqnames", 0, K_EQNAMES, nullptr, V_EMPTY},
    {"ivars", 0, K_IVARS, nullptr, V_EMPTY},
    {"eqnames_ivars", 0, K_EQNAMES_IVARS, nullptr, V_EMPTY},
    {"languages", 0, K_LANGUAGES, nullptr, V_FILLED},
    {"fonts", 0, K_FONTS, nullptr, V_EMPTY},
    {"alignstroke", 0, K_ALIGNSTROKE, "alignstroke", V_STYLE},
};

// Stands in for the table row when the request is written as e(name). It is static, so the pointer
// kept in list_request stays valid.
const keyword eret_form = {"ereturn", 4, K_ERETURN, nullptr, V_NONE};

// The first row after start that the word matches; null when none.
const keyword *match(const std::string &word, size_t start = 0)
{
    for (size_t i = start; i < sizeof keywords / sizeof keywords[0]; ++i) {
        const keyword &k = keywords[i];
        // With min 3, "mat" finds the matrix row, whereas a row with min 0, such as "margin", has
        // to be written in full and in the same case.
        if (k.min ? cmd_abbrev_match(word.c_str(), k.word, k.min) : word == k.word)
            return &k;
    }
    return nullptr;
}

// The buffer must hold DLG_LIST_REQUEST_SIZE bytes; a longer text is cut to fit, with its
// terminator.
void copy_spec(char *buf, const std::string &text)
{
    std::snprintf(buf, DLG_LIST_REQUEST_SIZE, "%s", text.c_str());
}

// The first n characters of a text, never part of one.
std::string first_chars(const char *text, size_t n)
{
    // The limit is in characters but the cut is in bytes, so the character offset is turned into a
    // byte offset first.
    const int64_t bytes = (int64_t)std::strlen(text);
    return std::string(text, (size_t)ustr_char_offset(text, bytes, (int64_t)n));
}

// The array member called name of the dialog object, made when absent
// and emptied when present.
int empty_array(cls_item *dialog, const std::string &name, cls_item **out)
{
    // Emptying in place keeps the same array object, so a control that names the array still finds
    // it after a refresh.
    cls_item *arr = cls_follow_quiet(cls_member(dialog, name.c_str()));
    if (!arr) {
        if (int rc = cls_add_array_member(dialog, name.c_str()))
            return rc;
        arr = cls_follow_quiet(cls_member(dialog, name.c_str()));
    }
    // A member of this name that is not an array is left untouched and reported.
    if (cls_kind_of(arr) != CLS_ARRAY)
        return 4020;
    // cls_array_count gives the index of the last element, so an empty array answers below zero
    // and one element answers 0.
    while (cls_array_count(arr) >= 0)
        cls_array_pop(arr);
    *out = arr;
    return 0;
}

// The words of a text: every blank ends an item, so two blanks give an
// empty item; the text after the last blank is an item unless empty.
int push_words(cls_item *arr, const std::string &text)
{
    // Traced on "a  b ": the items are "a", "" and "b"; the final blank ends "b" and adds nothing
    // after it.
    size_t start = 0;
    for (;;) {
        const size_t blank = text.find(' ', start);
        if (blank == std::string::npos) {
            if (start < text.size())
                return cls_array_push_string(arr, text.substr(start).c_str());
            return 0;
        }
        if (int rc = cls_array_push_string(arr, text.substr(start, blank - start).c_str()))
            return rc;
        start = blank + 1;
    }
}

// A 3 by 1 matrix passes as vector and column, and a 1 by 1 matrix passes every test. The plain
// matrix kind takes the default branch and is not filtered.
bool matrix_passes(int kind, int rows, int cols)
{
    switch (kind) {
    case K_VECTOR: return rows == 1 || cols == 1;
    case K_COLUMN: return cols == 1;
    case K_ROW: return rows == 1;
    case K_SQUARE: return rows == cols;
    default: return true;
    }
}

int fill_matrices(int kind, cls_item *contents, cls_item *values)
{
    // The lookup depends on this global setting. Errors are carried in rc instead of returned from
    // the loop, so that the restore below is reached on every path.
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    int rc = 0;
    char name[MATRIX_NAME_SIZE];
    for (void *p = nobj_iterate(nullptr, name, MAT_CLASS_GLOBAL, nullptr); p && !rc;
         p = nobj_iterate(p, name, MAT_CLASS_GLOBAL, nullptr)) {
        matrix_handle h;
        // An entry that can't be looked up is skipped, not treated as an error.
        if (!mat_lookup(name, &h) || !matrix_passes(kind, h.rows, h.cols))
            continue;
        // The 32 spare bytes cover the brackets, the comma and two numbers of up to 11 characters
        // each. A 3 by 2 matrix A is shown as "A[3,2]", while its value is plain "A".
        char shown[MATRIX_NAME_SIZE + 32];
        std::snprintf(shown, sizeof shown, "%s[%d,%d]", name, h.rows, h.cols);
        rc = cls_array_push_string(contents, shown);
        if (!rc)
            rc = cls_array_push_string(values, name);
    }
    matst.matrix_class = saved;
    return rc;
}

int fill_names_of_kind(int nobj_kind, cls_item *contents)
{
    char name[MATRIX_NAME_SIZE];
    for (void *p = nobj_iterate(nullptr, name, nobj_kind, nullptr); p; p = nobj_iterate(p, name, nobj_kind, nullptr))
        if (int rc = cls_array_push_string(contents, name))
            return rc;
    return 0;
}

int fill_constraints(cls_item *contents, cls_item *values)
{
    // Every possible number is probed, so the list comes out in numeric order and undefined
    // constraints leave no gap.
    for (int n = 1; n <= CONSTRAINT_LAST; ++n) {
        const std::string number = std::to_string(n);
        int32_t length = 0;
        const char *text = static_cast<const char *>(nobj_find(number.c_str(), NOBJ_CONSTRAINT, &length));
        if (!text)
            continue;
        const std::string first = first_chars(text, CONSTRAINT_SHOWN);
        std::string shown = number + ": " + first;
        // Both lengths are in bytes, so the dots appear exactly when something was cut: 128
        // characters show whole, while 129 show the first 128 and "...".
        if (first.size() < std::strlen(text))
            shown += "...";
        if (int rc = cls_array_push_string(contents, shown.c_str()))
            return rc;
        if (int rc = cls_array_push_string(values, number.c_str()))
            return rc;
    }
    return 0;
}

int fill_estimates(cls_item *contents)
{
    // A slot with state 0 is skipped; the others are listed in slot order.
    for (const est_hold_slot &s : est_holds.slot)
        if (s.state != 0)
            if (int rc = cls_array_push_string(contents, s.hold_name))
                return rc;
    return 0;
}

// A style's value, when the list keeps values in an array of its own.
int push_value(cls_item *values, const char *text)
{
    // The array is null when a private style list is refreshed and the definition supplied its own
    // values; the contents are then filled alone.
    return values ? cls_array_push_string(values, text) : 0;
}

// Loads the styles of the kind into the __STYLES object and reads two parallel arrays from it: the
// names, which become values, and the labels, which become contents. Entries go into both lists in
// step, since a control pairs them by position.
int fill_styles(const keyword &k, bool underscore, cls_item *contents, cls_item *values)
{
    if (k.kind == K_SCHEMES) {
        style_ext_scheme();
    } else {
        style_ext = ".style";
        style_files_load("__STYLES", k.style);
    }
    // Set again after both branches, so that the scheme branch does not leave another extension
    // behind for later style loads.
    style_ext = ".style";
    cls_item *names = cls_follow_quiet(cls_find_simple((std::string("__STYLES.") + k.style).c_str()));
    cls_item *labels = cls_follow_quiet(cls_find_simple((style_label_object("__STYLES") + "." + k.style).c_str()));
    if (cls_kind_of(names) != CLS_ARRAY || cls_kind_of(labels) != CLS_ARRAY)
        return 4012;
    const bool custom = k.kind == K_COLORS || k.kind == K_MARGIN;
    char label[1024];
    // A keyword written with a leading underscore gets no default entry: "_colors" starts with the
    // custom entry, "colors" with the default one.
    if (!underscore) {
        l10n_text("style", "DEFAULT", label, sizeof label);
        if (int rc = cls_array_push_string(contents, label))
            return rc;
        // The default entry's value is the empty text, which keeps the two lists the same length.
        if (int rc = push_value(values, ""))
            return rc;
    }
    if (custom) {
        l10n_text("style", "CUSTOM", label, sizeof label);
        if (int rc = cls_array_push_string(contents, label))
            return rc;
        if (int rc = push_value(values, "custom"))
            return rc;
    }
    // This is the last index, not a count, hence the <= in the loop; an empty array gives no pass
    // at all.
    const int last = cls_array_count(names);
    for (int j = 0; j <= last; ++j) {
        if (int rc = cls_array_push_string(contents, cls_item_text(labels, j).c_str()))
            return rc;
        if (int rc = push_value(values, cls_item_text(names, j).c_str()))
            return rc;
    }
    return 0;
}

int fill_graphs(cls_item *contents)
{
    cls_item *list = cls_follow_quiet(cls_find_simple("_Gr_Global.graphlist"));
    // With no graph list the result is an empty list, not an error.
    if (cls_kind_of(list) != CLS_STRING)
        return 0;
    return push_words(contents, cls_get_string(list));
}

int fill_colnames_list(int which, cls_item *contents)
{
    strlist l;
    if (int rc = ms_colnames_list(which, &l))
        return rc;
    int rc = 0;
    // A failed push ends the loop without returning, so the names are freed below in either case.
    for (int i = 0; i < l.count && !rc; ++i)
        rc = cls_array_push_string(contents, l.items[i] ? l.items[i] : "");
    strlist_free(l.items, l.count);
    return rc;
}

int fill_bcalendars(cls_item *contents)
{
    std::vector<std::string> names;
    adopath_list_bcal(names);
    // The cut is counted in bytes.
    for (const std::string &n : names)
        if (int rc = cls_array_push_string(contents, n.substr(0, 129).c_str()))
            return rc;
    return 0;
}

int fill_stripe(int kind, cls_item *contents)
{
    const ms_stripe *ms = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    // Without a stripe from an estimation the list stays empty and the call succeeds.
    if (!ms)
        return 0;
    // The text mode and the buffer size are chosen per kind and belong together; changing the mode
    // for a kind means checking that its texts still fit.
    const int mode = kind == K_EQNAMES ? 0 : kind == K_IVARS ? 2 : 3;
    const int64_t size = kind == K_EQNAMES ? 1338 : kind == K_IVARS ? 129 : 5400;
    std::vector<char> buf((size_t)size);
    std::string previous;
    for (int i = 0; i < ms->nel; ++i) {
        // The buffer is reused, so it is cleared to keep an element that writes nothing from
        // repeating the previous text.
        buf[0] = '\0';
        ms_element_text(ms, i, mode, 0, 1, 0, buf.data(), size);
        const std::string text = buf.data();
        // Drops neighbouring repeats of an equation name, not distant ones: a, a, b, a gives a, b,
        // a. The test on i keeps a first name that is empty, which would otherwise equal the
        // initial value of previous.
        if (kind == K_EQNAMES && i > 0 && text == previous)
            continue;
        previous = text;
        if (int rc = cls_array_push_string(contents, text.c_str()))
            return rc;
    }
    return 0;
}

// The English name of a language code ("de_AT": "German (Austria)").
std::string language_shown(const char *code)
{
    if (std::strcmp(code, "default") == 0)
        return "System default";
    // The buffers start zeroed and the calls are given one byte less, so the text is terminated
    // even when ICU fills all the space it was offered.
    char lang[128] = {}, country[128] = {};
    UErrorCode err = U_ZERO_ERROR;
    uloc_getLanguage(code, lang, sizeof lang - 1, &err);
    // A code with no readable language part is shown as it was written.
    if (U_FAILURE(err) || !lang[0])
        return code;
    // ICU calls do nothing when handed a failed status, so it is reset before each one.
    err = U_ZERO_ERROR;
    uloc_getCountry(code, country, sizeof country - 1, &err);
    if (U_FAILURE(err))
        country[0] = '\0';
    char name[128] = {};
    // A missing display name falls back to the bare code; the country below does the same, so a
    // partly known locale still gets an entry.
    std::string shown = ustr_language_display(lang, name, sizeof name) > 0 ? std::string(name) : std::string(lang);
    if (country[0]) {
        UChar wide[128];
        err = U_ZERO_ERROR;
        const int32_t n = uloc_getDisplayCountry(code, "en", wide, 128, &err);
        char cname[128] = {};
        const bool named = U_SUCCESS(err) && n > 0 && ustr_from_wide_n(wide, n, cname, sizeof cname) > 0;
        shown += " (" + (named ? std::string(cname) : std::string(country)) + ")";
    }
    return shown;
}

int fill_languages(cls_item *contents, cls_item *values)
{
    // The resources are loaded on first need, and the flag keeps later calls from loading them
    // again.
    if (!l10n.resources_loaded) {
        ui_resources_load();
        l10n.resources_loaded = true;
    }
    // Restarts the walk over the names, which l10n_copy_name then advances by one per call until
    // it returns false.
    l10n_names_first();
    char code[DLG_LIST_REQUEST_SIZE];
    while (l10n_copy_name(code, sizeof code)) {
        if (int rc = cls_array_push_string(contents, language_shown(code).c_str()))
            return rc;
        if (int rc = cls_array_push_string(values, code))
            return rc;
    }
    return 0;
}

// Compares byte by byte, and a text that begins another sorts before it: "Arial" against "arial
// black" gives 5 - 11 = -6.
int nocase_compare(const std::string &a, const std::string &b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // The cast matters because tolower is undefined for the negative values a plain char can
        // hold for bytes outside ASCII.
        const int x = std::tolower((unsigned char)a[i]), y = std::tolower((unsigned char)b[i]);
        if (x != y)
            return x - y;
    }
    return (int)a.size() - (int)b.size();
}

// The exchange sort of the font lists: position i against every later one,
// swapped when i sorts after it (the text before ";" compared, without
// regard to case).
void exchange_sort(std::vector<std::string> &v)
{
    // A text without ";" is compared whole, so the same sort serves both family names and full
    // entries.
    auto key = [](const std::string &s) { return s.substr(0, s.find(';')); };
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = i + 1; j < v.size(); ++j)
            if (nocase_compare(key(v[i]), key(v[j])) > 0)
                std::swap(v[i], v[j]);
}

// Splits the face list at "|" into entries whose family is the part before ";".
// "Arial;Bold|Arial;Italic" gives one family, Arial, in the contents and both full entries in the
// faces array.
int fill_fonts(cls_item *contents, cls_item *faces)
{
    std::string list;
    font_list_faces(&list, FONT_BUFFER);
    std::vector<std::string> families, styles;
    size_t start = 0;
    while (start <= list.size()) {
        size_t bar = list.find('|', start);
        // The last entry has no bar after it. Taking the end of the text moves start past the
        // size, which ends the loop.
        if (bar == std::string::npos)
            bar = list.size();
        const std::string entry = list.substr(start, bar - start);
        start = bar + 1;
        if (entry.empty())
            continue;
        const std::string family = entry.substr(0, entry.find(';'));
        // A family occurs once per entry, so repeats are dropped here by a linear search; the
        // order does not matter, as both lists are sorted below.
        if (std::find(families.begin(), families.end(), family) == families.end())
            families.push_back(family);
        if (std::find(styles.begin(), styles.end(), entry) == styles.end())
            styles.push_back(entry);
    }
    exchange_sort(families);
    exchange_sort(styles);
    for (const std::string &f : families)
        if (int rc = cls_array_push_string(contents, f.c_str()))
            return rc;
    for (const std::string &s : styles)
        if (int rc = cls_array_push_string(faces, s.c_str()))
            return rc;
    return 0;
}

// The parsed list request.
struct list_request {
    const keyword *k = nullptr;    // null: the name of a LIST
    std::string written;           // the keyword as written, a leading "_" included
    bool underscore = false;
    std::string argument;          // char: owner[name] as "owner[name]"; ereturn: the result's name
    std::string owner, name;       // char
};

// Reads the request into s and may rewrite contents: after the word "list" the buffer is left
// holding the word that follows. A null k on success means the text is no keyword but the name of
// an array the definition supplies.
int parse_request(char *contents, list_request *s)
{
    // The e() form.
    if (contents[0] && contents[1] == '(') {
        // A single character directly before the parenthesis selects this form, and e is the one
        // letter accepted.
        if (contents[0] != 'e')
            return 133;
        const char *open = contents + 2;
        // A missing closing parenthesis is tolerated: the rest of the text is taken as the name.
        const char *close = std::strchr(open, ')');
        std::string name = close ? std::string(open, close) : std::string(open);
        if (name.size() > 128)
            name.resize(128);
        s->k = &eret_form;
        s->argument = name;
        s->written = "ereturn";
        return 0;
    }
    // Tokens are read from a copy because contents may be overwritten during the parse. The copy
    // must outlive pc, which points into it.
    std::string text = contents;
    parse_ctx pc{};
    parse_ctx_point(&pc, &text[0]);
    std::string word = tok_next(&pc, SYNTAX_SEP_STD);
    size_t from = 0;
    for (;;) {
        // The word is kept with its underscore, because shared arrays are named from it: "_colors"
        // goes to "_dc__colors" and "colors" to "_dc_colors", so the two variants do not overwrite
        // each other.
        s->written = word;
        s->underscore = !word.empty() && word[0] == '_';
        const keyword *k = match(s->underscore ? word.substr(1) : word, from);
        if (k && k->kind == K_LIST) {
            word = tok_next(&pc, SYNTAX_SEP_STD);
            copy_spec(contents, word);
            // "list matrix" goes round again and finds the matrix keyword, as "matrix" alone
            // would. "list mylist" finds nothing and leaves "mylist" in contents. Starting at row
            // 1 keeps a second "list" from being read as the keyword again.
            from = 1;
            continue;
        }
        s->k = k;
        break;
    }
    if (!s->k)
        return 0;
    if (s->k->kind == K_CHAR) {
        char owner[PARSE_TOKEN_SIZE], name[PARSE_TOKEN_SIZE];
        if (int rc = char_parse_name(&pc, owner, name, 0, 0))
            return rc;
        s->owner = owner;
        s->name = name;
    } else if (s->k->kind == K_ERETURN) {
        const std::string name = tok_next(&pc, SYNTAX_SEP_STD);
        if (int rc = name_check(name.c_str(), true))
            return rc;
        s->argument = name;
    }
    return 0;
}

// Kinds 1 to 10 and 30 to 32 get arrays of their own for each request; for the rest, one array per
// keyword serves the whole dialog. K_MATRIX (2) is therefore private and K_COLORS (26) can be
// shared.
bool shared_kind(int kind)
{
    return !((kind >= 1 && kind <= 10) || (kind >= 30 && kind <= 32));
}

// The array a list goes into: shared, private (a new name at creation) or
// the current one (refresh).
int choose_array(cls_item *dialog, bool shared, const char *shared_prefix, const char *private_prefix,
                 const list_request &s, int refresh, const char *current, std::string *name, cls_item **arr)
{
    // A shared name depends on the keyword alone, so creation and refresh reach the same array. A
    // private list gets a new numbered member at creation and must be told its current name on
    // refresh.
    if (shared) {
        *name = std::string(shared_prefix) + s.written;
    } else if (refresh) {
        *name = current ? current : "";
    } else {
        char buf[160];
        cls_item *made = nullptr;
        if (int rc = dlg_new_list_member(dialog, private_prefix, &made, buf))
            return rc;
        *name = buf;
    }
    // Reached when a private list is refreshed without a current name; there is no array to fill
    // then.
    if (name->empty())
        return 111;
    return empty_array(dialog, *name, arr);
}

// The arrays must already be empty, as items are appended. contents is needed by every kind;
// values may be null for styles and for kinds that keep none, and faces is set for fonts alone.
int fill(const list_request &s, cls_item *contents, cls_item *values, cls_item *faces)
{
    const int kind = s.k->kind;
    switch (kind) {
    case K_MATRIX:
    case K_VECTOR:
    case K_COLUMN:
    case K_ROW:
    case K_SQUARE: return fill_matrices(kind, contents, values);
    case K_SCALAR: return fill_names_of_kind(NOBJ_SCALAR, contents);
    case K_GLOBAL: return fill_names_of_kind(2, contents);
    case K_VALUELABELS: return fill_names_of_kind(VLAB_KIND, contents);
    case K_CONSTRAINT: return fill_constraints(contents, values);
    case K_ESTIMATES: return fill_estimates(contents);
    case K_GRAPHS: return fill_graphs(contents);
    case K_CHAR: {
        // Room for 5399 characters of 4 bytes each and the terminator, 21597 bytes, so the limit
        // in characters is what decides where the text is cut.
        std::vector<char> text(WORDS_MAX * UTF8_MAX + 1, '\0');
        char_get_copy(s.owner.c_str(), s.name.c_str(), text.data(), (int64_t)text.size());
        return push_words(contents, first_chars(text.data(), WORDS_MAX));
    }
    case K_ERETURN: {
        // A name that is not a string result gives an empty list. The text read below is that of
        // the result this lookup found, so no other lookup may come between them.
        if (eret_lookup(s.argument.c_str()) != RESULT_STRING)
            return 0;
        std::vector<char> text(WORDS_MAX * UTF8_MAX + 1, '\0');
        result_found_text(text.data(), (int)text.size());
        return push_words(contents, first_chars(text.data(), WORDS_MAX));
    }
    case K_MARGINS_FLIST: return fill_colnames_list(0, contents);
    case K_MARGINS_CLIST: return fill_colnames_list(1, contents);
    case K_MARGINS_ATLIST: return fill_colnames_list(2, contents);
    case K_MARGINS_MLIST: return fill_colnames_list(3, contents);
    case K_BCALENDARS: return fill_bcalendars(contents);
    case K_EQNAMES:
    case K_IVARS:
    case K_EQNAMES_IVARS: return fill_stripe(kind, contents);
    case K_LANGUAGES: return fill_languages(contents, values);
    // The second list goes to the faces array; the values array made for this kind stays empty.
    case K_FONTS: return fill_fonts(contents, faces);
    default:
        if (s.k->style)
            return fill_styles(*s.k, s.underscore, contents, values);
        return 0;
    }
}

}  // namespace

// Takes the first free number: with "_dclst_0" present the new member is "_dclst_1". The name
// buffer must hold 160 bytes and receives the chosen name; 1001 means that all DLG_LIST_MEMBERS
// numbers are taken.
int dlg_new_list_member(cls_item *dialog, const char *prefix, cls_item **out, char *name)
{
    for (int n = 0; n < DLG_LIST_MEMBERS; ++n) {
        std::snprintf(name, 160, "%s%d", prefix, n);
        if (cls_has_member(dialog, name))
            continue;
        if (int rc = cls_add_array_member(dialog, name))
            return rc;
        *out = cls_follow_quiet(cls_member(dialog, name));
        return 0;
    }
    return 1001;
}

// On entry contents and values hold what the definition wrote; on success they may hold the names
// of the arrays to use instead. Both must be buffers of DLG_LIST_REQUEST_SIZE bytes. At creation
// refresh is 0; on a refresh cur_contents and cur_values name the arrays already in use.
int cr_lists(cls_item *dialog, char *contents, char *values, int refresh, const char *cur_contents,
             const char *cur_values)
{
    dialog = cls_follow_quiet(dialog);
    // 1. The dialog's version.
    cls_item *version = cls_follow_quiet(cls_member(dialog, "_dlg_version"));
    if (!version) {
        if (interp.debug)
            disp_text_at(LEVEL_ERROR, "cr_lists did not get version key\n");
        return 111;
    }
    // A version that is not a number counts as an old one, so such a dialog gets private arrays
    // throughout.
    const bool v9 = cls_kind_of(version) == CLS_DOUBLE && cls_get_double(version) >= DLG_SHARED_VERSION;
    // 2. Nothing asked.
    if (!contents[0])
        return 0;
    // 3. to 6. What is asked.
    list_request s;
    if (int rc = parse_request(contents, &s))
        return rc;
    // The definition names its own array here, and contents already holds that name, so there is
    // nothing to make or fill.
    if (!s.k || s.k->kind == K_LIST)
        return 0;
    // 7. The arrays.
    const bool shared = v9 && shared_kind(s.k->kind);
    cls_item *carr = nullptr, *varr = nullptr, *faces = nullptr;
    std::string cname, vname;
    if (int rc = choose_array(dialog, shared, "_dc_", "_dclst_", s, refresh, cur_contents, &cname, &carr))
        return rc;
    // The face entries go to one fixed member, emptied on each call, whichever array the families
    // went to.
    if (s.k->kind == K_FONTS)
        if (int rc = empty_array(dialog, "_dc_fstyles", &faces))
            return rc;
    // The control names a values array of this routine only for the filled
    // kinds and for the styles whose values the definition left empty; a
    // refresh of a private list leaves any other values alone (the list
    // the definition named, or none).
    const bool values_named = s.k->values == V_FILLED || (s.k->values == V_STYLE && !values[0]);
    // At creation the array is made even when the definition wrote its own values; it is then
    // filled but not named in values.
    if (s.k->values != V_NONE && (shared || !refresh || values_named))
        if (int rc = choose_array(dialog, shared, "_dv_", "_dvlst_", s, refresh, cur_values, &vname, &varr))
            return rc;
    // The name of an e() list is written before the list is filled.
    copy_spec(contents, cname);
    // 8. The items.
    if (int rc = fill(s, carr, varr, faces))
        return rc;
    // The name is handed back after the fill has succeeded, so a failure leaves values as the
    // definition wrote it. Kinds whose values array stays empty do not reach this line's effect.
    if (s.k->values == V_FILLED || (s.k->values == V_STYLE && !values[0]))
        copy_spec(values, vname);
    return 0;
}

// Refreshes a list from its original specifications. cr_lists writes into its buffers, so it works
// on local copies, and the names it hands back are discarded.
int cr_lists_call(cls_item *dialog, const char *contents_spec, const char *values_spec, const char *contents,
                  const char *values)
{
    char c[DLG_LIST_REQUEST_SIZE], v[DLG_LIST_REQUEST_SIZE];
    // A null specification becomes the empty text; for contents that means nothing is refreshed.
    std::snprintf(c, sizeof c, "%.256s", contents_spec ? contents_spec : "");
    std::snprintf(v, sizeof v, "%.256s", values_spec ? values_spec : "");
    return cr_lists(dialog, c, v, 1, contents, values);
}
