// The tags of dynamic documents: tag bodies, name and attribute matching,
// the error record, and the parsers of the block and inline tags.
#include "kernel/interp/flow/dd_tags.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kernel/interp/core/text_trim.h"
#include "kernel/output/text/disp.h"

namespace {

// Recognises "<<name: attributes>>" tags in document text and turns them into settings in a
// dd_state. dd_tag_body strips the markers, dd_split_tag separates the name from its argument, and
// dd_split_words cuts the argument into attribute words, which the do and graph parsers match one
// by one. The line parsers return -1 when the line is not their tag and 0 when it is, even if the
// tag is faulty. A caller therefore has to look at error_code after a 0. The parsers do not clear
// error_code or message, so an earlier error stays until another replaces it.
const std::string kOpen = "<<";
const std::string kClose = ">>";
// Longer than the longest inline tag name.
constexpr size_t kNameMax = 16;

// A decimal integer from the start of s: blanks and a sign allowed, up to
// the first character that is not a digit; 0 without digits. *end is the
// index after the last digit (0 without digits). Saturates at the int64
// range.
int64_t leading_int(const std::string &s, size_t *end)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    const size_t digits = i;
    int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const int d = s[i] - '0';
        // The test comes before the multiplication, so v * 10 + d cannot overflow. Once v is
        // INT64_MAX it stays there for the remaining digits.
        v = v > (INT64_MAX - d) / 10 ? INT64_MAX : v * 10 + d;
    }
    *end = i == digits ? 0 : i;
    // v is at most INT64_MAX, so negating it cannot overflow.
    return neg ? -v : v;
}

// s[end] is the first byte dropped. While it is a UTF-8 continuation byte (10xxxxxx) the cut would
// split a character, so end moves back to that character's first byte. With max 3, "ab" followed
// by a two-byte character is cut to "ab".
void cut_utf8(std::string &s, size_t max)
{
    if (s.size() <= max) return;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
}

// A KMCL message cut to at most max bytes at a whole character, never
// inside the markup that shows a brace of a quoted text.
void cut_kmcl(std::string &s, size_t max)
{
    if (s.size() <= max) return;
    cut_utf8(s, max);
    for (const char *shown : {"{c -(}", "{c )-}"}) {
        const size_t n = std::strlen(shown);
        // Both markups are 6 bytes long, so a cut leaves at most 5 bytes of one. The search starts
        // there and tries the longest tail first: a message now ending in "{c -" loses those 4
        // bytes, while a complete markup at the end stays.
        const size_t from = s.size() >= n ? s.size() - n + 1 : 0;
        for (size_t i = from; i < s.size(); ++i)
            if (s.compare(i, std::string::npos, shown, s.size() - i) == 0) {
                s.resize(i);
                return;
            }
    }
}

// The KMCL message fmt with its %s fields filled in order by texts of the
// document, shown as they were written (their braces make no directives).
std::string fill(const char *fmt, std::initializer_list<std::string> args)
{
    std::string out;
    auto it = args.begin();
    for (const char *p = fmt; *p; ++p) {
        // Only %s is a field; any other percent sign is copied as it stands. A %s left over after
        // the last argument is copied too.
        if (p[0] == '%' && p[1] == 's' && it != args.end()) {
            out += kmcl_escape(*it++);
            ++p;
            continue;
        }
        out += *p;
    }
    return out;
}

// In the fields set to -1, that value means the tag did not mention the setting, which keeps it
// apart from an explicit 0 or 1. The parsers call this before they know whether the line is their
// tag, so a -1 result has also reset these fields.
void reset_do_block(dd_state *st)
{
    st->mode = 0;
    st->saved_threshold = 0;
    st->saved_showcmd = st->saved_showprompt = st->saved_showresult = -1;
    st->commands = st->results = st->prompt = -1;
    st->html = 0;
}

// The body after a leading "/", trimmed; false without the "/".
bool closing_name(const std::string &line, std::string *name)
{
    std::string body = dd_tag_body(line);
    if (body.empty() || body[0] != '/') return false;
    *name = body.substr(1);
    text_trim_unless_all(*name);
    return true;
}

}  // namespace

// An empty result means "no tag" to the callers. The tag must open the line and ends at the first
// ">>"; what follows is ignored, so "<<dd_do>> x" gives "dd_do".
std::string dd_tag_body(std::string line)
{
    text_trim_unless_all(line);
    if (line.size() <= kOpen.size() + kClose.size() || line.compare(0, kOpen.size(), kOpen) != 0) return {};
    const size_t close = line.find(kClose);
    if (close == std::string::npos || close < kOpen.size()) return {};
    std::string body = line.substr(kOpen.size(), close - kOpen.size());
    text_trim_unless_all(body);
    return body;
}

