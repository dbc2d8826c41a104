// What the Data Editor's windows read of its preferences besides the grid
// font (dataed_font_block, kept by the preference manager): the text colours
// of strings and value labels used before the manager exists. The find
// bar's options are the manager's (CDePrefManager::find_*), which keeps them
// in the settings.
#pragma once
#include <QFont>
#include <QRgb>

struct de_view_prefs_t {
    QRgb string_color = qRgb(0xA0, 0, 0);     // text of string variables
    QRgb value_label_color = qRgb(0, 0, 0xA0);   // text of labelled numeric variables
};

// The one record of the process.
de_view_prefs_t &de_view_prefs();

// The string and value-label colours: the Data Editor preference
// manager's values while it exists, else the record's.
QRgb de_pref_string_colour();
QRgb de_pref_value_label_colour();
