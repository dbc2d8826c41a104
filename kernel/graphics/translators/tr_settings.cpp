// The text translators' settings records and their persistence.
#include "kernel/graphics/translators/tr_settings.h"

#include "kernel/graphics/translators/tr_page_size.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/interp/core/names.h"
#include "kernel/interp/core/win_prefs.h"

// Keeps the translator settings in static records and moves them to and from the settings store. A
// translator kind number picks a record, the defaults functions fill it, and the load functions
// then lay stored values over it. Loading and saving both work through lists of tr_field entries
// that point into the record, while the custom pens travel separately as comma lists. Defaults
// must be set before a load, because a stored number that is absent or unusable leaves the field
// as it was.
txt_settings tr_kmcl2txt, tr_kmcl2log, tr_viewer2txt, tr_results2txt;

// Callers probe the four record lookups in turn and take the one that is not null; no kind belongs
// to two of them.
txt_settings *tr_txt_record(int kind)
{
    switch (kind) {
    case 1: return &tr_kmcl2txt;
    case 2: return &tr_kmcl2log;
    case 13: return &tr_viewer2txt;
    case 14: return &tr_results2txt;
    default: return nullptr;
    }
}

void translator_defaults_txt(txt_settings *r, bool log)
{
    r->lmargin = log ? 0 : 6;
    r->linesize = 79;
    r->pagelines = 60;
    // The log record starts with the three flags off, the other text records with them on.
    r->logo = r->header = r->cmdnumber = log ? 0 : 1;
    r->headertext[0] = r->user[0] = r->projecttext[0] = '\0';
}

size_t tr_text_cut_length(const char *text, size_t n, size_t max)
{
    // With n above max, text[max] is still inside the text, so the loop below may look at it.
    if (n <= max) return n;
    // Back to the start of the character that the cut would split.
    size_t start = max;
    while (start > 0 && ((unsigned char)text[start] & 0xC0) == 0x80) --start;
    // Example: max is 47 and a two-byte character fills bytes 46 and 47. text[47] is a
    // continuation byte, so start steps back to 46 and the whole character is dropped.
    return start;
}

void tr_text_copy(char dst[TR_TEXT_SIZE], const char *text)
{
    // n is at most TR_TEXT_MAX (47), so the text and its terminator fit in the 80 bytes of dst.
    const size_t n = tr_text_cut_length(text, std::strlen(text), (size_t)TR_TEXT_MAX);
    std::memcpy(dst, text, n);
    dst[n] = '\0';
}

int tr_int_list(const char *text, long long out[], int n)
{
    int taken = 0;
    const char *p = text;
    // Example: "1,,3" gives 1, 0, 3 and returns 3, since the empty item has no digits. "1,2,"
    // returns 2, because nothing follows the last comma. An empty text returns 0.
    while (taken < n && *p) {
        out[taken++] = std::strtoll(p, nullptr, 10);
        const char *comma = std::strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
    }
    return taken;
}

bool tr_load_int(const char *section, const char *name, int32_t *out)
{
    char v[80];
    winpref_get(section, name, "", v, sizeof v);
    // An absent value is read as the empty default, so it fails here just like a text that is no
    // integer, and *out is not written.
    if (v[0] == '\0' || int_text_check(v) != 0) return false;
    const long long x = std::strtoll(v, nullptr, 10);
    // A value past 64 bits has been clamped by strtoll and so falls outside this range too.
    if (x < INT32_MIN || x > INT32_MAX) return false;
    *out = (int32_t)x;
    return true;
}

// Follows the same two routes as tr_number_text, but answers with false instead of printing a
// message. The range of the value is left to tr_fields_load.
bool tr_load_real(const char *section, const char *name, double *out)
{
    char v[80];
    winpref_get(section, name, "", v, sizeof v);
    if (v[0] == '\0') return false;
    const char *exp = nullptr;
    const int k = num_text_check(v, &exp);
    if (k == 0) {
        std::string t = v;
        // exp points into v, so its offset is measured from v and applied to the copy t.
        if (exp) t[(size_t)(exp - v)] = 'e';
        *out = std::strtod(t.c_str(), nullptr);
        return true;
    }
    if (k == 1) {
        num_from_text(out, v);
        return true;
    }
    return false;
}