// The word must be a prefix of the keyword, in the same case, and at least minimum bytes long.
// Against "dd_ignore" with minimum 6, "dd_ign" matches but "dd_ig" does not. A minimum equal to
// the keyword's length allows no abbreviation.
bool dd_abbrev_match(const std::string &word, const std::string &keyword, size_t minimum)
{
    return word.size() >= minimum && word.size() <= keyword.size() && keyword.compare(0, word.size(), word) == 0;
}

bool dd_match_word(std::string keyword, std::string word, size_t minimum)
{
    text_trim_unless_all(keyword);
    text_trim_unless_all(word);
    return dd_abbrev_match(word, keyword, minimum);
}

// A leading "no" is removed before the minimum is applied, so "nocom" is tested as "com" and
// matches "commands" with minimum 3. *negated is written even when the match fails, so it has
// meaning only after a true result.
bool dd_match_switch(std::string keyword, std::string word, size_t minimum, bool *negated)
{
    text_trim_unless_all(keyword);
    text_trim_unless_all(word);
    *negated = word.size() >= 2 && word.compare(0, 2, "no") == 0;
    if (*negated) word.erase(0, 2);
    return dd_abbrev_match(word, keyword, minimum);
}

// Only the first colon separates, so "dd_include: C:/x" keeps "C:/x" whole in the argument. The
// argument comes back untrimmed, and it is empty both without a colon and with nothing after it;
// *matched alone tells whether the name fitted.
std::string dd_split_tag(std::string body, std::string name, size_t minimum, bool *matched)
{
    text_trim_unless_all(body);
    text_trim_unless_all(name);
    *matched = false;
    const size_t colon = body.find(':');
    if (colon == std::string::npos) {
        *matched = dd_abbrev_match(body, name, minimum);
        return {};
    }
    std::string head = body.substr(0, colon);
    text_trim_unless_all(head);
    if (!dd_abbrev_match(head, name, minimum)) return {};
    *matched = true;
    return body.substr(colon + 1);
}

void dd_set_error(dd_state *st, int code, const std::string &message, size_t limit)
{
    st->error_code = code;
    std::string m = message;
    if (m.size() > limit) {
        // Room is kept for the three dots: with limit 91 the text is cut to at most 88 bytes, and
        // the result is at most 91.
        cut_kmcl(m, limit >= 3 ? limit - 3 : 0);
        m += "...";
    }
    st->message = m;
}

void dd_attribute_error(dd_state *st, std::string attribute, const char *tag)
{
    if (attribute.size() > 32) {
        // The name is shortened to at most 29 bytes plus "..." before fill escapes it, so this cut
        // cannot fall inside the markup of an escaped brace.
        cut_utf8(attribute, 29);
        attribute += "...";
    }
    st->error_code = 198;
    st->message = fill("{err}attribute {bf:%s} not valid in {bf:%s} tag", {attribute, tag});
}

// Quotes group and are dropped, so saving("a b") becomes the single word saving(a b). An escaped
// quote or blank is kept as text and neither groups nor separates. A backslash at the end, or
// before any other character, makes the result false, with words possibly part-filled. An unclosed
// quote is accepted and runs to the end of the text.
bool dd_split_words(const std::string &text, std::vector<std::string> *words)
{
    words->clear();
    std::string word;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 >= text.size()) return false;
            const char next = text[++i];
            if (next == 'n') word += '\n';
            else if (next == '"' || next == ' ' || next == '\\') word += next;
            else return false;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            words->push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words->push_back(word);
    return true;
}

// ------------------------------------------------------------ block tags

bool dd_do_attribute(const std::string &word, dd_state *st)
{
    bool no = false;
    // Attributes are applied in the order written and later ones win: "quietly commands" ends with
    // commands 1 and results 0. This test takes no "no" prefix, unlike the switches below.
    if (dd_match_word("quietly", word, 3)) {
        st->commands = 0;
        st->results = 0;
    } else if (dd_match_word("html", word, 4)) {
        st->html = 1;
    } else if (dd_match_switch("commands", word, 3, &no)) {
        st->commands = no ? 0 : 1;
    } else if (dd_match_switch("results", word, 3, &no) || dd_match_switch("output", word, 3, &no)) {
        st->results = no ? 0 : 1;
    } else if (dd_match_switch("prompt", word, 4, &no)) {
        st->prompt = no ? 0 : 1;
    } else {
        return false;
    }
    return true;
}

