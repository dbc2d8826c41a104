// The dialog widgets: close box, move, focus, the focus cycle, clicks and
// the hand-over of keys to the dialog code.
#include "ui/dialogs/dialog_windows.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPainter>
#include <QStyle>
#include <QSignalBlocker>
#include <QStyleOptionFocusRect>
#include <QToolButton>

#include "include/korva/host/dialog_windows.h"

#include "ui/dialogs/dialog_registry.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_break_key.h"

DialogWindow::DialogWindow(QWidget *owner) : QWidget(owner, Qt::Dialog)
{
    setFocusPolicy(Qt::StrongFocus);
    // A PROGRAM or a command that an action of the dialog runs is stopped
    // with Break from the dialog itself too.
    gui_break_key_take(this);
}

void DialogWindow::closeEvent(QCloseEvent *e)
{
    // The close box is the dialog code's: it closes (or keeps) the window.
    // A dialog held back by a window it opened (the expression builder, a
    // modal child) takes no input, its close box included, which the
    // window manager still draws and answers.
    e->ignore();
    if (!isEnabled())
        return;
    if (dlg_window self = dialog_id_of(this))
        host_dialog_close_box(self);
}

void DialogWindow::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    if (dlg_window self = dialog_id_of(this))
        host_dialog_moved(self);
}

void DialogWindow::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    if (dlg_window self = dialog_id_of(this))
        host_dialog_focus_page(self);
}

bool DialogWindow::focusNextPrevChild(bool next)
{
    dlg_window self = dialog_id_of(this);
    if (!self)
        return QWidget::focusNextPrevChild(next);
    dlg_window from = dialog_id_of(QApplication::focusWidget(), true);
    if (from && from != self && dialog_entry_of(from)->kind != DLG_CHILD_PAGE)
        host_dialog_control_key(from, DLG_KEY_TAB, next ? 0 : DLG_MOD_SHIFT);
    else
        host_dialog_focus_page(self);
    return true;
}

DialogPage::DialogPage(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
}

void DialogPage::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    if (dlg_window self = dialog_id_of(this))
        host_dialog_page_focused(self);
}

void DialogPage::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    if (QWidget *top = window()) {
        top->raise();
        top->activateWindow();
    }
}

DialogRadioButton::DialogRadioButton(const QString &text, QWidget *parent) : QRadioButton(text, parent)
{
    setAutoExclusive(false);
}

DialogPaneButton::DialogPaneButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
}

namespace {

QColor colour_of(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

uint32_t rgb_of(const QColor &c) { return (uint32_t)c.red() << 16 | (uint32_t)c.green() << 8 | (uint32_t)c.blue(); }

}  // namespace

void DialogPaneButton::paintEvent(QPaintEvent *)
{
    dialog_entry *entry = dialog_entry_of(dialog_id_of(this));
    radio_pane_colours look;
    // The base is the button-highlight colour: the styled look is in use.
    if (!entry || !host_dialog_pane_look(entry->object, rgb_of(palette().color(QPalette::Active, QPalette::Light)),
                                         isDown(), !isEnabled(), &look))
        return;
    QPainter p(this);
    const QRect r = rect();
    const QColor fill = colour_of(look.fill);
    p.setPen(QPen(colour_of(look.pen), 1));
    p.setBrush(fill);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const QRect inner = r.adjusted(1, 1, -1, -1);
    QLinearGradient g(inner.topLeft(), inner.bottomLeft());
    g.setColorAt(0, colour_of(look.top));
    g.setColorAt(1, fill);
    p.fillRect(inner, g);
    if (hasFocus()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = r.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
    p.setFont(QApplication::font("QMessageBox"));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                             isEnabled() ? QPalette::ButtonText : QPalette::Text));
    const QString label = QString::fromUtf8(look.label.c_str());
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, p.fontMetrics().elidedText(label, Qt::ElideRight, r.width()));
}

