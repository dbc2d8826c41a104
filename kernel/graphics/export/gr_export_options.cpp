// The shared option readers of the graph export front ends.
#include "kernel/graphics/export/gr_export_options.h"

#include <cstdlib>
#include <cstring>

#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"

namespace {

// The option's words (up to count) joined by one blank; given when the
// option was typed, valid when it fitted.
std::string gr_opt_words(tr_opt_ctx *o, const char *name, int min, int size, int count, bool *given)
{
    // The size counts the terminating NUL, so a caller passing 246 gets at most 245 bytes of text.
    std::string buf(static_cast<size_t>(size), '\0');
    parse_ctx tok{};
    const char *r = opt_string_arg(&tok, o->sc, name, min, buf.data(), size, count);
    // opt_last_matched counts from one and is 0 when nothing matched, so the zero test has to come
    // before the flags are indexed with idx - 1.
    const int idx = interp.opt_last_matched;
    *given = r && idx != 0 && (o->sc->option_flags[idx - 1] & OPT_USED);
    if (!*given) return std::string();
    return std::string(buf.c_str());
}

// The raw text inside the option's parentheses, blanks trimmed.
bool gr_opt_raw(tr_opt_ctx *o, const char *name, int min, std::string *out)
{
    char buf[129];
    parse_ctx tok{};
    if (!opt_string_arg_raw(&tok, o->sc, name, min, buf, sizeof buf) || interp.opt_last_matched == 0) return false;
    const int idx = interp.opt_last_matched;
    // On each false return the caller's string is left untouched, unlike gr_opt_words, which
    // returns an empty one.
    if (!(o->sc->option_flags[idx - 1] & OPT_USED)) return false;
    std::string t = buf;
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    *out = t;
    return true;
}

// A decimal text as a 32-bit integer; *v is written only on success. The syntax is checked first,
// so strtoll's end pointer is not needed. A number too long for long long saturates there and is
// still refused by the range test, as 2147483648 is.
bool gr_int_text(const std::string &t, int32_t *v)
{
    if (int_text_check(t.c_str()) != 0) return false;
    char *end = nullptr;
    const long long x = std::strtoll(t.c_str(), &end, 10);
    if (x < INT32_MIN || x > INT32_MAX) return false;
    *v = static_cast<int32_t>(x);
    return true;
}

// One colour part from 0 to 255. A text that is no integer gives the rgb message and 198, while an
// integer outside the range gives int_range_check's own code; *out changes only on success.
int gr_rgb_component(const std::string &t, int32_t *out, const char *name)
{
    int32_t v = 0;
    if (!gr_int_text(t, &v)) {
        err_print(std::string("invalid rgb value in ") + name + "()\n");
        return 198;
    }
    if (int rc = int_range_check(name, v, 0, 255)) return rc;
    *out = v;
    return 0;
}

// The scheme word: the index of the scheme, or -1.
int gr_scheme_by_word(const std::string &w)
{
    struct entry {
        const char *word;
        size_t min;
    };
    // The position in this table is the number returned, and gr_opt_common_tail indexes gr_schemes
    // with it, so both must keep the same order. The custom names differ only in their last digit
    // and must be typed whole; "mono" is enough for monochrome and gives 2, while "mon" is too
    // short.
    static const entry words[GR_SCHEMES] = {{"blackbg", 5}, {"whitebg", 5}, {"monochrome", 4},
                                            {"custom1", 7}, {"custom2", 7}, {"custom3", 7}};
    for (int i = 0; i < GR_SCHEMES; ++i)
        if (w.size() >= words[i].min && std::strncmp(words[i].word, w.c_str(), w.size()) == 0 &&
            w.size() <= std::strlen(words[i].word))
            return i;
    return -1;
}

// Only the ASCII letters change, whatever the locale; other bytes pass through.
std::string gr_lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

int gr_opt_onoff(tr_opt_ctx *o, const char *name, int min, uint8_t *flag)
{
    bool given = false;
    const std::string w = gr_opt_words(o, name, min, 129, 1, &given);
    // Empty parentheses take the option and leave the switch as it was.
    if (!given || w.empty()) return 0;
    // The word is not lowered first, as scheme and orientation words are, so "ON" is an error.
    if (w == "on") *flag = 1;
    else if (w == "off") *flag = 0;
    else return err_on_or_off("on or off");
    return 0;
}

void gr_opt_text(tr_opt_ctx *o, const char *name, int min, std::string *field)
{
    bool given = false;
    const std::string w = gr_opt_words(o, name, min, 246, 1, &given);
    // Only given is tested, not the text, so an option taken with an empty argument empties the
    // field.
    if (given) *field = w;
}

int gr_opt_scheme(tr_opt_ctx *o, int *scheme)
{
    *scheme = -1;
    bool given = false;
    const std::string word = gr_lower(gr_opt_words(o, "scheme", 5, 129, 1, &given));
    if (!given || word.empty()) return 0;
    const int k = gr_scheme_by_word(word);
    if (k < 0) {
        err_print("scheme \"" + word + "\" invalid \n");
        return 198;
    }
    *scheme = k;
    return 0;
}

int gr_opt_real(tr_opt_ctx *o, const char *name, int min, double low, double high, double *field, bool *given)
{
    *given = false;
    char buf[129];
    parse_ctx tok{};
    if (!opt_string_arg_raw(&tok, o->sc, name, min, buf, sizeof buf) || interp.opt_last_matched == 0) return 0;
    // Empty parentheses: the option is taken and changes nothing.
    if (buf[strspn(buf, " ")] == '\0') return 0;
    double v = 0;
    if (int rc = tr_number_text(buf, &v)) return rc;
    *given = true;
    // *given is already true when the range check fails, but *field keeps its old value; callers
    // must look at the return code first.
    if (int rc = range_check_double(name, v, low, high)) return rc;
    *field = v;
    return 0;
}

int gr_opt_integer(tr_opt_ctx *o, const char *name, int min, int32_t *value, bool *given)
{
    *given = false;
    std::string t;
    if (!gr_opt_raw(o, name, min, &t) || t.empty()) return 0;
    if (!gr_int_text(t, value)) {
        err_print("\"" + t + "\" found where integer expected\n");
        return 198;
    }
    *given = true;
    return 0;
}

// With "255 128 0" the blanks are found at 3 and 7, which cuts out "255", "128" and "0"; whatever
// follows the second blank is the blue text.
int rgb_option_parse(int32_t entry[4], const char *name, const char *text)
{
    const std::string s = text;
    auto bad = [name] {
        err_print(std::string("invalid rgb value in ") + name + "()\n");
        return 198;
    };
    const size_t b1 = s.find(' ');
    if (b1 == std::string::npos) return bad();
    int32_t red = 0, green = 0, blue = 0;
    if (!gr_int_text(s.substr(0, b1), &red)) return bad();
    if (int rc = int_range_check(name, red, 0, 255)) return rc;
    const size_t b2 = s.find(' ', b1 + 1);
    if (b2 == std::string::npos) return bad();
    if (int rc = gr_rgb_component(s.substr(b1 + 1, b2 - b1 - 1), &green, name)) return rc;
    if (int rc = gr_rgb_component(s.substr(b2 + 1), &blue, name)) return rc;
    // Stored only after all three parts have passed, so a bad colour leaves the entry whole. The
    // thickness in entry[3] is not touched.
    entry[0] = red;
    entry[1] = green;
    entry[2] = blue;
    return 0;
}

// Options are applied as they are read: when a later one fails, the fields set by earlier ones
// stay changed.
int gr_opt_common_tail(tr_opt_ctx *o, const gr_export_fields &f)
{
    bool given = false;
    if (int rc = gr_opt_real(o, "xsize", 2, 0.5, 20, f.xsize, &given)) return rc;
    // A typed size overrides usegphsize, even one switched on in the same command, because the
    // front ends read that option before calling here.
    if (given) *f.usegphsize = 0;
    if (int rc = gr_opt_real(o, "ysize", 2, 0.5, 20, f.ysize, &given)) return rc;
    if (given) *f.usegphsize = 0;
    // A record with mag set must set xmag and ymag too, since only mag is tested.
    if (f.mag) {
        int32_t m = 0;
        const char *const names[3] = {"mag", "xmag", "ymag"};
        int32_t *const fields[3] = {f.mag, f.xmag, f.ymag};
        for (int i = 0; i < 3; ++i) {
            if (int rc = gr_opt_integer(o, names[i], 3, &m, &given)) return rc;
            if (given) *fields[i] = m;
        }
    }

    // The scheme is read before the marker and pen options so that those typed in the same command
    // adjust the scheme's values instead of being overwritten by them.
    int k = -1;
    if (int rc = gr_opt_scheme(o, &k)) return rc;
    if (k >= 0) {
        gr_scheme_pens(gr_schemes[k], f.pens, f.symmag_all, f.symmag);
    }

    int32_t n = 0;
    if (int rc = gr_opt_integer(o, "symmag_all", 10, &n, &given)) return rc;
    if (given) {
        *f.symmag_all = n;
        // Scales what each kind holds by now, be it the preferences' value or the scheme's.
        for (int i = 0; i < 7; ++i) f.symmag[i] = gr_mag_product(f.symmag[i], n);
    }
    // Kinds in the order read; the index into O o S T d p x.
    static const struct {
        const char *name;
        int index;
    } kinds[7] = {{"symmag_O", 0}, {"symmag_S", 2}, {"symmag_T", 3}, {"symmag_o", 1},
                  {"symmag_d", 4}, {"symmag_p", 5}, {"symmag_x", 6}};
    for (const auto &k : kinds) {
        if (int rc = gr_opt_integer(o, k.name, 8, &n, &given)) return rc;
        // The kind's former value is dropped: the new one is the typed number combined with the
        // current symmag_all, whether that was typed or not. The index is needed because the
        // reading order differs from the storage order; symmag_o is read fourth and stored in slot
        // 1.
        if (given) f.symmag[k.index] = gr_mag_product(*f.symmag_all, n);
    }

    // Pens 1 to 9 fill their own entries, and the tenth round reads the background into entry 0.
    for (int i = 1; i <= 10; ++i) {
        const int entry = i == 10 ? 0 : i;
        const std::string name = i == 10 ? "background_color" : "pen" + std::to_string(i) + "_color";
        // The minimum of 6 reaches "pen1_c", the first letter that tells the colour option from
        // pen1_thick. Up to three words come back joined by single blanks, the form
        // rgb_option_parse splits.
        const std::string v = gr_opt_words(o, name.c_str(), i == 10 ? 12 : 6, 129, 3, &given);
        if (given && !v.empty())
            if (int rc = rgb_option_parse(f.pens[entry], name.c_str(), v.c_str())) return rc;
    }
    // Entry 0 is left out, as the background has no thickness option.
    for (int i = 1; i <= 9; ++i) {
        const std::string name = "pen" + std::to_string(i) + "_thick";
        if (int rc = gr_opt_integer(o, name.c_str(), 6, &n, &given)) return rc;
        if (!given) continue;
        if (int rc = int_range_check(name.c_str(), n, 1, 9)) return rc;
        f.pens[i][3] = n;
    }
    if (f.orientation) {
        const std::string w = gr_lower(gr_opt_words(o, "orientation", 3, 129, 1, &given));
        // The empty word must be kept out here: a comparison over zero characters would match
        // "portrait". Any shorter beginning is accepted, so "l" selects landscape.
        if (given && !w.empty()) {
            if (std::strncmp("portrait", w.c_str(), w.size()) == 0 && w.size() <= 8) {
                *f.orientation = 0;
            } else if (std::strncmp("landscape", w.c_str(), w.size()) == 0 && w.size() <= 9) {
                *f.orientation = 1;
            } else {
                err_print("orientation \"" + w + "\" invalid \n");
                return 198;
            }
        }
    }
    return 0;
}

void gr_opt_fontfaces(tr_opt_ctx *o, std::string *face, std::string *sans, std::string *serif, std::string *mono,
                      std::string *symbol)
{
    // Each minimum is the full length of its name. Since "fontface" begins the other four names, a
    // shortened form of those could not be told apart from it.
    gr_opt_text(o, "fontface", 8, face);
    gr_opt_text(o, "fontfacesans", 12, sans);
    gr_opt_text(o, "fontfaceserif", 13, serif);
    gr_opt_text(o, "fontfacemono", 12, mono);
    gr_opt_text(o, "fontfacesymbol", 14, symbol);
}
