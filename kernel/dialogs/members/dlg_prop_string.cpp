// The STRING property programs: setting, appending and formatting the
// text, number lists, the dialog's name, quoted lists of arrays and the
// three ways of cutting the text into the elements of an array.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/members/dlg_properties.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// The test is "reaches", not "exceeds": a text of TEXT_LIMIT bytes would leave no room for the
// closing zero byte in a buffer of DLG_TEXT_SIZE.
constexpr size_t TEXT_LIMIT = DLG_TEXT_SIZE;   // a value reaches this many bytes: too long
constexpr int NUMLIST_MAX = 1600;
constexpr size_t SEPARATOR_MAX = 128;

// Returns null after writing the note itself, so the callers only return 111 and must not report a
// second time.
cls_item *own_string(const char *prog)
{
    cls_item *value = dlg_prop::own("value");
    if (cls_kind_of(value) != CLS_STRING) {
        dlg_prop::fail(prog, "value key not found", 111);
        return nullptr;
    }
    return value;
}

// One word ended by blanks (a quoted text is one word), its opening quote
// dropped, evaluated as a dialog text.
void read_word_text(char *out)
{
    const std::string word = tok_next(&interp.parse, " ");
    dlg_arg_text(dlg_unquoted(word.c_str()), out);
}

// The value is looked up before the argument is read, so without a value member the program ends
// with 111 and the word stays unread.
int set_text(const char *prog)
{
    cls_item *value = own_string(prog);
    if (!value)
        return 111;
    char text[DLG_TEXT_SIZE];
    read_word_text(text);
    return cls_set_string(value, text) ? dlg_prop::fail(prog, "value key not found", 111) : 0;
}

int string_setvalue() { return set_text("string_setvalue"); }
int string_setstring() { return set_text("string_setstring"); }

int string_format()
{
    cls_item *value = own_string("string_format");
    if (!value)
        return 111;
    char text[DLG_TEXT_SIZE];
    dlg_format_string(text);
    return cls_set_string(value, text);
}

int string_append()
{
    const char *prog = "string_append";
    cls_item *value = own_string(prog);
    if (!value)
        return 111;
    char text[DLG_TEXT_SIZE];
    read_word_text(text);
    // A copy of the old text is taken, because the joined text is built from it and then written
    // over the same item.
    const std::string old = cls_get_string(value);
    // Nothing is cut: when old and new text together reach the limit, the value stays as it was
    // and 130 is returned.
    if (old.size() >= TEXT_LIMIT || old.size() + std::strlen(text) >= TEXT_LIMIT)
        return dlg_prop::fail(prog, "expression too long", 130);
    return cls_set_string(value, (old + text).c_str());
}

// Replaces the value, read as a number list, by its single numbers. The numbers 1, 2 and 3 give "1
// 2 3 ", with a blank after the last one too.
int string_expand_numlist()
{
    cls_item *value = own_string("string_expandNumlist");
    if (!value)
        return 111;
    // The vector's size and the maximum given to numlist_parse_text must stay the same constant,
    // since the parser gets only a bare pointer to write through.
    std::vector<double> numbers(NUMLIST_MAX);
    const int n = numlist_parse_text(&interp.parse, cls_get_string(value), numbers.data(), 0, NUMLIST_MAX, 0, 0,
                                     0, "");
    std::string out;
    for (int i = 0; i < n; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g ", numbers[(size_t)i]);
        out += buf;
    }
    // An invalid list (n < 0) leaves the value empty.
    return cls_set_string(value, out.c_str());
}

// Gives the dialog name that create_property stored in _parent. Without such a string the value
// becomes empty and the program still succeeds.
int string_class_name()
{
    cls_item *value = own_string("string_storeDialogClassName");
    if (!value)
        return 111;
    cls_item *parent = dlg_prop::own("_parent");
    return cls_set_string(value, cls_kind_of(parent) == CLS_STRING ? cls_get_string(parent) : "");
}