// For "<<dd_do: quietly>>" the body is "dd_do: quietly" and the trimmed argument "quietly", which
// sets commands and results to 0. The first word refused ends the parse, and settings made by the
// words before it remain.
int dd_parse_dd_do(const std::string &line, dd_state *st)
{
    reset_do_block(st);
    const std::string body = dd_tag_body(line);
    if (body.empty()) return -1;
    bool matched = false;
    std::string arg = dd_split_tag(body, "dd_do", 5, &matched);
    if (!matched) return -1;
    text_trim_unless_all(arg);
    if (arg.empty()) return 0;
    std::vector<std::string> words;
    if (!dd_split_words(arg, &words)) {
        dd_set_error(st, 198, "{err}failed to parse the {bf:dd_do} tag: a backslash escapes only n, \\, \" and blank", 91);
        return 0;
    }
    for (std::string w : words) {
        text_trim_unless_all(w);
        if (!dd_do_attribute(w, st)) {
            dd_attribute_error(st, w, "dd_do");
            return 0;
        }
    }
    return 0;
}

// The closing name must be written in full here, whereas the end of an ignore block may be
// abbreviated.
int dd_is_end_do(const std::string &line)
{
    std::string name;
    return closing_name(line, &name) && name == "dd_do" ? 0 : -1;
}

std::string dd_ignore_argument(const std::string &body, int *status)
{
    bool matched = false;
    std::string arg = dd_split_tag(body, "dd_ignore", 6, &matched);
    if (!matched) {
        *status = -1;
        return {};
    }
    *status = 0;
    text_trim_unless_all(arg);
    return arg;
}

int dd_parse_dd_ignore(const std::string &line, dd_state *st)
{
    reset_do_block(st);
    const std::string body = dd_tag_body(line);
    if (body.empty()) return -1;
    int status = 0;
    const std::string arg = dd_ignore_argument(body, &status);
    if (status) return -1;
    // The line still counts as a dd_ignore tag, so the result is 0 with the error recorded.
    if (!arg.empty()) dd_set_error(st, 198, "{err}tag {bf:dd_ignore} does not allow attributes", 91);
    return 0;
}

int dd_is_end_ignore(const std::string &line)
{
    std::string name;
    return closing_name(line, &name) && dd_abbrev_match(name, "dd_ignore", 6) ? 0 : -1;
}

int dd_parse_dd_version(const std::string &line, dd_state *st)
{
    reset_do_block(st);
    const std::string body = dd_tag_body(line);
    if (body.empty()) return -1;
    bool matched = false;
    std::string arg = dd_split_tag(body, "dd_version", 6, &matched);
    if (!matched) return -1;
    text_trim_unless_all(arg);
    if (arg.empty()) {
        dd_set_error(st, 9, "{err}{bf:dd_version} requires a positive integer", 91);
        return 0;
    }
    size_t end = 0;
    const int64_t v64 = leading_int(arg, &end);
    // The value is clamped before it is narrowed. A plain cast could wrap a huge number round to a
    // small one that passes the tests below.
    const int32_t v = v64 > INT32_MAX ? INT32_MAX : v64 < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v64);
    // Text without digits reads as 0 and is refused here together with zero and negative numbers.
    if (v < 1) dd_set_error(st, 9, fill("{err}{bf:%s} invalid, {bf:dd_version} requires a positive integer", {arg}), 91);
    st->dd_version = v;
    if (v > DD_VERSION) {
        char m[160];
        std::snprintf(m, sizeof m, "{err}{bf:dd_version:} %d is newer than this Korva's {bf:dyndoc_version} %d", v,
                      DD_VERSION);
        dd_set_error(st, 9, m, 91);
    }
    return 0;
}

int dd_parse_dd_include(const std::string &line, dd_state *st, std::string *file)
{
    reset_do_block(st);
    const std::string body = dd_tag_body(line);
    if (body.empty()) return -1;
    bool matched = false;
    std::string arg = dd_split_tag(body, "dd_include", 6, &matched);
    if (!matched) return -1;
    text_trim_unless_all(arg);
    // A name that is too long is refused with the same message as a missing one, and *file is left
    // unchanged.
    if (arg.empty() || arg.size() >= DD_INCLUDE_MAX) {
        dd_set_error(st, 198, "{err}tag {bf:dd_include} requires a file", 91);
        return 0;
    }
    *file = arg;
    return 0;
}

