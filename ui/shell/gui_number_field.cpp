// The range-checked number field of the preferences sheets.
#include "ui/shell/gui_number_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStackedWidget>

#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

qint64 monotonic_ms()
{
    static QElapsedTimer since_start;
    if (!since_start.isValid()) since_start.start();
    return since_start.elapsed();
}

qint64 (*hold_clock)() = monotonic_ms;

bool is_arrow_key(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Up || e->key() == Qt::Key_Down;
}

}  // namespace

void GuiNumberField::SetHoldAcceleration(int seconds, int step)
{
    hold_seconds_ = seconds < 0 ? 0 : seconds;
    hold_step_ = step < 0 ? 0 : step;
}

void GuiNumberField::SetHoldClock(qint64 (*clock)())
{
    hold_clock = clock ? clock : monotonic_ms;
}

GuiNumberField::GuiNumberField(int minimum, int maximum, QWidget *parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    // The field follows each key typed: the message comes and goes with it.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        ShowMessage();
        emit textTyped();
    });
    connect(this, &QSpinBox::valueChanged, this, [this] { ShowMessage(); });
}

GuiNumberField::~GuiNumberField()
{
    if (message_) delete message_.data();
}

bool GuiNumberField::InRange() const
{
    bool ok = false;
    const int v = cleanText().trimmed().toInt(&ok);
    return ok && v >= minimum() && v <= maximum();
}

QString GuiNumberField::RangeMessage() const
{
    return gui_format_ui_ex("PREFS_MSGBOX_INTEGER_RANGE_FMT", "%d %d", minimum(), maximum());
}

QValidator::State GuiNumberField::validate(QString &input, int &pos) const
{
    (void)pos;
    // Any run of digits (with a sign in front) can be typed; the range is
    // checked by the message and by the sheet, not by refusing keys.
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+")) return QValidator::Intermediate;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!(c.isDigit() || (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))) return QValidator::Invalid;
    }
    if (t.size() > 10) return QValidator::Invalid;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok && v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void GuiNumberField::focusOutEvent(QFocusEvent *e)
{
    if (InRange()) {
        QSpinBox::focusOutEvent(e);
        return;
    }
    // The text out of range stays as typed (the spin box would put the
    // last value back): only the edit and the widget hear of the focus.
    QCoreApplication::sendEvent(lineEdit(), e);
    QWidget::focusOutEvent(e);
}

void GuiNumberField::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !InRange()) {
        // Enter goes to the sheet's default button, which checks the field.
        e->ignore();
        return;
    }
    // A hold starts with the arrow key's first press; the presses the key
    // repeats while held keep it going.
    if (is_arrow_key(e) && !e->isAutoRepeat()) hold_since_ = hold_clock();
    QSpinBox::keyPressEvent(e);
}

void GuiNumberField::keyReleaseEvent(QKeyEvent *e)
{
    if (is_arrow_key(e) && !e->isAutoRepeat()) hold_since_ = -1;
    QSpinBox::keyReleaseEvent(e);
}

void GuiNumberField::mousePressEvent(QMouseEvent *e)
{
    // A press on the arrow buttons repeats its step for as long as the
    // button is held (the spin box's own timer).
    if (e->button() == Qt::LeftButton) hold_since_ = hold_clock();
    QSpinBox::mousePressEvent(e);
}

void GuiNumberField::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) hold_since_ = -1;
    QSpinBox::mouseReleaseEvent(e);
}

void GuiNumberField::stepBy(int steps)
{
    if (hold_step_ > 0 && hold_since_ >= 0 && hold_clock() - hold_since_ >= (qint64)hold_seconds_ * 1000)
        steps *= hold_step_;
    QSpinBox::stepBy(steps);
}

void GuiNumberField::ShowMessage()
{
    QWidget *top = window();
    if (InRange() || !isVisible() || !top) {
        if (message_) message_->hide();
        return;
    }
    if (!message_) {
        message_ = new QLabel(top);
        message_->setObjectName(QStringLiteral("numberFieldMessage"));
        message_->setAutoFillBackground(true);
        message_->setFrameShape(QFrame::Box);
        message_->setBackgroundRole(QPalette::ToolTipBase);
        message_->setForegroundRole(QPalette::ToolTipText);
        message_->setMargin(2);
    } else if (message_->parentWidget() != top) {
        message_->setParent(top);
    }
    message_->setText(RangeMessage());
    message_->adjustSize();
    message_->move(mapTo(top, QPoint(0, height())));
    message_->show();
    message_->raise();
}

void GuiNumberField::hideEvent(QHideEvent *e)
{
    if (message_) message_->hide();
    // A field hidden with its page keeps a text out of range as typed (the
    // spin box would put the last value back), so the sheet's check still
    // finds it.
    if (!InRange()) {
        QWidget::hideEvent(e);
        return;
    }
    QSpinBox::hideEvent(e);
}

void GuiNumberField::moveEvent(QMoveEvent *e)
{
    QSpinBox::moveEvent(e);
    if (message_ && message_->isVisible()) ShowMessage();
}

void GuiNumberField::resizeEvent(QResizeEvent *e)
{
    QSpinBox::resizeEvent(e);
    if (message_ && message_->isVisible()) ShowMessage();
}

bool gui_number_fields_check(QWidget *window)
{
    if (!window) return true;
    for (GuiNumberField *f : window->findChildren<GuiNumberField *>()) {
        if (!f->isEnabled() || f->InRange()) continue;
        // A field on a page not shown comes into view first (each page of
        // a tab or stack up to the window made the current one).
        for (QWidget *w = f; w && w != window; w = w->parentWidget())
            if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget())) stack->setCurrentWidget(w);
        const QByteArray text = f->RangeMessage().toUtf8();
        gui_msgbox(GUI_MB_INFO, window, text.constData(), nullptr, (const char *)nullptr);
        f->setFocus(Qt::OtherFocusReason);
        f->selectAll();
        return false;
    }
    return true;
}