// Text with a double quote or a parenthesis has to stand in compound quotes, as a plain closing
// quote could be met inside the text.
bool needs_compound(const std::string &t)
{
    return t.find_first_of("\"()") != std::string::npos;
}

// Joins the string elements of an array into one list. Elements a b and c give "a b" "c", each
// quoted and parted by a blank. Elements that are not strings are passed over.
int string_quoted_list()
{
    const char *prog = "string_storeClsArrayToQuotedStr";
    cls_item *value = own_string(prog);
    if (!value)
        return 111;
    const std::string path = tok_next(&interp.parse, DLG_SEP_NAME);
    if (path.empty())
        return dlg_prop::fail(prog, "object path not found", 198);
    cls_item *array = cls_follow_quiet(dlg_find_object(path.c_str()));
    if (cls_kind_of(array) != CLS_ARRAY) {
        dlg_debug("Array key not found\n");
        return 111;
    }
    const int highest = cls_array_count(array);
    std::string out;
    for (int k = 0; k <= highest; ++k) {
        cls_item *e = cls_follow_quiet(cls_array_elem(array, k));
        if (cls_kind_of(e) != CLS_STRING)
            continue;
        const std::string t = cls_get_string(e);
        std::string piece;
        // The only element of an array is written without plain quotes, so a b stays a b. Compound
        // quotes are still put around it when needs_compound asks for them.
        if (highest == 0)
            piece = needs_compound(t) ? "`\"" + t + "\"'" : t;
        else
            piece = std::string(k > 0 ? " " : "") + (needs_compound(t) ? "`\"" + t + "\"'" : "\"" + t + "\"");
        // The list ends at the first element that does not fit, so no element is cut in the middle
        // and no later one is added out of turn.
        if (out.size() + piece.size() >= TEXT_LIMIT)
            break;
        out += piece;
    }
    return cls_set_string(value, out.c_str());
}

enum cut { BY_BLANKS, BY_TEXT, BY_CHARS };

// The end of the compound-quoted text opened at p (a backquote and a double
// quote): the position of its matching closing pair, or npos.
size_t compound_end(const std::string &t, size_t p)
{
    // Depth counts the open pairs, so an inner compound quote does not end the outer one. For `"a
    // `"b"' c"' it runs 1, 2, 1, 0, and the position at 0 is the answer.
    int depth = 0;
    for (size_t i = p; i + 1 < t.size(); ++i) {
        if (t[i] == '`' && t[i + 1] == '"') {
            ++depth;
            // Both characters of a pair are passed at once. Otherwise the quote of an opening pair
            // followed by an apostrophe would count as a closing pair as well.
            ++i;
        } else if (t[i] == '"' && t[i + 1] == '\'') {
            if (--depth == 0)
                return i;
            ++i;
        }
    }
    return std::string::npos;
}