bool tr_load_flag(const char *section, const char *name, uint8_t *out)
{
    int32_t v = 0;
    // A value that does not parse leaves the flag as it was, which differs from a stored 0 or
    // negative number: those clear it.
    if (!tr_load_int(section, name, &v)) return false;
    *out = v > 0 ? 1 : 0;
    return true;
}

void tr_load_text(const char *section, const char *name, char dst[TR_TEXT_SIZE])
{
    char v[TR_TEXT_SIZE];
    // An absent setting arrives as "" and empties dst, unlike the number readers, which keep the
    // old value.
    winpref_get(section, name, "", v, sizeof v);
    // The settings are one line each, as translator set gives them: a line
    // end in a stored text ends it.
    v[std::strcspn(v, "\r\n")] = '\0';
    tr_text_copy(dst, v);
}

void tr_save_int(const char *section, const char *name, int32_t v)
{
    char t[32];
    std::snprintf(t, sizeof t, "%d", v);
    winpref_set(section, name, t);
}

void tr_save_real(const char *section, const char *name, double v)
{
    char t[64];
    // A value comes back rounded after a save and a load: 0.12345 is stored as 0.123.
    std::snprintf(t, sizeof t, "%.3f", v);
    winpref_set(section, name, t);
}

tr_field tr_field_int(const char *key, const int32_t *f, int32_t low, int32_t high)
{
    // The cast drops const so that one maker serves both directions. A list meant for
    // tr_fields_load must therefore be built from a record that is really writable. The 32-bit
    // limits are exact as doubles.
    return {key, TR_FIELD_INT, const_cast<int32_t *>(f), 0, (double)low, (double)high};
}
tr_field tr_field_flag(const char *key, const uint8_t *f) { return {key, TR_FIELD_FLAG, const_cast<uint8_t *>(f), 0}; }
tr_field tr_field_real(const char *key, const double *f, double low, double high)
{
    return {key, TR_FIELD_REAL, const_cast<double *>(f), 0, low, high};
}
tr_field tr_field_code(const char *key, const int32_t *f, int32_t high)
{
    // The limit is stored in high as well as in arg; tr_fields_load checks codes against low and
    // high.
    return {key, TR_FIELD_CODE, const_cast<int32_t *>(f), high, 0.0, (double)high};
}
tr_field tr_field_text(const char *key, const char *f) { return {key, TR_FIELD_TEXT, const_cast<char *>(f), 0}; }
// size counts the terminator: the loader keeps at most size - 1 bytes.
tr_field tr_field_string(const char *key, const std::string *f, int32_t size)
{
    return {key, TR_FIELD_STRING, const_cast<std::string *>(f), size};
}
tr_field tr_field_name(const char *key, const std::string *f, int32_t size)
{
    return {key, TR_FIELD_NAME, const_cast<std::string *>(f), size};
}

// Reads each listed key and writes through the pointer in its entry, so the record must outlive
// the list. One unusable value does not stop the fields after it.
void tr_fields_load(const char *section, const std::vector<tr_field> &fields)
{
    for (const tr_field &f : fields) {
        switch (f.kind) {
        case TR_FIELD_INT:
        case TR_FIELD_CODE: {
            // A code that indexes a table is taken only within the table,
            // any other number only within the range of its field.
            int32_t v = 0;
            // The value waits in a local until it has passed the range test, so a refused one
            // never reaches the field. For a scheme code the range is 0 to 3: a stored 4 leaves
            // the current scheme.
            if (tr_load_int(section, f.key, &v) && v >= f.low && v <= f.high) *static_cast<int32_t *>(f.field) = v;
            break;
        }
        // The result can be ignored because tr_load_flag leaves the field untouched when it fails.
        case TR_FIELD_FLAG: tr_load_flag(section, f.key, static_cast<uint8_t *>(f.field)); break;
        case TR_FIELD_REAL: {
            double v = 0;
            // Both limits are inclusive: a margin of 20 is taken and 20.001 is not.
            if (tr_load_real(section, f.key, &v) && v >= f.low && v <= f.high) *static_cast<double *>(f.field) = v;
            break;
        }
        case TR_FIELD_TEXT: tr_load_text(section, f.key, static_cast<char *>(f.field)); break;
        case TR_FIELD_STRING:
        case TR_FIELD_NAME: {
            // Read with room for one more character, then cut at a line
            // end and to the capacity where a character begins.
            std::string v((size_t)f.arg + 4, '\0');
            // The four spare bytes leave room for a whole UTF-8 character beyond the capacity, so
            // the cut below can see whether it would split one.
            winpref_get(section, f.key, "", v.data(), f.arg + 4);
            // With arg 5287 at most 5286 bytes stay. The length is worked out before resize runs,
            // so the reads of v come first.
            v.resize(tr_text_cut_length(v.c_str(), std::strcspn(v.c_str(), "\r\n"), (size_t)f.arg - 1));
            // This test is what separates the two string kinds: an empty value replaces a
            // TR_FIELD_STRING but leaves a TR_FIELD_NAME as it is.
            if (f.kind == TR_FIELD_STRING || !v.empty()) *static_cast<std::string *>(f.field) = v;
            break;
        }
        }
    }
}

