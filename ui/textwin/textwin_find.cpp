// The Find bar's search. The search object is rebuilt for every search, as
// the Find bar and the highlighting of matches both set it up before use.
#include "ui/textwin/textwin_find.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/unistr.h>

#include <cstring>
#include <memory>
#include <string>

#include "include/korva/host/format.h"
#include "include/korva/host/texts.h"
#include "ui/textwin/textwin_copy.h"

namespace {

// Finds a pattern in a window's lines and makes the match the window's selection.
// textwin_find_text prepares the shared engine, picks a start from the anchor and walks line by
// line; textwin_find_wrap then searches from the other end. search_line turns display columns into
// bytes and the match back into columns, while find_in converts ICU's UTF-16 offsets into bytes.
// There is one engine for all callers, so each set-up replaces the last, and
// uni_search_set_options has to come before a search for a given pattern.
struct search_engine_state {
    icu::Locale locale;
    bool valid = false;
    std::unique_ptr<icu::StringSearch> search;
    icu::UnicodeString pattern;
    icu::UnicodeString text;
};
search_engine_state engine;

bool valid_utf8(const char *s, int32_t n)
{
    int64_t bad = 0;
    host_utf8_count_chars(s, n, &bad);
    return bad == 0;
}

}  // namespace

int uni_search_set_locale(const char *name)
{
    // Dropped first, so that after a failure below no old search is left and find_in returns -1.
    engine.search.reset();
    engine.valid = false;
    if (!name || std::strlen(name) > 157) return -1;
    icu::Locale loc = icu::Locale::createCanonical(name);
    if (loc.isBogus()) return -1;
    // The POSIX variant (what a C locale becomes) collates capitals apart
    // from small letters; its language's own rules match across case.
    if (std::strcmp(loc.getVariant(), "POSIX") == 0) loc = icu::Locale(loc.getLanguage(), loc.getCountry());
    engine.locale = loc;
    engine.valid = true;
    UErrorCode err = U_ZERO_ERROR;
    icu::Collator *coll = icu::Collator::createInstance(loc, err);
    if (U_FAILURE(err) || !coll) {
        delete coll;
        return -1;
    }
    // StringSearch needs a rule-based collator. Until held takes it over, coll has to be deleted
    // on each way out.
    icu::RuleBasedCollator *rb = dynamic_cast<icu::RuleBasedCollator *>(coll);
    if (!rb) {
        delete coll;
        return -1;
    }
    // The search keeps the collator only by pointer; it is adopted by a
    // holder kept with the search.
    static std::unique_ptr<icu::RuleBasedCollator> held;
    // A search must be gone before held.reset deletes the collator it points to.
    engine.search.reset();
    held.reset(rb);
    engine.pattern = icu::UnicodeString("test");
    engine.text = icu::UnicodeString("test");
    auto s = std::make_unique<icu::StringSearch>(engine.pattern, engine.text, rb, nullptr, err);
    if (U_FAILURE(err)) return -1;
    engine.search = std::move(s);
    return 0;
}

int uni_search_set_options(const char *pattern, const char *locale, int match_case)
{
    if (uni_search_set_locale(locale && *locale ? locale : "en_US") != 0 || !engine.search) return -1;
    if (!pattern || !*pattern) return -1;
    UErrorCode err = U_ZERO_ERROR;
    // held owns the collator, so this pointer stays good when the search is replaced below.
    icu::RuleBasedCollator *coll = engine.search->getCollator();
    // Tertiary strength tells a from A; secondary ignores case but still tells e from é.
    coll->setStrength(match_case ? icu::Collator::TERTIARY : icu::Collator::SECONDARY);
    // The search reads the collator's strength when it is made, so it is
    // made again over the pattern.
    engine.pattern = icu::UnicodeString::fromUTF8(pattern);
    engine.text = icu::UnicodeString("test");
    auto s = std::make_unique<icu::StringSearch>(engine.pattern, engine.text, coll, nullptr, err);
    if (U_FAILURE(err)) {
        engine.search.reset();
        return -1;
    }
    engine.search = std::move(s);
    return 0;
}

void uni_search_set_text(const char *text)
{
    if (!engine.search) return;
    UErrorCode err = U_ZERO_ERROR;
    engine.text = icu::UnicodeString::fromUTF8(text ? text : "");
    if (engine.text.isEmpty()) return;
    engine.search->setText(engine.text, err);
}

// Steps over whole characters. For a 4-byte character above U+FFFF followed by x, 2 units give
// byte 4, and so does 1 unit, as a character is not split.
int32_t uni_utf16_to_byte(const char *text, int32_t length, int32_t units)
{
    int32_t i = 0, u = 0;
    while (i < length && u < units) {
        int32_t cp = 0;
        int n = 0;
        host_utf8_next_char(text + i, length - i, &cp, &n);
        if (n < 1) n = 1;
        u += cp > 0xFFFF ? 2 : 1;
        i += n;
    }
    return i;
}

namespace {

// Sets the text anew on each call, so nothing carries over from the call before: first and last
// refer to the span passed in. pos and len are written only on a match.
int find_in(const char *text, int32_t length, int32_t *pos, int32_t *len, bool last)
{
    if (!engine.search || length <= 0) return -1;
    UErrorCode err = U_ZERO_ERROR;
    engine.text = icu::UnicodeString::fromUTF8(icu::StringPiece(text, length));
    engine.search->setText(engine.text, err);
    if (U_FAILURE(err)) return -1;
    const int32_t at = last ? engine.search->last(err) : engine.search->first(err);
    if (U_FAILURE(err) || at == USEARCH_DONE) return -1;
    const int32_t mlen = engine.search->getMatchedLength();
    // The search counts UTF-16 units, the text is UTF-8.
    *pos = uni_utf16_to_byte(text, length, at);
    *len = uni_utf16_to_byte(text, length, at + mlen) - *pos;
    return 0;
}

}  // namespace