DialogUpDown::DialogUpDown(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    for (QToolButton *b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void DialogUpDown::set_buddy(QLineEdit *edit)
{
    if (buddy_ && buddy_ != edit)
        buddy_->removeEventFilter(this);
    if (buddy_ != edit) {
        buddy_ = edit;
        edit->installEventFilter(this);
    }
    // The field gives the arrows its right end, once for each place.
    const int aw = std::max(12, QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    QRect g = edit->geometry();
    if (g != shrunk_) {
        g.setWidth(std::max(0, g.width() - aw));
        edit->setGeometry(g);
        shrunk_ = g;
    }
    setGeometry(g.right() + 1, g.top(), aw, g.height());
    raise();
}

void DialogUpDown::set_range(int lo, int hi)
{
    lo_ = lo;
    hi_ = hi;
    pos_ = std::clamp(pos_, std::min(lo_, hi_), std::max(lo_, hi_));
}

void DialogUpDown::step(int delta)
{
    if (!buddy_ || !isEnabled())
        return;
    bool ok = false;
    const int shown = buddy_->text().trimmed().toInt(&ok);
    if (ok)
        pos_ = shown;
    const long long next = std::clamp<long long>((long long)pos_ + delta, std::min(lo_, hi_), std::max(lo_, hi_));
    pos_ = (int)next;
    buddy_->setText(QString::number(pos_));
}

bool DialogUpDown::eventFilter(QObject *watched, QEvent *e)
{
    // The type first: the filter also sees the buddy's own destruction,
    // when it is no longer a line edit and must not be cast to one.
    if (e->type() == QEvent::KeyPress && watched == static_cast<QObject *>(buddy_.get())) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void DialogUpDown::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

DialogHyperlink::DialogHyperlink(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Link));
    setPalette(pal);
}

void DialogHyperlink::enterEvent(QEnterEvent *e)
{
    QLabel::enterEvent(e);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
}

void DialogHyperlink::leaveEvent(QEvent *e)
{
    QLabel::leaveEvent(e);
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
}

void DialogHyperlink::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    pressed_ = e->button() == Qt::LeftButton;
}

void DialogHyperlink::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}

int DialogToolTipStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                  QStyleHintReturn *ret) const
{
    if (hint == QStyle::SH_ToolTip_WakeUpDelay)
        return 500;
    return QProxyStyle::styleHint(hint, option, widget, ret);
}

DialogToolTipStyle *dialog_tooltip_style()
{
    static QPointer<DialogToolTipStyle> style;
    if (!style) {
        style = new DialogToolTipStyle();
        style->setParent(qApp);
    }
    return style;
}

DialogEventFilter *dialog_event_filter()
{
    static QPointer<DialogEventFilter> filter;
    if (!filter)
        filter = new DialogEventFilter(qApp);
    return filter;
}

QWidget *dialog_focused_edit()
{
    QWidget *focus = QApplication::focusWidget();
    dialog_entry *e = dialog_entry_of(dialog_id_of(focus, true));
    if (!e || (e->kind != DLG_CHILD_EDIT && e->kind != DLG_CHILD_TEXTBOX))
        return nullptr;
    if (qobject_cast<QLineEdit *>(focus))
        return focus;
    // A several-line field has the focus on its viewport's owner.
    for (QWidget *w = focus; w; w = w->parentWidget())
        if (qobject_cast<QPlainTextEdit *>(w))
            return w;
    return nullptr;
}

bool dialog_forward_mnemonic(int qt_key)
{
    QMainWindow *frame = gui_main_frame_made();
    // A main window not on the screen has no menu to open.
    QMenuBar *bar = frame && frame->isVisible() && frame->windowHandle() ? frame->menuBar() : nullptr;
    if (!bar || !bar->isEnabled() || qt_key < Qt::Key_0 || qt_key > Qt::Key_Z)
        return false;
    const QKeySequence wanted(Qt::ALT | (Qt::Key)qt_key);
    for (QAction *a : bar->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
            continue;
        if (QKeySequence::mnemonic(a->text()) == wanted) {
            frame->activateWindow();
            bar->setActiveAction(a);
            return true;
        }
    }
    return false;
}

int dialog_key_code(int qt_key)
{
    switch (qt_key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return DLG_KEY_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return DLG_KEY_RETURN;
    case Qt::Key_Escape:
        return DLG_KEY_ESCAPE;
    case Qt::Key_Backspace:
        return DLG_KEY_BACK;
    case Qt::Key_Space:
        return DLG_KEY_SPACE;
    case Qt::Key_PageUp:
        return DLG_KEY_PRIOR;
    case Qt::Key_PageDown:
        return DLG_KEY_NEXT;
    case Qt::Key_Left:
        return DLG_KEY_LEFT;
    case Qt::Key_Up:
        return DLG_KEY_UP;
    case Qt::Key_Right:
        return DLG_KEY_RIGHT;
    case Qt::Key_Down:
        return DLG_KEY_DOWN;
    case Qt::Key_F4:
        return DLG_KEY_F4;
    default:
        return 0;
    }
}