// Writes the fields as they stand, without testing low and high; the ranges are applied when the
// values are read back.
void tr_fields_save(const char *section, const std::vector<tr_field> &fields)
{
    for (const tr_field &f : fields) {
        switch (f.kind) {
        case TR_FIELD_INT:
        case TR_FIELD_CODE: tr_save_int(section, f.key, *static_cast<const int32_t *>(f.field)); break;
        case TR_FIELD_FLAG: tr_save_int(section, f.key, *static_cast<const uint8_t *>(f.field)); break;
        case TR_FIELD_REAL: tr_save_real(section, f.key, *static_cast<const double *>(f.field)); break;
        case TR_FIELD_TEXT: winpref_set(section, f.key, static_cast<const char *>(f.field)); break;
        case TR_FIELD_STRING:
        case TR_FIELD_NAME: winpref_set(section, f.key, static_cast<const std::string *>(f.field)->c_str()); break;
        }
    }
}

namespace {

// The three header texts, kept by every text record.
void tr_header_text_fields(std::vector<tr_field> &f, const char *headertext, const char *user, const char *projecttext)
{
    f.push_back(tr_field_text("headertext", headertext));
    f.push_back(tr_field_text("user", user));
    f.push_back(tr_field_text("projecttext", projecttext));
}

// The entries point into *r, so a list is built afresh for each load or save and must not be kept
// longer than the record.
std::vector<tr_field> tr_txt_fields(const txt_settings *r)
{
    std::vector<tr_field> f = {
        // Any integer, as translator set takes it: the record reads back
        // what it wrote.
        tr_field_int("lmargin", &r->lmargin),     tr_field_int("linesize", &r->linesize),
        tr_field_int("pagelines", &r->pagelines), tr_field_flag("header", &r->header),
        tr_field_flag("cmdnumber", &r->cmdnumber), tr_field_flag("logo", &r->logo),
    };
    tr_header_text_fields(f, r->headertext, r->user, r->projecttext);
    return f;
}

// The margins, font size, flags and header texts shared by the page and
// printer records, in the store's order.
template <class R>
void tr_margin_fields(std::vector<tr_field> &f, const R *r)
{
    // R may be a page or a printer record: the template needs just the member names used here, and
    // the two types share no base.
    f.push_back(tr_field_real("lmargin", &r->lmargin, 0, TR_MARGIN_MAX));
    f.push_back(tr_field_real("rmargin", &r->rmargin, 0, TR_MARGIN_MAX));
    f.push_back(tr_field_real("tmargin", &r->tmargin, 0, TR_MARGIN_MAX));
    f.push_back(tr_field_real("bmargin", &r->bmargin, 0, TR_MARGIN_MAX));
    // No limits are passed, so a stored font size may be any 32-bit integer.
    f.push_back(tr_field_int("fontsize", &r->fontsize));
    f.push_back(tr_field_flag("header", &r->header));
    f.push_back(tr_field_flag("cmdnumber", &r->cmdnumber));
    f.push_back(tr_field_flag("logo", &r->logo));
    tr_header_text_fields(f, r->headertext, r->user, r->projecttext);
}

}  // namespace

void translator_settings_load_log(txt_settings *r, const char *section)
{
    // r is writable here, which the loader relies on when it writes through the list's pointers.
    tr_fields_load(section, tr_txt_fields(r));
}

void translator_settings_save_log(const txt_settings *r, const char *section)
{
    tr_fields_save(section, tr_txt_fields(r));
}

// ---- colour schemes ---------------------------------------------------------

