// Colour schemes, pens and the text font of a text window. Pens come in
// schemes of eight (background, result, standard, style 3, error, input,
// link, highlight); a window has ten screen schemes, the last three the
// user's own, and the printer (and the picture copy) four.
#pragma once
#include <cstdint>

#include "ui/textwin/textwin_record.h"

// The names the preferences list shows.
extern const char *const textwin_scheme_names[10];
extern const char *const textwin_prn_scheme_names[4];

// The high-contrast state of the desktop, which the interface sets from its
// theme: on, and the system window colour (0xBBGGRR).
struct textwin_contrast_state {
    uint8_t on = 0;
    uint32_t window_color = 0xFFFFFF;
};
extern textwin_contrast_state textwin_contrast;

// Colour reference of components: red + 256 green + 65536 blue.
inline uint32_t textwin_rgb(int32_t r, int32_t g, int32_t b) { return (uint32_t)r | ((uint32_t)g << 8) | ((uint32_t)b << 16); }

// The largest line gap in pixels: a cell is the font's height and the gap,
// and a gap beyond this no window shows a row of.
constexpr int32_t TEXTWIN_LINE_GAP_MAX = 1000;
// A line gap held to 0..TEXTWIN_LINE_GAP_MAX.
inline int32_t textwin_bounded_line_gap(int32_t gap)
{
    return gap < 0 ? 0 : gap > TEXTWIN_LINE_GAP_MAX ? TEXTWIN_LINE_GAP_MAX : gap;
}

// Built-in pens of screen scheme n (0..9) into the record.
void textwin_init_schemes(textwin *w, int32_t n);
// The scheme in force (high contrast overrides a built-in choice).
int32_t textwin_scheme_in_force(const textwin *w);
// Copies the scheme in force into the working pens.
void textwin_make_brushes(textwin *w);
// Reads "linegap", "schemetype" and the three custom schemes of the
// window's section and applies them.
void textwin_read_scheme(textwin *w);
// One custom scheme (7..9) from / to section "<section>_<n - 6>".
void textwin_read_pens(textwin *w, int32_t n);
void textwin_save_pens(const textwin *w, int32_t n);
// "linegap", "schemetype" and schemes 7 to 9, as the program saves them.
void textwin_save_scheme(const textwin *w);
// Back to scheme 0 and the kind's line gap (1 for the Results, 0 for a
// Viewer), the working pens made again.
void viewer_reset_scheme(textwin *w);

// Printer schemes.
void textwin_scheme_reset(textwin_prn_scheme *p, int32_t n);
void textwin_scheme_apply(textwin_prn_scheme *p);
void textwin_read_prn_scheme(textwin_prn_scheme *p);
void textwin_read_prn_pens(textwin_prn_scheme *p, int32_t n);
void textwin_save_prn_pens(const textwin_prn_scheme *p, int32_t n);

// Default font size in points by size choice (0..3, others small) and
// screen size.
int textwin_default_points(int size_choice, bool large_screen);
// A large screen: at least 1,152 by more than 800 pixels at 96 dpi,
// both scaled by dpi / 96.
bool textwin_large_screen(int width, int height, double dpi);
