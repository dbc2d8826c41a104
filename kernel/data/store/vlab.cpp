// Value-label sets and variable labels.
#include "kernel/data/store/vlab.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

// Keeps value labels and variable labels as named objects, a value-label set under its own name
// and a variable label under the variable's name. A set holds 32-bit codes in ascending order,
// offsets and a text block; vlab_code turns a double into a code and find_code bisects for it, and
// the negative result of a miss yields the position vlab_put needs. Edits of a set build a new
// object and free the old one, so callers must go on with the returned pointer. When an edit fails
// it returns null and leaves the return code in vlab.error.
vlab_state vlab;

// ---- value codes -----------------------------------------------------------

int32_t vlab_code(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Exponent field 2046 is the highest a finite double can have, and this storage reserves it
    // for missing values. NaN and infinity have 2047 and go on to the next test.
    if (((bits >> 52) & 0x7FF) == 2046) {
        // The missing values: "." plus the extended code in bits 40 to 47.
        int k = static_cast<int>((bits >> 40) & 0xFF);
        // ".a" has k = 1 and becomes VLAB_CODE_DOT + 1, ".z" has k = 26; a larger k falls back to
        // plain ".".
        return k >= 27 ? VLAB_CODE_DOT : VLAB_CODE_DOT + k;
    }
    // The range is tested before the cast because converting an out-of-range double to int32_t is
    // undefined. Numbers from 2147483621 up would collide with the codes kept for missing values,
    // so they turn into ".".
    if (std::isnan(x) || !(std::fabs(x) < 2147483648.0) || x >= 2147483621.0) return VLAB_CODE_DOT;
    // 2.9 gives 2 and -2.9 gives -2. Lookups therefore treat 2.5 as 2 unless vlab_check_value is
    // asked first.
    return static_cast<int32_t>(x);   // truncation towards zero
}

double vlab_code_value(int32_t code)
{
    if (code <= 2147483620) return static_cast<double>(code);
    return missing_double(code - VLAB_CODE_DOT);
}

// ---- lookups -----------------------------------------------------------------

// Binary search of a code: its index, or the complement of its insert
// position.
static int find_code(const vlab_set *set, int32_t code)
{
    // -1 is the complement of position 0, so an empty or null set reports that the first entry
    // belongs at the front.
    if (set == nullptr || set->n <= 0) return -1;
    const int32_t *val = vlab_val(set);
    int lo = 0, hi = set->n - 1, mid = hi / 2;
    // A miss returns -position - 1. With codes 1, 3, 5 and a search for 4, mid goes from 1 to 2,
    // then hi falls below lo and the result is -3: insert at 2. Callers recover the position as
    // -result - 1.
    while (val[mid] != code) {
        if (code < val[mid]) {
            hi = mid - 1;
            if (hi < lo) return -mid - 1;
        } else {
            lo = mid + 1;
            if (hi < lo) return -lo - 1;
        }
        mid = (lo + hi) / 2;
    }
    return mid;
}