const char *tr_scheme_word(int32_t code)
{
    static const char *const words[] = {"monochrome", "color", "custom1", "custom2"};
    return code >= 0 && code < TR_SCHEMES ? words[code] : nullptr;
}

void translator_defaults_colors(tr_schemes *sc, int s)
{
    if (s < 0 || s >= TR_SCHEMES) return;
    // Schemes 1 and 3 (color, custom2) get real colours. Schemes 0 and 2 (monochrome, custom1) get
    // c = 0, which turns the same table into black text on a white background, with bold and
    // underline kept.
    const int c = (s == 1 || s == 3) ? 255 : 0;
    // red, green, blue, bold, underline of pens 0 to 7
    const int v[TR_PENS][5] = {
        {255, 255, 255, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, c, c, 0, 0},
        {c, 0, 0, 1, 0},       {0, 0, 0, 0, 0}, {0, 0, c, 0, 1}, {0, 0, 0, 1, 0},
    };
    for (int i = 0; i < TR_PENS; ++i) {
        tr_pen &p = sc->pens[s][i];
        // Copied member by member because the table is in red, green, blue order while tr_pen
        // declares blue before green; an aggregate copy would swap the two.
        p.red = v[i][0];
        p.green = v[i][1];
        p.blue = v[i][2];
        p.bold = (uint8_t)v[i][3];
        p.underline = (uint8_t)v[i][4];
    }
}

void tr_scheme_apply(tr_pen pens[TR_PENS], const tr_schemes &sc)
{
    // The code is used as an index into sc.pens, so it is checked first.
    if (sc.scheme < 0 || sc.scheme >= TR_SCHEMES) return;
    for (int i = 0; i < TR_PENS; ++i) pens[i] = sc.pens[sc.scheme][i];
}

namespace {

void tr_schemes_defaults(tr_schemes *sc)
{
    sc->scheme = 0;
    // Fills all four schemes, not just the chosen one, so that switching schemes later finds
    // usable pens.
    for (int s = 0; s < TR_SCHEMES; ++s) translator_defaults_colors(sc, s);
}

// These three arrays share one slot order, computed by tr_slot. The pointers handed out stay valid
// for the whole run of the program.
ps_text_settings tr_ps[5];     // kmcl2ps, log2ps, txt2ps, Viewer2ps, Results2ps
pdf_text_settings tr_pdf[5];   // kmcl2pdf, log2pdf, txt2pdf, Viewer2pdf, Results2pdf
prn_settings tr_prn[5];        // kmcl2prn, log2prn, txt2prn, Viewer2prn, Results2prn

// The slot of a kind in the five records of its output: KMCL, log, text,
// Viewer, Results.
int tr_slot(int kind, int first, int viewer)
{
    // For PostScript (first 3, viewer 15), kind 5 gives slot 2, kind 15 gives slot 3 and kind 16
    // gives slot 4. Any kind outside these gives -1, which the callers turn into null.
    if (kind >= first && kind <= first + 2) return kind - first;
    if (kind == viewer) return 3;
    if (kind == viewer + 1) return 4;
    return -1;
}

}  // namespace

ps_text_settings *tr_ps_record(int kind)
{
    const int i = tr_slot(kind, 3, 15);
    return i < 0 ? nullptr : &tr_ps[i];
}

pdf_text_settings *tr_pdf_record(int kind)
{
    const int i = tr_slot(kind, 6, 17);
    return i < 0 ? nullptr : &tr_pdf[i];
}

prn_settings *tr_prn_record(int kind)
{
    const int i = tr_slot(kind, 9, 19);
    return i < 0 ? nullptr : &tr_prn[i];
}

bool tr_kind_shows_schemes(int kind)
{
    switch (kind) {
    // These are the KMCL, Viewer and Results kinds of each output; the log and text kinds are left
    // out.
    case 3: case 15: case 16: case 6: case 17: case 18: case 9: case 19: case 20: return true;
    default: return false;
    }
}

