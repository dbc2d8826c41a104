// Fonts as the settings keep them: the face, the character height in
// pixels (negative) or the cell height (positive), the weight and the
// italic, underline and strikeout flags; the pitch says fixed when its
// lowest bit is set.
#include "kernel/interp/settings/l10n_texts.h"
#include "ui/textwin/textwin_font.h"

#include "ui/textwin/text_window.h"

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
    if (win_read_logfont(w->record()->section, &f)) return true;
    w->setTextFont(textwin_qfont(f));
    return false;
}

void textwin_save_font(const TextWindow *w)
{
    const win_logfont f = textwin_logfont(w->textFont());
    win_save_logfont(w->record()->section, &f);
}
