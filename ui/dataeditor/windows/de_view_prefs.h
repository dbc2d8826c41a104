// What the Data Editor's windows read of its preferences: the program-wide
// grid font every grid points to, the text colours of strings and value
// labels, and the find bar's three options. The preference manager loads
// and saves these values; the windows read and write them only here.
#pragma once
#include <QFont>
#include <QRgb>

struct de_view_prefs_t {
    QFont grid_font;                          // the current grid font (fixed pitch)
    QRgb string_color = qRgb(0xA0, 0, 0);     // text of string variables
    QRgb value_label_color = qRgb(0, 0, 0xA0);   // text of labelled numeric variables
    int find_match_type = 0;                  // 0 contains, 1 the whole cell matches
    int find_match_case = 0;
    int find_ignore_diacritic = 0;
};

// The one record of the process (the font defaults to an 8-point
// fixed-pitch font on first use).
de_view_prefs_t &de_view_prefs();

// The string and value-label colours: the Data Editor preference
// manager's values while it exists, else the record's.
QRgb de_pref_string_colour();
QRgb de_pref_value_label_colour();