void translator_defaults_ps(ps_text_settings *r, bool flags, bool schemes)
{
    r->lmargin = r->tmargin = r->rmargin = r->bmargin = 1.0;
    r->logo = r->header = r->cmdnumber = flags ? 1 : 0;
    r->headertext[0] = r->user[0] = r->projecttext[0] = '\0';
    r->fontsize = 9;
    r->pagesize = TR_PAGE_LETTER;
    r->pagewidth = 8.5;
    r->pageheight = 11.0;
    // The working pens become plain black here and are not taken from the scheme, unlike in
    // translator_defaults_prn.
    for (tr_pen &p : r->pens) p = tr_pen{};
    // tr_page_fields reads has_schemes to decide what is stored, so it has to be set before the
    // record is loaded.
    r->has_schemes = schemes ? 1 : 0;
    // Without schemes, the schemes member keeps its old contents, and the load and save functions
    // pass over it.
    if (schemes) tr_schemes_defaults(&r->schemes);
}

void translator_defaults_pdf(pdf_text_settings *r, bool flags, bool schemes)
{
    // Resets the page part by the PostScript rules, so the two outputs start from the same
    // margins, font size and letter page.
    translator_defaults_ps(&r->page, flags, schemes);
    r->addfonts.clear();
    r->fontdir = TR_FONTDIR_DEFAULT;
    r->autofont = 1;
}

void translator_defaults_prn(prn_settings *r, bool flags)
{
    r->section = "kmclprn";
    tr_schemes_defaults(&r->schemes);
    // Must follow tr_schemes_defaults, since it copies the pens of scheme 0 that were just filled
    // in.
    tr_scheme_apply(r->pens, r->schemes);
    r->lmargin = r->tmargin = r->rmargin = r->bmargin = 1.0;
    r->fontsize = 11;
    r->headertext[0] = r->user[0] = r->projecttext[0] = '\0';
    r->logo = r->header = r->cmdnumber = flags ? 1 : 0;
}

bool translator_defaults_kind(int kind)
{
    if (txt_settings *t = tr_txt_record(kind)) {
        // Kinds 2, 4, 7 and 10 are the log translators of the four outputs; each starts with its
        // header, logo and command-number flags off.
        translator_defaults_txt(t, kind == 2);
        return true;
    }
    if (ps_text_settings *p = tr_ps_record(kind)) {
        translator_defaults_ps(p, kind != 4, tr_kind_shows_schemes(kind));
        return true;
    }
    if (pdf_text_settings *d = tr_pdf_record(kind)) {
        translator_defaults_pdf(d, kind != 7, tr_kind_shows_schemes(kind));
        return true;
    }
    if (prn_settings *r = tr_prn_record(kind)) {
        translator_defaults_prn(r, kind != 10);
        return true;
    }
    return false;
}

// ---- load and save of the page, printer and colour records -----------------

namespace {

// The position in this list is the k that the load and save loops switch on, and the word becomes
// the end of the stored key. Reordering it would pair keys with the wrong component.
const char *const pen_lists[5] = {"red", "green", "blue", "bold", "ul"};

}  // namespace

void translator_custom_colors_load(tr_pen pens[TR_PENS], int which, const char *section)
{
    // Only the custom schemes 2 and 3 are stored; the built-in ones keep their default pens.
    if (which != 2 && which != 3) return;
    for (int k = 0; k < 5; ++k) {
        char key[32], v[80];
        // which - 1 numbers the schemes from one: scheme 2 reads "cust1_red", scheme 3
        // "cust2_red".
        std::snprintf(key, sizeof key, "cust%d_%s", which - 1, pen_lists[k]);
        winpref_get(section, key, "", v, sizeof v);
        long long x[TR_PENS];
        // A short or absent list gives a small n, and the pens after it keep what they have.
        // Example for red: "255,,300" sets pen 0 to 255 and pen 1 to 0, and leaves pen 2 alone.
        const int n = tr_int_list(v, x, TR_PENS);
        for (int i = 0; i < n; ++i) {
            tr_pen &pen = pens[i];
            // A colour component outside 0 to 255 is no colour: the pen
            // keeps the one it has.
            const bool colour = x[i] >= 0 && x[i] <= 255;
            switch (k) {
            case 0: if (colour) pen.red = (int32_t)x[i]; break;
            case 1: if (colour) pen.green = (int32_t)x[i]; break;
            case 2: if (colour) pen.blue = (int32_t)x[i]; break;
            // Bold and underline skip the colour range and go by sign alone, so 300 counts as on.
            case 3: pen.bold = x[i] > 0 ? 1 : 0; break;
            default: pen.underline = x[i] > 0 ? 1 : 0; break;
            }
        }
    }
}

