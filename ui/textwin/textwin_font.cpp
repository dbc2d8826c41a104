// Fonts as the settings keep them: the face, the character height in
// pixels (negative) or the cell height (positive), the weight and the
// italic, underline and strikeout flags; the pitch says fixed when its
// lowest bit is set.
#include "ui/textwin/textwin_font.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_schemes.h"

QFont textwin_qfont(const win_logfont &f)
{
    QFont font(QString::fromUtf8(f.face.c_str()));
    font.setPixelSize(qMax(1, f.height < 0 ? -f.height : f.height));
    font.setWeight(QFont::Weight(qBound(1, f.weight <= 0 ? 400 : f.weight, 1000)));
    font.setItalic(f.italic != 0);
    font.setUnderline(f.underline != 0);
    font.setStrikeOut(f.strikeout != 0);
    if (f.pitch_and_family & 1) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

win_logfont textwin_logfont(const QFont &font)
{
    win_logfont f;
    f.face = font.family().toUtf8().toStdString();
    const int px = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0);
    f.height = -px;
    f.width = 0;
    f.weight = font.weight();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeout = font.strikeOut();
    f.charset = 1;
    // Fixed pitch, modern family.
    f.pitch_and_family = font.fixedPitch() ? 49 : 0;
    return f;
}

bool textwin_read_font(TextWindow *w)
{
    win_logfont f;
    if (host_win_read_font(w->record()->section, &f)) return true;
    w->setTextFont(textwin_qfont(f));
    return false;
}

void textwin_save_font(const TextWindow *w)
{
    const win_logfont f = textwin_logfont(w->textFont());
    host_win_save_font(w->record()->section, &f);
}

QFont textwin_default_font(int size_choice)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96;
    const bool large = screen && textwin_large_screen(screen->size().width(), screen->size().height(), dpi);
    const int points = textwin_default_points(size_choice, large);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    f.setFixedPitch(true);
    f.setPixelSize(qMax(1, (int)(points * dpi / 72.0 + 0.5)));
    return f;
}

void textwin_default_size(int *rw, int *rh, int *vw, int *sh, int preset)
{
    const int scrollbar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (!rw && !rh && !vw && !sh) return;
    const int status = QStatusBar().sizeHint().height();
    const QFont font = textwin_default_font(preset);
    const QFontMetrics fm(font);
    const int columns = QFontInfo(font).family().compare(QStringLiteral("Consolas"), Qt::CaseInsensitive) == 0 ? 95 : 80;
    const int cw = qMax(1, qRound(QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'))));
    // The Results line gap is 1, the Viewer's 0; the windows are children
    // of their frames, so no frame width is added.
    if (rw) *rw = columns * cw + scrollbar;
    if (rh) *rh = 29 * (fm.height() + 1) + status;
    if (vw) *vw = columns * cw + scrollbar + 24;
    if (sh) *sh = status;
}
