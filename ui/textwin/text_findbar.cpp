// The Find bar.
// The localised texts come first: their slot table has a member that
// Qt's keyword macros would rename.
#include "ui/textwin/text_findbar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <cstdlib>
#include <cstring>

#include "include/korva/host/prefs.h"
#include "include/korva/host/texts.h"
#include "ui/textwin/text_window.h"

namespace {

QString ui_text(const char *key)
{
    char buf[256];
    return QString::fromUtf8(host_text("ui_core", key, buf, sizeof buf));
}

// A 0/1 setting of "set_w"; anything that is not an integer is the default.
int flag_setting(const char *name, int dflt)
{
    char buf[32];
    // A missing or empty setting gives the default.
    if (!host_pref_get("set_w", name, nullptr, buf, sizeof buf) || !buf[0]) return dflt;
    char *end = nullptr;
    const long v = std::strtol(buf, &end, 10);
    // The whole text has to be a number: "1x" gives the default, while "5" and "-1" both count as
    // 1.
    if (end == buf || *end) return dflt;
    return v ? 1 : 0;
}

}  // namespace

// The bar keeps no search state of its own: text and flags live in the owner's record, and
// searches run through the owner's runFind, with 0 for next, 1 for previous and 2 for searching
// again from the current match.
TextFindBar::TextFindBar(TextWindow *owner) : QWidget(owner), owner_(owner)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 2, 3, 2);
    row->setSpacing(6);
    close_ = new QToolButton(this);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setAutoRaise(true);
    row->addWidget(close_);
    row->addWidget(new QLabel(ui_text("FIND_LBL_FIND"), this));
    field_ = new QLineEdit(this);
    field_->setMaxLength(255);
    field_->setFixedWidth(140);
    row->addWidget(field_);
    previous_ = new QPushButton(ui_text("FIND_LBL_PREVIOUS"), this);
    next_ = new QPushButton(ui_text("FIND_LBL_NEXT"), this);
    previous_->setEnabled(false);
    next_->setEnabled(false);
    row->addWidget(previous_);
    row->addWidget(next_);
    highlight_ = new QCheckBox(ui_text("FIND_LBL_HIGHLIGHT"), this);
    matchcase_ = new QCheckBox(ui_text("FIND_LBL_MATCH_CASE"), this);
    row->addWidget(highlight_);
    row->addWidget(matchcase_);
    row->addStretch(1);
    textwin *r = owner_->record();
    // Record and boxes are filled before the signals are connected, so building the bar neither
    // saves the settings nor starts a search.
    r->highlight = (uint8_t)flag_setting("highlight", 1);
    r->match_case = (uint8_t)flag_setting("matchcase", 0);
    highlight_->setChecked(r->highlight);
    matchcase_->setChecked(r->match_case);
    // Lets eventFilter see the field's keys before the field handles them.
    field_->installEventFilter(this);
    connect(close_, &QToolButton::clicked, owner_, [this] { owner_->showFind(false); });
    connect(next_, &QPushButton::clicked, owner_, [this] { owner_->runFind(0); });
    connect(previous_, &QPushButton::clicked, owner_, [this] { owner_->runFind(1); });
    connect(highlight_, &QCheckBox::toggled, owner_, [this](bool on) {
        owner_->record()->highlight = on;
        host_pref_set("set_w", "highlight", on ? "1" : "0");
        owner_->update();
    });
    connect(matchcase_, &QCheckBox::toggled, owner_, [this](bool on) {
        owner_->record()->match_case = on;
        host_pref_set("set_w", "matchcase", on ? "1" : "0");
        // The current match may no longer fit under the new case rule, so the search is repeated.
        // Highlighting changes only the drawing and needs just a repaint.
        owner_->runFind(2);
    });
    // Qt sends textEdited for the user's typing but not for setText. The handler calls setText
    // itself, so with textChanged it could trigger itself again.
    connect(field_, &QLineEdit::textEdited, this, &TextFindBar::textEdited);
}

void TextFindBar::focusField()
{
    field_->setFocus();
    field_->selectAll();
}

QString TextFindBar::text() const { return field_->text(); }

// Keeps field, record and buttons in step, whether the text comes from typing or from a caller. It
// does not search.
void TextFindBar::setText(const QString &text)
{
    field_->setText(text);
    // The record takes at most 255 bytes and a terminator, so find_text needs room for 256. The
    // field's own limit counts UTF-16 units and does not ensure this.
    const QByteArray u = text.toUtf8().left(255);
    textwin *r = owner_->record();
    std::memcpy(r->find_text, u.constData(), (size_t)u.size());
    r->find_text[u.size()] = 0;
    previous_->setEnabled(!text.isEmpty());
    next_->setEnabled(!text.isEmpty());
}

void TextFindBar::textEdited()
{
    setText(field_->text());
    // With nothing to look for, the shown match is hidden and no search runs.
    if (field_->text().isEmpty()) {
        owner_->record()->sel_shown = 0;
        owner_->update();
        return;
    }
    // The match follows the typing: search again from the current match.
    owner_->runFind(2);
}

void TextFindBar::showNotFound(bool on)
{
    QPalette pal = field_->palette();
    // The normal colour comes from the bar's palette, because the field's own may still hold the
    // red of the last failure.
    pal.setColor(QPalette::Text, on ? QColor(255, 0, 0) : palette().color(QPalette::Text));
    field_->setPalette(pal);
}

bool TextFindBar::eventFilter(QObject *o, QEvent *e)
{
    if (o == field_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool shift = k->modifiers() & Qt::ShiftModifier;
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_F3 ||
            (ctrl && k->key() == Qt::Key_G)) {
            // Shift turns the direction round. With an empty field the key is still consumed, but
            // no search starts.
            if (!field_->text().isEmpty()) owner_->runFind(shift ? 1 : 0);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            owner_->showFind(false);
            return true;
        }
        // The bar is already open, so Ctrl+F selects the text for retyping.
        if (ctrl && k->key() == Qt::Key_F) {
            focusField();
            return true;
        }
    }
    // Keys not handled above go on to the field as ordinary typing.
    return QWidget::eventFilter(o, e);
}

void TextFindBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    // A line along the top edge sets the bar off from what lies above it.
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
}
