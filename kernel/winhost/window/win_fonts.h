// The saved fonts of the windows: a font record kept value by value in a
// window's own settings section ("Results", "Viewer", "Command", ...), and
// the first-run placement of the main window from the screen's size.
#pragma once
#include <cstdint>
#include <string>

// A font as the settings hold it. Height below 0 is the character height
// in pixels; weight 400 normal, 700 bold.
struct win_logfont {
    int32_t height = -12, width = 10, escapement = 0, orientation = 0, weight = 300;
    uint8_t italic = 0, underline = 0, strikeout = 0, charset = 1;
    uint8_t out_precision = 0, clip_precision = 0, quality = 0, pitch_and_family = 53;
    std::string face = "Terminal";
};

// Reads the font saved in a section: false when it was read into out,
// true when the section holds no "Exists" marker (out untouched). Values
// missing beside the marker take the record's defaults above.
bool win_read_logfont(const char *section, win_logfont *out);
// Writes every value, "Exists" first; nothing for a null record.
void win_save_logfont(const char *section, const win_logfont *font);

// The first-run size and position of the main window, at a screen size
// and dots per inch, around the default Results size (w, h).
struct win_default_rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool large = false;
};
win_default_rect win_default_placement(int screen_width, int screen_height, double dpi, int results_width,
                                       int results_height);