int dialog_modifiers(Qt::KeyboardModifiers m, int qt_key)
{
    int mods = 0;
    if ((m & Qt::ShiftModifier) || qt_key == Qt::Key_Backtab)
        mods |= DLG_MOD_SHIFT;
    if (m & Qt::ControlModifier)
        mods |= DLG_MOD_CTRL;
    if (m & Qt::AltModifier)
        mods |= DLG_MOD_ALT;
    return mods;
}

bool DialogEventFilter::eventFilter(QObject *watched, QEvent *e)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    dlg_window w = dialog_id_of(widget, true);
    if (!w)
        return false;
    switch (e->type()) {
    case QEvent::FocusIn:
        host_dialog_control_event(w, DLG_EVENT_FOCUS_IN, 0, 0);
        return false;
    case QEvent::FocusOut:
        host_dialog_control_event(w, DLG_EVENT_FOCUS_OUT, 0, 0);
        return false;
    case QEvent::MouseButtonPress:
        host_dialog_control_event(w, DLG_EVENT_MOUSE_DOWN, 0, 0);
        return false;
    case QEvent::KeyPress: {
        // The key, then the character it types, as the dialog code expects
        // both: a key it consumed still types its character (Enter after a
        // field's own Enter action still presses OK).
        auto *k = static_cast<QKeyEvent *>(e);
        const int mods = dialog_modifiers(k->modifiers(), k->key());
        bool consumed = false;
        if (const int key = dialog_key_code(k->key()))
            consumed = host_dialog_control_event(w, DLG_EVENT_KEY_DOWN, key, mods);
        // An Alt+key the dialog left (none of its mnemonics) is the main
        // window's: its menu opens.
        if (!consumed && (mods & DLG_MOD_ALT) && !(mods & DLG_MOD_CTRL) && dialog_forward_mnemonic(k->key()))
            return true;
        // Shortcuts with Ctrl or Alt type no character.
        if (mods & (DLG_MOD_CTRL | DLG_MOD_ALT))
            return consumed;
        int ch = 0;
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ch = DLG_KEY_RETURN;
            break;
        case Qt::Key_Escape:
            ch = DLG_KEY_ESCAPE;
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            ch = DLG_KEY_TAB;
            break;
        case Qt::Key_Backspace:
            ch = DLG_KEY_BACK;
            break;
        default:
            // Only a key that types a character reaches the character
            // handling: the control codes a key's event may carry as its
            // text (DEL for Delete) type nothing, so a field of numbers
            // does not refuse them.
            if (!k->text().isEmpty()) {
                const int c = (int)k->text().toUcs4().value(0);
                if (c >= 0x20 && c != 0x7f)
                    ch = c;
            }
            break;
        }
        if (ch && host_dialog_control_event(w, DLG_EVENT_CHAR, ch, mods))
            consumed = true;
        return consumed;
    }
    default:
        return false;
    }
}

void dialog_one_line(QLineEdit *edit)
{
    if (!edit)
        return;
    // Connected before the dialog code's change reports (to either signal:
    // a typed change is told as edited first, then as changed), so that the
    // report sees the text already made one line, and once: the nested
    // change of the replacement is not reported.
    auto one_line = [edit] {
        const QString text = edit->text();
        if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
            return;
        int pos = edit->cursorPosition();
        QString one;
        one.reserve(text.size());
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
                if (i < pos)
                    --pos;
                continue;
            }
            one += c == QLatin1Char('\r') || c == QLatin1Char('\n') ? QChar(QLatin1Char(' ')) : c;
        }
        const QSignalBlocker quiet(edit);
        edit->setText(one);
        edit->setCursorPosition(std::min<int>(pos, (int)one.size()));
    };
    QObject::connect(edit, &QLineEdit::textEdited, edit, one_line);
    QObject::connect(edit, &QLineEdit::textChanged, edit, one_line);
}
