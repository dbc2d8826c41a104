// Schemes and pens: the built-in tables, the settings they are read from and
// saved to, and the choice of the scheme in force.
#include "ui/textwin/textwin_schemes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "include/korva/host/prefs.h"


// Keeps the colour schemes of a text window and of the printer: constant tables fill them, saved
// settings are laid over the custom ones, and one scheme is copied into the working pens with its
// colours packed. Those working pens are a copy, so a change of scheme, of a custom pen or of this
// shared contrast state shows in them only after textwin_make_brushes or textwin_scheme_apply
// runs. A missing or broken setting leaves the pen value already there, so the schemes must be
// filled from the tables before settings are read. The printer reader does that filling itself;
// textwin_read_scheme does not, and relies on textwin_init_schemes having run for every number.
textwin_contrast_state textwin_contrast;

const char *const textwin_scheme_names[10] = {"Standard", "Studio",   "Classic",  "Desert",   "Mountain",
                                              "Ocean",    "Simple",   "Custom 1", "Custom 2", "Custom 3"};
const char *const textwin_prn_scheme_names[4] = {"Monochrome", "Color", "Custom 1", "Custom 2"};

namespace {

// One pen as written in the tables: red, green, blue, bold, underline.
struct pen_row {
    int r, g, b;
    uint8_t bold, ul;
};

const pen_row screen_table[7][8] = {
    // Standard
    {{255, 255, 255, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 255, 255, 0, 0},
     {255, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 255, 0, 0}, {0, 0, 0, 1, 0}},
    // Studio
    {{255, 255, 255, 0, 0}, {0, 0, 128, 0, 0}, {0, 0, 0, 0, 0}, {0, 255, 255, 0, 0},
     {255, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 255, 0, 1}, {0, 0, 0, 1, 0}},
    // Classic
    {{0, 0, 0, 0, 0}, {255, 255, 0, 0, 0}, {0, 255, 0, 0, 0}, {0, 255, 255, 0, 0},
     {255, 0, 0, 0, 0}, {255, 255, 255, 0, 0}, {0, 255, 255, 0, 0}, {255, 255, 255, 1, 0}},
    // Desert
    {{251, 249, 247, 0, 0}, {128, 64, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 255, 255, 0, 0},
     {255, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 255, 0, 0}, {0, 0, 0, 1, 0}},
    // Mountain
    {{255, 255, 255, 0, 0}, {0, 80, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 255, 255, 0, 0},
     {255, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 255, 0, 0}, {0, 0, 0, 1, 0}},
    // Ocean
    {{240, 243, 249, 0, 0}, {50, 79, 88, 0, 0}, {0, 0, 0, 0, 0}, {0, 255, 255, 0, 0},
     {255, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 255, 0, 0}, {0, 0, 0, 1, 0}},
    // Simple
    {{255, 255, 255, 0, 0}, {0, 0, 0, 0, 0}, {70, 70, 70, 0, 0}, {0, 255, 255, 0, 0},
     {255, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 255, 0, 0}, {0, 0, 0, 1, 0}},
};

const pen_row printer_table[2][8] = {
    // Monochrome
    {{255, 255, 255, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
     {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}},
    // Color
    {{255, 255, 255, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 255, 255, 0, 0},
     {255, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 255, 0, 1}, {0, 0, 0, 1, 0}},
};

// The row type is a reference to an array of exactly eight, so a table with another number of pens
// does not compile and the loop cannot pass its end.
void load(textwin_scheme &s, const pen_row (&rows)[8])
{
    for (int k = 0; k < 8; ++k) {
        s.pen[k].red = rows[k].r;
        s.pen[k].green = rows[k].g;
        s.pen[k].blue = rows[k].b;
        s.pen[k].bold = rows[k].bold;
        s.pen[k].underline = rows[k].ul;
    }
}

void to_work(textwin_work_pen *out, const textwin_scheme &s)
{
    for (int k = 0; k < 8; ++k) {
        const textwin_pen &p = s.pen[k];
        out[k].red = p.red;
        out[k].green = p.green;
        out[k].blue = p.blue;
        out[k].bold = p.bold;
        out[k].underline = p.underline;
        // The packed colour is worked out here and nowhere else, so it always agrees with the
        // three components beside it. Desert's background 251, 249, 247 becomes 0xF7F9FB, red
        // lying in the lowest byte.
        out[k].color = textwin_rgb(p.red, p.green, p.blue);
    }
}

// The position in this list is the meaning of v in read_scheme_values and save_scheme_values: 0
// underline, 1 bold, 2 red, 3 green, 4 blue. A change of order here needs the same change in both.
const char *const value_names[5] = {"pen_ul", "pen_bold", "pen_red", "pen_green", "pen_blue"};

// Reads a whole integer setting; false when absent, empty or not a number.
bool read_int(const char *section, const char *name, int32_t *out)
{
    char buf[64];
    if (!host_pref_get(section, name, nullptr, buf, sizeof buf) || !buf[0]) return false;
    char *end = nullptr;
    const long v = std::strtol(buf, &end, 10);
    // Only a text with no leading number fails. What follows the digits is ignored, so "12abc"
    // reads as 12. On failure *out keeps its old value.
    if (end == buf) return false;
    // Numbers beyond the 32 bits are held at their ends.
    *out = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
    return true;
}

// Reads the five values of one custom scheme from a section into s. A
// component outside 0..255 is clamped, so that it cannot run into the next
// colour of the colour reference.
void read_scheme_values(const char *section, textwin_scheme &s)
{
    for (int v = 0; v < 5; ++v) {
        char buf[512];
        // A missing or empty list leaves that value of all eight pens as it was, while the other
        // four lists are still read.
        if (!host_pref_get(section, value_names[v], nullptr, buf, sizeof buf) || !buf[0]) continue;
        const char *p = buf;
        // One number goes to each pen in turn, and a list that ends early or breaks off leaves the
        // remaining pens alone. With "300, -5,12x,9" for red, pen 0 gets 255, pen 1 gets 0, pen 2
        // gets 12, and the x stops the reading, so pen 3 keeps its red.
        for (int k = 0; k < 8 && *p; ++k) {
            char *end = nullptr;
            long n = std::strtol(p, &end, 10);
            if (end == p) break;
            textwin_pen &pen = s.pen[k];
            // strtol returns the end of its own range for a number too long for it, so the clamp
            // covers that case too.
            const int32_t c = n < 0 ? 0 : n > 255 ? 255 : (int32_t)n;
            switch (v) {
            case 0: pen.underline = n > 0; break;
            case 1: pen.bold = n > 0; break;
            case 2: pen.red = c; break;
            case 3: pen.green = c; break;
            case 4: pen.blue = c; break;
            }
            p = end;
            while (*p == ' ') ++p;
            if (*p != ',') break;
            ++p;
        }
    }
}

// Writes the comma-separated form that read_scheme_values takes apart. A custom scheme still equal
// to Standard saves pen_bold as "0,1,0,0,0,1,0,1".
void save_scheme_values(const char *section, const textwin_scheme &s)
{
    for (int v = 0; v < 5; ++v) {
        std::string text;
        for (int k = 0; k < 8; ++k) {
            const textwin_pen &pen = s.pen[k];
            const int n = v == 0 ? pen.underline : v == 1 ? pen.bold : v == 2 ? pen.red : v == 3 ? pen.green : pen.blue;
            if (k) text += ',';
            text += std::to_string(n);
        }
        host_pref_set(section, value_names[v], text.c_str());
    }
}

int32_t default_gap(const textwin *w) { return w->kind == TEXTWIN_RESULTS ? 1 : 0; }

}  // namespace

// Changes only the stored scheme. The working pens stay as they are until textwin_make_brushes
// runs, even when n is the scheme in use.
void textwin_init_schemes(textwin *w, int32_t n)
{
    if (n < 0 || n > 9) return;
    // The custom schemes start as copies of the first three.
    load(w->schemes[n], screen_table[n >= 7 ? n - 7 : n]);
}

int32_t textwin_scheme_in_force(const textwin *w)
{
    // A number outside the table means the first scheme.
    const int32_t chosen = (w->scheme < 0 || w->scheme > 9) ? 0 : w->scheme;
    // Contrast never replaces a custom scheme, and w->scheme itself is not changed, so the user's
    // choice returns when contrast goes off and the pens are made again.
    if (chosen >= 7 || !textwin_contrast.on) return chosen;
    const uint32_t c = textwin_contrast.window_color;
    // Tests the red and blue bytes of the window colour: a white window, 0xFFFFFF, gives scheme 0
    // with its white background, and a black one, 0, gives scheme 2 with its black background.
    return ((c & 0xFF) || ((c >> 16) & 0xFF)) ? 0 : 2;
}

void textwin_make_brushes(textwin *w)
{
    to_work(w->pens, w->schemes[textwin_scheme_in_force(w)]);
}

// The pens of the custom schemes are kept; only the choice and the gap go back.
void viewer_reset_scheme(textwin *w)
{
    w->scheme = 0;
    w->line_gap = default_gap(w);
    textwin_make_brushes(w);
}

void textwin_read_scheme(textwin *w)
{
    int32_t n = 0;
    if (read_int(w->section, "linegap", &n)) {
        // The gap is stored before it is checked; a value out of range, or a scheme number out of
        // range from before, puts both back to their defaults. Without a "linegap" setting the gap
        // stays as the caller left it.
        w->line_gap = n;
        // A gap no cell can hold counts as a negative one.
        if (n < 0 || n > TEXTWIN_LINE_GAP_MAX || w->scheme < 0 || w->scheme > 9) {
            w->scheme = 0;
            w->line_gap = default_gap(w);
            textwin_make_brushes(w);
        }
    }
    // A missing or invalid "schemetype" also resets the line gap, even one just read and accepted.
    // With "linegap" 5 and no "schemetype", a Viewer ends with scheme 0 and gap 0.
    if (read_int(w->section, "schemetype", &n) && n >= 0 && n <= 9) {
        w->scheme = n;
    } else {
        w->scheme = 0;
        w->line_gap = default_gap(w);
        textwin_make_brushes(w);
    }
    for (int s = 7; s <= 9; ++s) textwin_read_pens(w, s);
    // Has to follow the reading of the custom pens, since the chosen scheme may be one of them.
    textwin_make_brushes(w);
}

void textwin_read_pens(textwin *w, int32_t n)
{
    if (n < 7 || n > 9) return;
    char section[160];
    // Schemes 7, 8 and 9 are saved under the suffixes _1, _2 and _3; textwin_save_pens must build
    // the same name, or saved pens are not found again.
    std::snprintf(section, sizeof section, "%s_%d", w->section, n - 6);
    read_scheme_values(section, w->schemes[n]);
}

void textwin_save_pens(const textwin *w, int32_t n)
{
    if (n < 7 || n > 9) return;
    char section[160];
    std::snprintf(section, sizeof section, "%s_%d", w->section, n - 6);
    save_scheme_values(section, w->schemes[n]);
}

void textwin_save_scheme(const textwin *w)
{
    host_pref_set(w->section, "linegap", std::to_string(w->line_gap).c_str());
    // Saves the user's choice and not the scheme in force, so high contrast does not find its way
    // into the settings.
    host_pref_set(w->section, "schemetype", std::to_string(w->scheme).c_str());
    for (int s = 7; s <= 9; ++s) textwin_save_pens(w, s);
}

void textwin_scheme_reset(textwin_prn_scheme *p, int32_t n)
{
    if (n < 0 || n > 3) return;
    // Custom schemes 2 and 3 start as copies of Monochrome and Color.
    load(p->schemes[n], printer_table[n >= 2 ? n - 2 : n]);
}

// Unlike the screen side, this corrects the stored number itself and takes no notice of high
// contrast.
void textwin_scheme_apply(textwin_prn_scheme *p)
{
    if (p->scheme < 0 || p->scheme > 3) p->scheme = 0;
    to_work(p->pens, p->schemes[p->scheme]);
}

void textwin_read_prn_scheme(textwin_prn_scheme *p)
{
    // All four are filled first, so a custom pen without a setting falls back to its built-in copy
    // and not to what an earlier read left.
    for (int n = 0; n < 4; ++n) textwin_scheme_reset(p, n);
    int32_t n = 0;
    p->scheme = (read_int(p->section, "schemetype", &n) && n >= 0 && n <= 3) ? n : 0;
    textwin_read_prn_pens(p, 2);
    textwin_read_prn_pens(p, 3);
    textwin_scheme_apply(p);
}

void textwin_read_prn_pens(textwin_prn_scheme *p, int32_t n)
{
    if (n < 2 || n > 3) return;
    char section[40];
    // Printer schemes 2 and 3 use the suffixes _1 and _2, hence n - 1 here against n - 6 for the
    // screen.
    std::snprintf(section, sizeof section, "%s_%d", p->section, n - 1);
    read_scheme_values(section, p->schemes[n]);
}

void textwin_save_prn_pens(const textwin_prn_scheme *p, int32_t n)
{
    if (n < 2 || n > 3) return;
    char section[40];
    std::snprintf(section, sizeof section, "%s_%d", p->section, n - 1);
    save_scheme_values(section, p->schemes[n]);
}

int textwin_default_points(int size_choice, bool large)
{
    switch (size_choice) {
    case 0: return 10;
    case 1: return large ? 12 : 11;
    case 2: return large ? 15 : 12;
    case 3: return large ? 20 : 15;
    default: return large ? 10 : 8;
    }
}

bool textwin_large_screen(int width, int height, double dpi)
{
    // At 144 dpi the scale is 1.5, so a large screen needs a width of at least 1728 and a height
    // above 1200. An unknown dpi, given as 0 or less, counts as 96.
    const double scale = dpi > 0 ? dpi / 96.0 : 1.0;
    return width >= 1152 * scale && height > 800 * scale;
}