// Bytes of text that fit in max bytes, the cut moved back to the start of a
// character cut in two.
static size_t cut_bytes(const char *text, size_t len, int64_t max)
{
    if (max < 0) max = 0;
    if (len <= static_cast<size_t>(max)) return len;
    // text[cut] is the first byte dropped. If it is a UTF-8 continuation byte the cut lies inside
    // a character and moves back: a two-byte character with max 1 is left out whole.
    size_t cut = static_cast<size_t>(max);
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

static void copy_out(char *buf, const char *text, size_t n)
{
    std::memcpy(buf, text, n);
    buf[n] = '\0';
}

// Returns the entry's index, or find_code's negative result on a miss, when buf stays untouched.
// With a null buffer this is a pure search, which is how vlab_store_table and vlab_next_free_value
// obtain insert positions.
int vlab_text(const vlab_set *set, double x, char *buf, int max_bytes, int buf_size)
{
    int i = find_code(set, vlab_code(x));
    if (i < 0 || buf == nullptr || buf_size < 1) return i;
    // A negative or too large max_bytes means as much as the buffer holds, less one byte for the
    // terminator.
    if (max_bytes < 0 || max_bytes >= buf_size) max_bytes = buf_size - 1;
    const char *t = vlab_entry_text(set, i);
    copy_out(buf, t, cut_bytes(t, std::strlen(t), max_bytes));
    return i;
}

// The check comes first because the code alone would lose the difference: 2.5 would otherwise show
// the label of 2, and a number beyond the code range the one found for ".".
bool vlab_text_checked(const vlab_set *set, double x, char *buf, int max_bytes, int buf_size)
{
    if (vlab_check_value(x, false) != 0) return false;
    return vlab_text(set, x, buf, max_bytes, buf_size) >= 0;
}

int vlab_text_utf8(const vlab_set *set, double x, char *buf, int max_columns, int buf_size)
{
    int i = find_code(set, vlab_code(x));
    if (i < 0 || buf == nullptr || buf_size < 1) return i;
    const char *t = vlab_entry_text(set, i);
    // The text is first cut to the bytes that fit, so the column limit can only shorten it
    // further. A max_columns of 0 or less sets no column limit.
    size_t n = cut_bytes(t, std::strlen(t), buf_size - 1);
    if (max_columns > 0) n = static_cast<size_t>(ustr_bytes_for_columns(t, static_cast<int64_t>(n), max_columns, 0));
    copy_out(buf, t, n);
    return i;
}

// Refuses the same values as vlab_text_checked before the lookup truncates them.
bool vlab_text_utf8_checked(const vlab_set *set, double x, char *buf, int max_columns, int buf_size)
{
    if (vlab_check_value(x, false) != 0) return false;
    return vlab_text_utf8(set, x, buf, max_columns, buf_size) >= 0;
}

int vlab_text_alt(const vlab_set *set, double x, char *buf, int max_chars, int buf_size)
{
    int i = find_code(set, vlab_code(x));
    if (i < 0 || buf == nullptr || buf_size < 1) return i;
    const char *t = vlab_entry_text(set, i);
    size_t n = cut_bytes(t, std::strlen(t), buf_size - 1);
    // The limit counts characters here, not bytes or columns. A negative max_chars is passed on as
    // 0, not taken as unlimited.
    int64_t k = ustr_char_offset(t, static_cast<int64_t>(n), max_chars < 0 ? 0 : max_chars);
    // An offset that is negative or not below n leaves the byte cut as it stands.
    if (k >= 0 && static_cast<size_t>(k) < n) n = static_cast<size_t>(k);
    copy_out(buf, t, n);
    return i;
}

// The result is true on failure and false when the text was found. The scan follows code order, so
// of several values with the same text the lowest wins; *out is not written on failure.
bool vlab_value(const vlab_set *set, const char *text, double *out)
{
    if (set == nullptr || text == nullptr) return true;
    for (int i = 0; i < set->n; ++i) {
        if (std::strcmp(vlab_entry_text(set, i), text) == 0) {
            *out = vlab_code_value(vlab_val(set)[i]);
            return false;
        }
    }
    return true;
}

int vlab_entry(const vlab_set *set, double *min, double *max, bool *has_missing, int *count)
{
    double dot = missing_double(0);
    if (set == nullptr || set->n <= 0) {
        // An empty set reports as a null one: no range, no missing values.
        *min = *max = dot;
        *has_missing = false;
        *count = 0;
        return 0;
    }
    const int32_t *val = vlab_val(set);
    int n = set->n;
    *count = n;
    // Codes ascend and the missing codes lie above 2147483620, so a missing first entry means the
    // set holds no number at all.
    if (val[0] > 2147483620) {
        *min = *max = dot;
        *has_missing = true;
        return n;
    }
    *min = val[0];
    // By the same order, a number in the last place means there are no missing codes.
    if (val[n - 1] <= 2147483620) {
        *max = val[n - 1];
        *has_missing = false;
        return n;
    }
    *has_missing = true;
    // The walk back needs no lower bound since entry 0 is known to be a number. Codes 1, 2 and .a
    // give min 1, max 2, has_missing true and a count of 3.
    int i = n - 1;
    while (val[i] > 2147483620) --i;
    *max = val[i];
    return n;
}

// Measured in bytes without the terminator; vlab_max_text_width gives the display columns instead.
int vlab_max_text_len(const vlab_set *set)
{
    if (set == nullptr) return 0;
    size_t best = 0;
    for (int i = 0; i < set->n; ++i) best = std::max(best, std::strlen(vlab_entry_text(set, i)));
    return static_cast<int>(best);
}

int vlab_max_text_width(const vlab_set *set)
{
    if (set == nullptr) return 0;
    int64_t best = 0;
    for (int i = 0; i < set->n; ++i) {
        const char *t = vlab_entry_text(set, i);
        int64_t len = static_cast<int64_t>(std::strlen(t));
        int64_t invalid = 0;
        ustr_count_chars(t, len, &invalid);
        // A text reported to hold invalid UTF-8 counts as one column per byte.
        int64_t w = invalid ? len : ustr_display_width(t, len, 0);
        best = std::max(best, w);
    }
    return static_cast<int>(best);
}

size_t vlab_text_keep(const char *text, size_t len)
{
    if (len <= static_cast<size_t>(VLAB_TEXT_MAX)) return len;
    // The same cut as cut_bytes makes: at most VLAB_TEXT_MAX bytes, moved back so that no
    // character is split.
    size_t cut = VLAB_TEXT_MAX;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

int vlab_check_value(double x, bool noisy)
{
    bool ok;
    // NaN needs its own test, as vlab_code would turn it into the code of ".".
    if (std::isnan(x)) {
        ok = false;
    } else if (double_is_missing(x)) {
        int32_t code = vlab_code(x);
        ok = code > VLAB_CODE_DOT;   // ".a" to ".z"; "." may not be labelled
    } else {
        // A number may be labelled only if it survives the round trip through its code: 3 comes
        // back as 3, but 2.5 comes back as 2 and 3e9 as missing.
        ok = vlab_code_value(vlab_code(x)) == x;
    }
    if (ok) return 0;
    if (noisy) {
        char text[DISPLAY_BUFFER_SIZE];
        dfmt_number_to(text, "%12.0g", x);
        std::string s = text;
        // The format pads to 12 columns, so the blanks are trimmed before the number goes into the
        // message.
        size_t a = s.find_first_not_of(' ');
        size_t b = s.find_last_not_of(' ');
        s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        interp.output_level = 3;
        disp_text(("may not label " + s + "\n").c_str());
    }
    return 198;
}

// ---- edits ---------------------------------------------------------------------

vlab_set *vlab_find(const char *name)
{
    // An empty name counts as no set and is not looked up.
    if (name == nullptr || *name == '\0') return nullptr;
    return static_cast<vlab_set *>(nobj_find_payload(name, VLAB_KIND));
}

vlab_set *vlab_new_empty(const char *name)
{
    auto *s = static_cast<vlab_set *>(nobj_alloc(name, VLAB_KIND, 0, vlab_bytes(0, 0)));
    if (s == nullptr) {
        vlab.error = 950;
        return nullptr;
    }
    // Starts with no entries and no text. Until the first vlab_put, lookups in it return -1.
    s->n = 0;
    s->txtlen = 0;
    return s;
}

// Frees the old set and hands back the new object of the same name, found
// again by name as every other holder of the name will find it.
static vlab_set *replace_set(vlab_set *old_set, vlab_set *new_set)
{
    // The name is copied because it lives in the record that nobj_free is about to release.
    std::string name = nobj_record(old_set)->name;
    nobj_free(old_set);
    auto *found = static_cast<vlab_set *>(nobj_find_payload(name.c_str(), VLAB_KIND));
    return found ? found : new_set;
}

vlab_set *vlab_put(vlab_set *set, int position, double x, const char *text)
{
    if (set == nullptr) {
        vlab.error = 9270;
        return nullptr;
    }
    if (text == nullptr) text = "";
    int32_t n = set->n;
    int64_t tlen = static_cast<int64_t>(std::strlen(text));
    // txtlen counts the terminators too, so adding "Yes" raises it by 4. The sum is taken in 64
    // bits so that the limit test below sees the true size.
    int64_t new_txtlen = static_cast<int64_t>(set->txtlen) + tlen + 1;
    if (n >= VLAB_MAX_ENTRIES || new_txtlen > INT32_MAX) {
        vlab.error = 134;
        return nullptr;
    }
    // A position that would leave the codes out of order would corrupt the
    // set for every later lookup; such a call is refused.
    if (position < 0 || position > n) {
        // The position should be -result - 1 from a lookup of the same value in this very set;
        // only its range is tested here.
        vlab.error = 9270;
        return nullptr;
    }
    const char *name = nobj_record(set)->name;
    // The old set stays in place until the new one is filled, so running out of memory leaves the
    // caller's set usable.
    auto *ns = static_cast<vlab_set *>(nobj_alloc(name, VLAB_KIND, 0, vlab_bytes(n + 1, new_txtlen)));
    if (ns == nullptr) {
        vlab.error = 950;
        return nullptr;
    }
    ns->n = n + 1;
    ns->txtlen = static_cast<int32_t>(new_txtlen);
    const int32_t *oo = vlab_off(set), *ov = vlab_val(set);
    int32_t *no = vlab_off(ns), *nv = vlab_val(ns);
    // i runs over the new slots and j over the old ones, j standing still at the new entry. With 3
    // entries and position 1, old entry 0 stays at 0 while old 1 and 2 move to 2 and 3.
    for (int i = 0, j = 0; i <= n; ++i) {
        if (i == position) {
            // The new text is appended behind the old block, so its offset is the old length and
            // the old offsets stay valid. Texts therefore lie in order of insertion, not of code.
            no[i] = set->txtlen;
            nv[i] = vlab_code(x);
        } else {
            no[i] = oo[j];
            nv[i] = ov[j];
            ++j;
        }
    }
    std::memcpy(vlab_txt(ns), vlab_txt(set), static_cast<size_t>(set->txtlen));
    std::memcpy(vlab_txt(ns) + set->txtlen, text, static_cast<size_t>(tlen) + 1);
    // The caller's pointer is dead from here on; only the returned set may be used.
    vlab_set *result = replace_set(set, ns);
    ++vlab.changes;
    vlab.error = 0;
    return result;
}

vlab_set *vlab_remove_entry(vlab_set *set, int index)
{
    if (set == nullptr || index < 0 || index >= set->n) {
        vlab.error = 9270;
        return nullptr;
    }
    int32_t n = set->n;
    int32_t roff = vlab_off(set)[index];
    // The text's length with its terminator, which is the gap to be closed.
    int32_t rlen = static_cast<int32_t>(std::strlen(vlab_txt(set) + roff)) + 1;
    int32_t new_txtlen = set->txtlen - rlen;
    const char *name = nobj_record(set)->name;
    auto *ns = static_cast<vlab_set *>(nobj_alloc(name, VLAB_KIND, 0, vlab_bytes(n - 1, new_txtlen)));
    if (ns == nullptr) {
        vlab.error = 950;
        return nullptr;
    }
    ns->n = n - 1;
    ns->txtlen = new_txtlen;
    const int32_t *oo = vlab_off(set), *ov = vlab_val(set);
    int32_t *no = vlab_off(ns), *nv = vlab_val(ns);
    for (int i = 0, j = 0; i < n; ++i) {
        if (i == index) continue;
        // Only texts stored behind the removed one move. With offsets 0, 4 and 7, removing the
        // 3-byte text at 4 turns 7 into 4 and leaves 0 alone.
        no[j] = oo[i] > roff ? oo[i] - rlen : oo[i];
        nv[j] = ov[i];
        ++j;
    }
    const char *ot = vlab_txt(set);
    char *nt = vlab_txt(ns);
    std::memcpy(nt, ot, static_cast<size_t>(roff));
    // Copies what lay behind the removed text into its place, matching the shifted offsets above.
    std::memcpy(nt + roff, ot + roff + rlen, static_cast<size_t>(set->txtlen - roff - rlen));
    vlab.error = 0;
    return replace_set(set, ns);
}

// Returns true on failure, with the code in vlab.error. The values need not be sorted, since a
// lookup finds the place for each one.
bool vlab_store_table(const char *name, int n, const int16_t values[], const char texts[][8])
{
    vlab_set *set = vlab_new_empty(name);
    if (set == nullptr) return true;
    for (int i = 0; i < n; ++i) {
        double x = values[i];
        int pos = vlab_text(set, x, nullptr, 0, 0);
        if (pos >= 0) continue;   // the first text of a value wins
        // A table text of exactly 8 bytes has no terminator, so it is copied into 9 bytes and
        // ended here.
        char text[9];
        size_t len = 0;
        while (len < 8 && texts[i][len] != '\0') ++len;
        std::memcpy(text, texts[i], len);
        text[len] = '\0';
        vlab_set *ns = vlab_put(set, -pos - 1, x, text);
        if (ns == nullptr) {
            // vlab_put leaves the set alive when it fails, so the half-filled set is freed here.
            // The error code is saved around nobj_free so that the caller sees the cause.
            int err = vlab.error;
            nobj_free(set);
            vlab.error = err;
            return true;
        }
        set = ns;
    }
    return false;
}

int vlab_next_free_value(const char *name, const char *text)
{
    if (name == nullptr || *name == '\0') {
        // Without a name the result is 0 with vlab.error also 0, which sets this case apart from a
        // real failure.
        vlab.error = 0;
        return 0;
    }
    vlab_set *set = vlab_find(name);
    if (set == nullptr) {
        set = vlab_new_empty(name);
        if (set == nullptr) return 0;
        if (vlab_put(set, 0, 1.0, text) == nullptr) {
            int err = vlab.error;
            // The set was made just above, so it is removed again rather than left behind without
            // entries.
            nobj_free(vlab_find(name));
            vlab.error = err;
            return 0;
        }
        return 1;
    }
    // The next value above the largest number; the extended missing codes,
    // which sort above every number, neither count nor move (counting them
    // would hand out ".b" after ".a" and overflow after ".z").
    const int32_t *val = vlab_val(set);
    int i = set->n - 1;
    while (i >= 0 && val[i] > 2147483620) --i;
    // The first value handed out is 1, also when the largest number is negative: a maximum of -3
    // gives 1, 0 gives 1 and 5 gives 6. The sum cannot overflow because val[i] is at most
    // 2147483620.
    int32_t value = (i < 0 || val[i] < 0) ? 1 : val[i] + 1;
    if (value > 2147483620) {
        vlab.error = 134;
        return 0;
    }
    int pos = vlab_text(set, value, nullptr, 0, 0);
    if (pos >= 0) {   // cannot happen: value lies above every number
        vlab.error = 134;
        return 0;
    }
    // The position falls after the numbers and before any missing codes: with 1, 2 and .a in the
    // set, 3 is looked up as -3 and inserted at 2.
    if (vlab_put(set, -pos - 1, value, text) == nullptr) return 0;
    return value;
}

// Gives 1 when there is no such set, -1 when it has fewer than min_count entries and 0 on success.
// The pointers lead into the set itself, so they last only until an edit replaces it; on failure
// they are not written.
int vlab_arrays(const char *name, int32_t **values, char **texts, int32_t **offsets, int min_count)
{
    vlab_set *set = vlab_find(name);
    if (set == nullptr) return 1;
    if (set->n < min_count) return -1;
    *values = vlab_val(set);
    *texts = vlab_txt(set);
    *offsets = vlab_off(set);
    return 0;
}

// ---- label save ----------------------------------------------------------------

int vlab_write_do(int fd, const vlab_set *set)
{
    // A null or empty set writes no line and counts as success.
    if (set == nullptr || set->n <= 0) return 0;
    const char *name = nobj_record(const_cast<vlab_set *>(set))->name;
    bool modern = interp.version >= 600;
    for (int i = 0; i < set->n; ++i) {
        double x = vlab_code_value(vlab_val(set)[i]);
        char num[DISPLAY_BUFFER_SIZE];
        dfmt_number_to(num, "%12.0g", x);
        std::string value;
        // Drops the padding of the 12-column format, so that 1 is written as "1".
        for (const char *p = num; *p; ++p)
            if (*p != ' ') value += *p;

        std::string text = vlab_entry_text(set, i);
        if (!modern) {
            // The old form keeps just the first 8 characters. Double quotes then become bars, so
            // the text can stand between plain quotes.
            text = text.substr(0, static_cast<size_t>(ustr_char_offset(text.c_str(), static_cast<int64_t>(text.size()), 8)));
            for (char &c : text)
                if (c == '"') c = '|';
        }
        // A line break inside a label would end the command early; it is
        // written as a blank.
        bool broke = false;
        for (char &c : text) {
            if (c == '\r' || c == '\n') {
                c = ' ';
                broke = true;
            }
        }
        if (broke) {
            interp.output_level = 1;
            disp_text(("(note: line break in the label of value " + value + " of " + name +
                       " written as a blank)\n").c_str());
        }

        // The text comes back unchanged from macro expansion of the line at
        // any version: between compound quotes when they hold it, else as
        // quoted pieces that label define joins; the old form has no
        // double quotes left.
        std::string escaped, quoted;
        int rc;
        if (!modern)
            rc = cmd_quote_text(text, quoted);
        else if ((rc = cmd_escape_text(text, escaped)) == 0)
            quoted = "`\"" + escaped + "\"'";
        // Only a NUL byte, which no label holds, is refused by every form.
        if (rc != 0 && cmd_quote_pieces(text, quoted) != 0)
            return err_report(198);
        // An entry becomes a command line of its own, for example: label define yn 1, the quoted
        // text, then ", modify" and the line end. Each call that fails stops the save, leaving the
        // lines already written in the file.
        std::string pieces[4];
        pieces[0] = std::string("label define ") + name;
        pieces[1] = " " + value + " ";
        pieces[2] = quoted + ", modify";
        pieces[3] = "\r\n";
        for (const std::string &p : pieces) {
            int len = static_cast<int>(p.size());
            // A short write counts as a failure just as an error does.
            if (fd_write_all(fd, p.data(), len) != len) return 691;
        }
        // The break key is polled once per entry, after its line is complete, so an interrupted
        // file does not end in the middle of a line.
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    }
    return 0;
}

// ---- variable labels -------------------------------------------------------------

// Name slot of variable v (1-based) of the current dataset, null when none.
static const char *var_name(int v)
{
    const dsa_mirror &m = dsa_sys.mirror;
    // v < 1 is tested before the cast, since a negative number would turn into a large unsigned
    // one.
    if (m.nam == nullptr || v < 1 || static_cast<uint32_t>(v) > m.K) return nullptr;
    return m.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
}

// The result is out itself, holding an empty string when the variable does not exist or has no
// label. The buffer must hold VARLAB_BUF_SIZE bytes.
char *var_label_get(int variable, char out[])
{
    out[0] = '\0';
    const char *name = var_name(variable);
    if (name == nullptr) return out;
    void *p = nobj_find_payload(name, VARLAB_KIND);
    if (p == nullptr) return out;
    uint64_t len = nobj_record(p)->length;
    if (len > VARLAB_BUF_SIZE) len = VARLAB_BUF_SIZE;
    std::memcpy(out, p, len);
    // The stored length includes the terminator, so this rewrites it for a label copied whole and
    // ends one that was cut.
    out[len ? len - 1 : 0] = '\0';
    return out;
}

// No copy is made: the view points into the stored label and ends its life when var_label_set
// replaces or removes that label.
std::string_view var_label_view(int variable)
{
    const char *name = var_name(variable);
    if (name == nullptr) return {};
    const char *p = static_cast<const char *>(nobj_find_payload(name, VARLAB_KIND));
    if (p == nullptr) return {};
    // The stored length counts the terminating NUL.
    const uint64_t len = nobj_record(const_cast<char *>(p))->length;
    // strnlen stops at the first NUL within the stored length; a length of 0 gives an empty view.
    return std::string_view(p, strnlen(p, len ? static_cast<size_t>(len - 1) : 0));
}

// Asks for just one object of the kind, so the answer does not require going through the
// variables.
bool var_label_any()
{
    char name[NOBJ_NAME_MAX + 1];
    return nobj_iterate(nullptr, name, VARLAB_KIND, nullptr) != nullptr;
}

char *var_label_get_n(int variable, char buf[], int size)
{
    if (size < 1) return buf;
    buf[0] = '\0';
    const char *name = var_name(variable);
    if (name == nullptr) return buf;
    void *p = nobj_find_payload(name, VARLAB_KIND);
    if (p == nullptr) return buf;
    uint64_t len = nobj_record(p)->length;
    // size becomes the number of bytes to copy, terminator included. "Age" is stored with length
    // 4: a size of 80 copies 4 bytes, a size of 3 yields "Ag".
    if (static_cast<uint64_t>(size) > len) size = static_cast<int>(len);
    if (size < 1) return buf;
    std::memcpy(buf, p, static_cast<size_t>(size));
    buf[size - 1] = '\0';
    return buf;
}

void var_label_set(int variable, const char *text, bool *truncated)
{
    bool cut = false;
    const char *name = var_name(variable);
    if (name != nullptr) {
        // The old label goes first in any case, so a null or empty text simply removes it.
        if (void *old = nobj_find_payload(name, VARLAB_KIND)) nobj_free(old);
        if (text != nullptr && *text != '\0') {
            int64_t len = static_cast<int64_t>(std::strlen(text));
            int64_t keep = len;
            // Two limits apply in turn, characters and then bytes, because a text within the
            // character limit can still take too many bytes. Either cut sets the truncated flag.
            if (ustr_len(text, len) > VARLAB_MAX_CHARS) {
                keep = ustr_char_offset(text, len, VARLAB_MAX_CHARS);
                cut = true;
            }
            if (keep > VARLAB_MAX_BYTES) {
                keep = static_cast<int64_t>(cut_bytes(text, static_cast<size_t>(keep), VARLAB_MAX_BYTES));
                cut = true;
            }
            // The string supplies a terminator right after the kept part, which the copy of size +
            // 1 bytes takes along.
            std::string stored(text, static_cast<size_t>(keep));
            nobj_alloc_copy(name, VARLAB_KIND, -1, stored.c_str(), stored.size() + 1);
        }
    }
    // The count rises on any call, even when the variable does not exist or had no label to
    // remove.
    ++vlab.varlab_changes;
    if (truncated) *truncated = cut;
}