void translator_custom_colors_save(const tr_pen pens[TR_PENS], int which, const char *section)
{
    if (which != 2 && which != 3) return;
    for (int k = 0; k < 5; ++k) {
        char key[32];
        std::snprintf(key, sizeof key, "cust%d_%s", which - 1, pen_lists[k]);
        std::string list;
        for (int i = 0; i < TR_PENS; ++i) {
            const tr_pen &pen = pens[i];
            // The int type makes std::to_string see a number for the byte-sized flags too. With
            // default pens, "cust2_red" is written as "255,0,0,0,255,0,0,0".
            const int x = k == 0 ? pen.red : k == 1 ? pen.green : k == 2 ? pen.blue : k == 3 ? pen.bold : pen.underline;
            if (i) list += ',';
            list += std::to_string(x);
        }
        winpref_set(section, key, list.c_str());
    }
}

namespace {

std::vector<tr_field> tr_page_fields(const ps_text_settings *r, const pdf_text_settings *fonts)
{
    std::vector<tr_field> f;
    tr_margin_fields(f, r);
    // fonts is null for a PostScript record; a PDF record passes itself and so adds its three font
    // settings.
    if (fonts) {
        f.push_back(tr_field_string("fontdir", &fonts->fontdir, TR_PATH_MAX + 1));
        f.push_back(tr_field_string("addfonts", &fonts->addfonts, TR_PATH_MAX + 1));
        f.push_back(tr_field_flag("autofont", &fonts->autofont));
    }
    f.push_back(tr_field_code("pagesize", &r->pagesize, TR_PAGE_CUSTOM));
    f.push_back(tr_field_real("pagewidth", &r->pagewidth, TR_PAGE_DIM_MIN, TR_PAGE_DIM_MAX));
    f.push_back(tr_field_real("pageheight", &r->pageheight, TR_PAGE_DIM_MIN, TR_PAGE_DIM_MAX));
    // Records without schemes neither read nor write this key.
    if (r->has_schemes) f.push_back(tr_field_code("scheme", &r->schemes.scheme, TR_SCHEMES - 1));
    return f;
}

}  // namespace

void translator_settings_load_page(ps_text_settings *r, const char *section, pdf_text_settings *fonts)
{
    tr_fields_load(section, tr_page_fields(r, fonts));
    // An absent or empty fontdir has just emptied the string, so the default directory is put
    // back. An empty addfonts is left as it is.
    if (fonts && fonts->fontdir.empty()) fonts->fontdir = TR_FONTDIR_DEFAULT;
    if (r->has_schemes) {
        // The pens are loaded whichever scheme is chosen, so the custom colours are there when the
        // user switches to them.
        translator_custom_colors_load(r->schemes.pens[2], 2, section);
        translator_custom_colors_load(r->schemes.pens[3], 3, section);
    }
}

void translator_settings_save_page(const ps_text_settings *r, const char *section, const pdf_text_settings *fonts)
{
    tr_fields_save(section, tr_page_fields(r, fonts));
    if (r->has_schemes) {
        translator_custom_colors_save(r->schemes.pens[2], 2, section);
        translator_custom_colors_save(r->schemes.pens[3], 3, section);
    }
}

void translator_settings_load(prn_settings *r, const char *section)
{
    std::vector<tr_field> f;
    tr_margin_fields(f, r);
    f.push_back(tr_field_code("scheme", &r->schemes.scheme, TR_SCHEMES - 1));
    // Values are looked up by key, so the scheme may stand last here although the save writes it
    // first.
    tr_fields_load(section, f);
    translator_custom_colors_load(r->schemes.pens[2], 2, section);
    translator_custom_colors_load(r->schemes.pens[3], 3, section);
    // Has to come last: the working pens are copied from the chosen scheme, and an earlier copy
    // would miss both the stored scheme code and the stored custom pens.
    tr_scheme_apply(r->pens, r->schemes);
}

void translator_settings_save(const prn_settings *r, const char *section)
{
    // The printer record writes its scheme ahead of the margins.
    std::vector<tr_field> f = {tr_field_code("scheme", &r->schemes.scheme, TR_SCHEMES - 1)};
    tr_margin_fields(f, r);
    tr_fields_save(section, f);
    // r->pens is not stored, since a load rebuilds it from the scheme code and these lists.
    translator_custom_colors_save(r->schemes.pens[2], 2, section);
    translator_custom_colors_save(r->schemes.pens[3], 3, section);
}
