// The text windows' fonts in bulk and the Results window's font and
// preferences commands as the main frame's menus send them: the saved
// fonts read again, a size preset for every text window, the list of
// scalable font families a font picker offers.
#pragma once

class QComboBox;
class QWidget;

// Every text window (the Results window and every open Viewer) takes its
// saved font again, or the default of size choice 0 when none is saved;
// with_command: the Command window too.
void textwin_fonts_reload(bool with_command);
// Every text window takes the default font of the size preset, and the
// Command window its default font.
void textwin_font_all(int preset);
// Fills the combo box with the scalable font families and selects the
// first; the number of families added.
int font_list_fill(QComboBox *box);

// Commands 0xF200 to 0xF20F choose the Results font (the font dialog, the
// program's other windows disabled while it is up), 0xF800 to 0xF80F open
// General Preferences at its first page; frame is where they came from.
// 0 when handled, 1 for any other command.
int win_choose_font(QWidget *frame, int command);