// Minimum 10 is the full length of "dd_skip_if", so the name cannot be shortened. A tag without a
// condition does not count as one; the condition itself is not handed back.
int dd_is_skip_if(const std::string &line)
{
    const std::string body = dd_tag_body(line);
    if (body.empty()) return -1;
    bool matched = false;
    std::string arg = dd_split_tag(body, "dd_skip_if", 10, &matched);
    text_trim_unless_all(arg);
    return matched && !arg.empty() ? 0 : -1;
}

// The whole body is compared, so neither an abbreviation nor an argument is accepted.
int dd_is_skip_else(const std::string &line) { return dd_tag_body(line) == "dd_skip_else" ? 0 : -1; }

int dd_is_skip_end(const std::string &line) { return dd_tag_body(line) == "dd_skip_end" ? 0 : -1; }

// ------------------------------------------------------------ inline tags

const dd_inline_tag dd_inline_tags[2] = {{"dd_display", 5, 1}, {"dd_graph", 5, 0}};

// Returns the offset of the "<<" of the first inline tag at or after from, with its table position
// in *index, or npos with *index -1.
size_t dd_find_inline_tag(dd_state *st, const std::string &text, int *index, size_t from)
{
    *index = -1;
    // The next ">>" and ":" are kept from one "<<" to the next and looked
    // for again only once passed, so that a line of many "<<" is read a
    // bounded number of times, not once per "<<".
    size_t close = 0, colon = 0;
    bool close_known = false, colon_known = false;
    for (;;) {
        const size_t open = text.find(kOpen, from);
        if (open == std::string::npos) return std::string::npos;
        const size_t body = open + kOpen.size();
        if (!close_known || close < body) {
            close = text.find(kClose, body);
            close_known = true;
        }
        // With no ">>" ahead, no later "<<" can be closed either, so the search ends.
        if (close == std::string::npos) return std::string::npos;
        // A search that found no colon is final and is not repeated for later openings.
        if (!colon_known || (colon != std::string::npos && colon < body)) {
            colon = text.find(':', body);
            colon_known = true;
        }
        // A colon beyond the ">>" belongs to later text, not to this tag.
        const bool has_colon = colon != std::string::npos && colon < close;
        // The name: the body up to its ":" (or the whole body), trimmed of
        // blanks; a tag name is one word of at most a few bytes.
        const size_t end = has_colon ? colon : close;
        size_t first = body;
        while (first < end && text[first] == ' ') ++first;
        size_t last = first;
        while (last < end && last - first <= kNameMax && text[last] != ' ') ++last;
        size_t after = last;
        while (after < end && text[after] == ' ') ++after;
        // The scan of the name stops at 17 bytes, enough to show that it exceeds the limit of 16.
        // Requiring after == end refuses a body with a second word before the colon.
        if (first < end && after == end && last - first <= kNameMax) {
            const std::string name = text.substr(first, last - first);
            for (int k = 0; k < 2; ++k) {
                const dd_inline_tag &t = dd_inline_tags[k];
                if (!dd_abbrev_match(name, t.name, static_cast<size_t>(t.minimum))) continue;
                // The error is recorded but the tag is still reported as found, so the caller has
                // to check error_code as well as the offset.
                if (!has_colon && t.argument_required) dd_set_error(st, -198, "sep missing", 91);
                *index = k;
                return open;
            }
        }
        // A "<<" that opens no inline tag is passed over.
        from = open + 1;
    }
}

// The first "(" and the last ")" delimit the value, so alt(a (b)) gives "a (b)". Without both, the
// outputs are untouched.
bool dd_split_call(const std::string &word, std::string *name, std::string *value)
{
    const size_t open = word.find('(');
    const size_t close = word.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return false;
    *name = word.substr(0, open);
    *value = close > open ? word.substr(open + 1, close - open - 1) : word.substr(open + 1);
    return true;
}

