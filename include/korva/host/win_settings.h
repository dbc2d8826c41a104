// The window layer's saved settings that the main window reads and
// writes: its placement, the rectangles of its records, the fonts of the
// windows, and the first-run placement from the screen's size
// (kernel/winhost/window/win_host.h, win_fonts.h).
#pragma once
#include <cstdint>
#include <string>

// A saved placement: the window's edges in pixels.
struct win_placement {
    int left, top, right, bottom;
};

// A font as the settings hold it. Height below 0 is the character height
// in pixels; weight 400 normal, 700 bold.
struct win_logfont {
    int32_t height = -12, width = 10, escapement = 0, orientation = 0, weight = 300;
    uint8_t italic = 0, underline = 0, strikeout = 0, charset = 1;
    uint8_t out_precision = 0, clip_precision = 0, quality = 0, pitch_and_family = 53;
    std::string face = "Terminal";
};

// The first-run size and position of the main window.
struct win_default_rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool large = false;
};

// Reads up to count comma-separated integers of value name in section
// "Korva", stopping at an empty field; the number read.
int host_win_read_rect(int16_t *numbers, int count, const char *name);
// Reads the saved main-window placement and its maximised flag; 0 when a
// placement was read.
int host_win_read_placement(win_placement *rect, int *maximised);
// Reads the font saved in a section: false when it was read into out,
// true when the section holds none (out untouched). Writes one.
bool host_win_read_font(const char *section, win_logfont *out);
void host_win_save_font(const char *section, const win_logfont *font);
// The first-run size and position of the main window, at a screen size
// and dots per inch, around the default Results size.
win_default_rect host_win_default_placement(int screen_width, int screen_height, double dpi, int results_width,
                                            int results_height);