int uni_search_next(const char *text, int32_t length, int32_t *pos, int32_t *len)
{
    return find_in(text, length, pos, len, false);
}

int uni_search_last(const char *text, int32_t length, int32_t *pos, int32_t *len)
{
    return find_in(text, length, pos, len, true);
}

namespace {

// Searches line index i from (forwards) or up to (backwards) display
// column col; selects a match and returns true.
bool search_line(textwin *w, int32_t i, int32_t col, bool forwards)
{
    const uint8_t *rec = textwin_line(w, i + 1);
    if (!rec) return false;
    const std::string text = textwin_line_copy_text(rec);
    int32_t pos = 0, len = 0;
    if (forwards) {
        // From the first character that starts at the column: "one column
        // after a match" passes over a match two columns wide.
        const int from = textwin_col_start_byte(text, col);
        // Only the tail is searched, so pos counts from the tail's start until from is added back.
        if (uni_search_next(text.data() + from, (int32_t)text.size() - from, &pos, &len) != 0) return false;
        pos += from;
    } else {
        // Column 0 stands for the whole line. Any other column cuts the text there, so a match
        // must end before it.
        const int upto = col == 0 ? (int)text.size() : textwin_col_to_byte(text, col);
        if (uni_search_last(text.data(), upto, &pos, &len) != 0) return false;
    }
    const int c = textwin_byte_to_col(text.data(), (int)text.size(), pos);
    const int wdt = textwin_text_width(text.data() + pos, len);
    w->anchor_line = w->current_line = i;
    w->anchor_col = c;
    // Both ends are inclusive: a match 3 columns wide at column 4 sets 4 and 6. A match of no
    // width still selects one column.
    w->current_col = c + (wdt < 1 ? 1 : wdt) - 1;
    w->sel_shown = 1;
    w->last_match_col = c;
    return true;
}

}  // namespace

// Searches start_line too, and whole, since the walk before may have covered only part of it. The
// pattern and the case rule come from the prepared engine.
bool textwin_find_wrap(const char *, bool forwards, int, textwin *w, int32_t start_line)
{
    const int32_t f = textwin_first_index(w);
    const int32_t last = w->total - 1;
    if (forwards) {
        for (int32_t i = f; i <= start_line && i <= last; ++i)
            if (search_line(w, i, 0, true)) return true;
    } else {
        for (int32_t i = last; i >= start_line && i >= f; --i)
            if (search_line(w, i, 0, false)) return true;
    }
    return false;
}

int textwin_find_text(const char *find_text, int direction, int match_case, textwin *w)
{
    w->not_found = 0;
    const int32_t n = find_text ? (int32_t)std::strlen(find_text) : 0;
    if (n == 0 || !valid_utf8(find_text, n)) return -1;
    if (uni_search_set_options(find_text, host_text_locale().c_str(), match_case) != 0) return -1;
    const int32_t f = textwin_first_index(w);
    const int32_t last = w->total - 1;
    const bool forwards = direction != 1;
    int32_t line = 0, col = 0;
    const int32_t acol = w->anchor_col < 0 ? 0 : w->anchor_col;
    if (w->sel_shown && w->anchor_line >= 0 && direction != 2) {
        if (direction == 0) {
            line = w->anchor_line;
            // One column past the start of the match, not its end, so overlapping matches are
            // found: for "aa" in "aaa", column 0 is followed by column 1.
            col = acol + 1;
        } else if (acol == 0) {
            // Nothing lies before column 0, and search_line would take 0 as the whole line, so the
            // walk starts one line higher.
            line = w->anchor_line - 1;
            col = 0;
        } else {
            line = w->anchor_line;
            col = acol;
        }
    } else if (direction == 2 && w->anchor_line >= 0) {
        // No column is added, so a match that starts at the anchor is found again. This holds for
        // a hidden selection too.
        line = w->anchor_line;
        col = acol;
    } else {
        line = forwards ? f : last;
        col = 0;
    }
    // The anchor's line may lie before the first index held. Forwards then starts at f; backwards
    // gets f - 1, which skips the walk below and leaves the search to the wrap.
    if (line < f) line = forwards ? f : f - 1;
    const int32_t start = line;
    if (forwards) {
        // Only the first line starts at col; the reset to 0 has later lines searched whole, in
        // both directions.
        for (int32_t i = line; i <= last; ++i, col = 0)
            if (search_line(w, i, col, true)) return 1;
    } else {
        for (int32_t i = line; i >= f; --i, col = 0)
            if (search_line(w, i, col, false)) return 1;
    }
    if (w->sel_shown && w->anchor_col == 0) w->anchor_col = w->last_match_col;
    if (textwin_find_wrap(find_text, forwards, match_case, w, start < f ? f : start)) return 1;
    w->sel_shown = 0;
    w->not_found = 1;
    return 0;
}

// Counts from the first line held. With 20 rows and the anchor out of view at 50, 50 - 20 + 1
// gives 31, so 31 to 50 are shown. Near the start the result is held at 0.
int32_t textwin_scroll_to_selection(const textwin *w)
{
    const int32_t f = textwin_first_index(w);
    const int32_t d = w->anchor_line - f;
    const int32_t t = w->top - f;
    if (d > t && d < t + w->rows) return -1;
    const int32_t p = d - w->rows + 1;
    return p < 0 ? 0 : p;
}