namespace {

// height() and width(): a whole number 1 to 999.
bool image_size(const std::string &value, int32_t *out)
{
    size_t end = 0;
    const int64_t v = leading_int(value, &end);
    // Comparing end with the size refuses trailing text such as "50px". The unsigned cast turns a
    // negative number into a huge one, so the single upper bound refuses it too.
    if (v == 0 || end != value.size() || static_cast<uint64_t>(v) > 999) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

bool dd_graph_attribute(const std::string &word, dd_state *st)
{
    // One row per attribute without parentheses. A row with a field stores its value there; a row
    // without one sets the output format instead. The rows point into st, so the table is built
    // anew on each call.
    struct plain {
        const char *word;
        size_t minimum;
        int32_t *field;
        int32_t value;
        const char *format;
    };
    const plain words[] = {
        {"replace", 3, &st->replace, 1, nullptr},   {"absolute", 3, &st->path_type, 0, nullptr},
        {"relative", 3, &st->path_type, 1, nullptr}, {"markdown", 5, &st->link_type, 1, nullptr},
        {"html", 4, &st->link_type, 0, nullptr},     {"pathonly", 5, &st->link_type, 2, nullptr},
        {"png", 3, nullptr, 0, "png"},               {"svg", 3, nullptr, 0, "svg"},
        {"pdf", 3, nullptr, 0, "pdf"},               {"eps", 3, nullptr, 0, "eps"},
        {"ps", 2, nullptr, 0, "ps"},
    };
    for (const plain &p : words) {
        if (!dd_match_word(p.word, word, p.minimum)) continue;
        if (p.field) *p.field = p.value;
        else st->format = p.format;
        return true;
    }
    bool no = false;
    if (dd_match_switch("urlencode", word, 6, &no)) {
        st->urlencode = no ? 0 : 1;
        return true;
    }
    std::string name, value;
    // Bare words have been dealt with by now, so what remains must have the form name(value).
    if (!dd_split_call(word, &name, &value)) {
        dd_attribute_error(st, word, "dd_graph");
        return false;
    }
    text_trim_unless_all(name);
    text_trim_unless_all(value);
    if (dd_match_word("height", name, 6) || dd_match_word("width", name, 5)) {
        const bool height = dd_match_word("height", name, 6);
        if (!image_size(value, height ? &st->height : &st->width)) {
            dd_set_error(st, 198,
                         height ? "{err}attribute {bf:height} requires a positive integer less than 1000"
                                : "{err}attribute {bf:width} requires a positive integer less than 1000",
                         91);
            return false;
        }
        return true;
    }
    struct text_attr {
        const char *name;
        size_t minimum;
        std::string *field;
        const char *message;
    };
    const text_attr texts[] = {
        {"graphname", 2, &st->graph_name, "{err}attribute {bf:graphname} requires a graph window name"},
        {"basepath", 5, &st->basepath, "{err}attribute {bf:basepath} requires a path"},
        {"alt", 3, &st->alt, "{err}attribute {bf:alt} requires text"},
    };
    for (const text_attr &t : texts) {
        if (!dd_match_word(t.name, name, t.minimum)) continue;
        // These three attributes need a value; an empty one is an error and leaves the field as it
        // was.
        if (value.empty()) {
            dd_set_error(st, 198, t.message, 93);
            return false;
        }
        *t.field = value;
        // The alt text is cut at a whole character within its field.
        if (t.field == &st->alt) cut_utf8(st->alt, DD_ALT_MAX);
        return true;
    }
    if (dd_match_word("saving", name, 3)) {
        // dd_split_words has already dropped plain quotes, so quotes in its words come from
        // escaped ones. Runs of them are stripped at both ends, and a value made only of quotes
        // becomes empty.
        const size_t a = value.find_first_not_of('"');
        value = a == std::string::npos ? std::string() : value.substr(a);
        const size_t b = value.find_last_not_of('"');
        value = b == std::string::npos ? std::string() : value.substr(0, b + 1);
        text_trim_unless_all(value);
        st->saving = value;
        return true;
    }
    dd_attribute_error(st, word, "dd_graph");
    return false;
}

// The text must begin with the tag, since dd_tag_body looks for "<<" only at the front. The graph
// settings are reset even when the result is -1; urlencode starts as 1, while -1 marks sizes, link
// type and path type as not given.
int dd_parse_dd_graph(const std::string &text, dd_state *st)
{
    st->saving.clear();
    st->graph_name.clear();
    st->alt.clear();
    st->basepath.clear();
    st->format.clear();
    st->replace = 0;
    st->height = st->width = -1;
    st->link_type = st->path_type = -1;
    st->urlencode = 1;
    const std::string body = dd_tag_body(text);
    if (body.empty()) return -1;
    bool matched = false;
    std::string arg = dd_split_tag(body, "dd_graph", 5, &matched);
    if (!matched) return -1;
    text_trim_unless_all(arg);
    if (arg.empty()) return 0;
    std::vector<std::string> words;
    if (!dd_split_words(arg, &words)) {
        dd_set_error(st, 198, "{err}failed to parse the dd_graph tag, the error may be cause by unescaped \\", 91);
        return 0;
    }
    for (std::string w : words) {
        text_trim_unless_all(w);
        // dd_graph_attribute has already recorded the error, so the parse just stops; attributes
        // before the refused one stay set.
        if (!dd_graph_attribute(w, st)) return 0;
    }
    return 0;
}
