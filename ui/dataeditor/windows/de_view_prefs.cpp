#include "ui/dataeditor/windows/de_view_prefs.h"

#include <QFontDatabase>

de_view_prefs_t &de_view_prefs()
{
    static de_view_prefs_t prefs = [] {
        de_view_prefs_t p;
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
        f.setPointSize(8);
        p.grid_font = f;
        return p;
    }();
    return prefs;
}