// Cuts text into the array, piece by piece; 0, or 198 at a quote that is
// not closed (the pieces cut before it stay).
int cut_into(cls_item *array, const std::string &t, cut how, const std::string &sep)
{
    size_t i = 0;
    for (;;) {
        // Blanks before a piece are dropped for every way of cutting, so a separator made of
        // blanks never gives empty pieces. Text that is empty or all blanks gives no piece at all.
        while (i < t.size() && t[i] == ' ')
            ++i;
        if (i >= t.size())
            return 0;
        std::string piece;
        // A piece that begins with a quote is cut at its closing quote whatever the way of
        // cutting, so separators inside it do not count.
        if (t[i] == '"') {
            const size_t close = t.find('"', i + 1);
            if (close == std::string::npos)
                return 198;
            piece = t.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (t[i] == '`' && i + 1 < t.size() && t[i + 1] == '"') {
            const size_t close = compound_end(t, i);
            if (close == std::string::npos)
                return 198;
            // The opening pair is two characters long and so is the closing one, hence the 2 in
            // the start, the length and the next position.
            piece = t.substr(i + 2, close - i - 2);
            i = close + 2;
        } else {
            size_t end = std::string::npos;
            size_t skip = 0;
            switch (how) {
            case BY_BLANKS:
                // Skip stays 0 here: the blank found is left in place and the top of the loop
                // passes it together with any that follow.
                end = t.find(' ', i);
                break;
            case BY_TEXT:
                // An empty separator never ends a piece: the rest is one.
                if (!sep.empty())
                    end = t.find(sep, i);
                skip = sep.size();
                break;
            case BY_CHARS:
                // Each single character of sep ends a piece. With sep "," the text "a,,b" gives
                // "a", an empty piece and "b", while "a," gives only "a", as nothing is left after
                // the separator.
                if (!sep.empty())
                    end = t.find_first_of(sep, i);
                skip = 1;
                break;
            }
            if (end == std::string::npos) {
                piece = t.substr(i);
                i = t.size();
            } else {
                piece = t.substr(i, end - i);
                i = end + skip;
            }
        }
        if (int rc = cls_array_push_string(array, piece.c_str()))
            return rc;
    }
}

// The shared body of the three tokenize programs. It reads the array's path, then a separator
// unless the cut is at blanks, and fills the array from the property's text.
int tokenize(const char *prog, cut how)
{
    cls_item *value = own_string(prog);
    if (!value)
        return 111;
    parse_ctx *pc = &interp.parse;
    const std::string path = tok_next(pc, DLG_SEP_FULL);
    cls_item *array = path.empty() ? nullptr : cls_follow_quiet(dlg_find_object(path.c_str()));
    if (cls_kind_of(array) != CLS_ARRAY)
        return dlg_prop::fail(prog, "- Array key not found", 111);
    std::string sep;
    if (how != BY_BLANKS) {
        // A separator left out keeps sep empty, and unquoted text then becomes a single piece.
        const std::string word = tok_next(pc, DLG_SEP_FULL);
        if (!word.empty() && (word[0] == '"' || (word[0] == '`' && word.size() > 1 && word[1] == '"'))) {
            // A quoted separator is taken literally and cut to SEPARATOR_MAX bytes. An unquoted
            // one is evaluated by dlg_arg_value and may therefore be the value of something else.
            sep = dlg_unquoted(word.c_str());
            if (sep.size() > SEPARATOR_MAX)
                sep.resize(SEPARATOR_MAX);
        } else if (!word.empty()) {
            if (pc->token_start)
                pc->position = pc->token_start;
            char text[DLG_TEXT_SIZE];
            dlg_arg_value(word.c_str(), text);
            sep = text;
        }
    }
    const std::string text = cls_get_string(value);
    // The old elements go only after all arguments were found good, so a wrong path leaves the
    // array untouched. Quotes are checked later, while cutting, so an unclosed quote costs the old
    // contents. The loop ends at -1, the count of an empty array.
    while (cls_array_count(array) >= 0)
        cls_array_pop(array);
    const int rc = cut_into(array, text, how, sep);
    if (rc == 198)
        return dlg_prop::fail(prog, "- Invalid quotes", 198);
    return rc;
}

int string_tokenize() { return tokenize("string_tokenize", BY_BLANKS); }
int string_tokenize_str() { return tokenize("string_tokenize_str", BY_TEXT); }
int string_tokenize_chars() { return tokenize("string_tokenize_chars", BY_CHARS); }

int string_withvalue() { return dlg_prop::withvalue(false); }

const dlg_prop::entry strings[] = {
    {"setvalue", string_setvalue},
    {"setstring", string_setstring},
    {"withvalue", string_withvalue},
    {"append", string_append},
    {"format", string_format},
    {"tokenize", string_tokenize},
    {"tokenizeOnChars", string_tokenize_chars},
    {"tokenizeOnStr", string_tokenize_str},
    {"storeClsArrayToQuotedStr", string_quoted_list},
    {"storeDialogClassName", string_class_name},
    {"expandNumlist", string_expand_numlist},
};

}  // namespace

dlg_member_fn string_member(const char *name) { return dlg_prop::lookup(strings, std::size(strings), name); }
