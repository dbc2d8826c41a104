// The dialog code's window interface on Qt: dialog windows, pages, the tab
// control, bar buttons and the control widgets, made, moved, shown and
// read by id.
#include "ui/dialogs/dialog_host.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>
#include <QValidator>
#include <QMainWindow>
#include <QWindow>

#include <algorithm>

#include "include/korva/host/dialog_windows.h"
#include "ui/dialogs/dialog_choosers.h"
#include "ui/dialogs/dialog_lists.h"
#include "ui/dialogs/dialog_registry.h"
#include "ui/dialogs/dialog_windows.h"
#include "ui/dialogs/exp_builder_window.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_windows.h"
#include "ui/services/modal_windows.h"
#include "ui/services/owned_windows.h"
#include "ui/shell/gui_text_conv.h"

namespace {

// The character limit of a one-line field. The toolkit's own limit counts
// UTF-16 units (two for a character outside the basic plane); this guard
// counts characters and takes out what an edit puts in beyond the limit,
// before the caret where it came in, as the toolkit's limit cuts it.
class CharLimit : public QValidator {
public:
    CharLimit(int chars, QLineEdit *field) : QValidator(field), chars_(chars), last_(field->text()) {}
    int chars() const { return chars_; }
    void set(int chars) { chars_ = chars; }
    State validate(QString &input, int &pos) const override
    {
        int over = gui_chars_before(input, (int)input.size()) - chars_;
        if (over <= 0) {
            last_ = input;
            return Acceptable;
        }
        const int caret = std::clamp(pos, 0, (int)input.size());
        int start = caret;
        for (; over > 0 && start > 0; --over) {
            const bool pair =
                start >= 2 && input.at(start - 1).isLowSurrogate() && input.at(start - 2).isHighSurrogate();
            start -= pair ? 2 : 1;
        }
        input.remove(start, caret - start);
        pos = start;
        if (over > 0)
            input = input.left(gui_units_of_chars(input, chars_));
        // An edit that leaves the text as it was (a key typed into a full
        // field) is refused whole, so the field reports no change, as
        // with the toolkit's own limit.
        if (input == last_)
            return Invalid;
        last_ = input;
        return Acceptable;
    }

private:
    int chars_;
    // The text the field held after the last edit this guard passed.
    mutable QString last_;
};

dlg_window as_window(uint64_t id) { return (dlg_window)(uintptr_t)id; }
uint64_t key_of(dlg_window w) { return (uint64_t)(uintptr_t)w; }

QFont dialog_font() { return QApplication::font("QMessageBox"); }

// A dialog's or a control's size, at most the screen's available area: a
// definition may ask for any size, and a window of 99999 pixels each way
// would take gigabytes for its pixels when shown.
QSize screen_bounded(int width, int height)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const QSize room = s ? s->availableGeometry().size() : QSize(4096, 4096);
    return QSize(std::clamp(width, 0, room.width()), std::clamp(height, 0, room.height()));
}

// The page or dialog window a control's notifications go to.
dlg_window notify_target(dlg_window control)
{
    dialog_entry *e = dialog_entry_of(control);
    return e ? as_window(e->parent) : nullptr;
}

void watch(QWidget *w)
{
    w->installEventFilter(dialog_event_filter());
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
        area->viewport()->installEventFilter(dialog_event_filter());
}

dlg_window create_dialog_window(const dlg_window_request *req)
{
    QWidget *owner = dialog_widget(req->owner);
    auto *w = new DialogWindow(owner ? owner->window() : nullptr);
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    // A modal dialog holds its parent or the other windows back: it has no
    // minimise box, and the window manager is told so.
    const bool modal = req->style & DLG_STYLE_MODAL;
    if ((req->style & DLG_STYLE_MINIMIZE_BOX) && !modal)
        flags |= Qt::WindowMinimizeButtonHint;
    w->setWindowFlags(flags);
    if (modal)
        gui_window_offers_no_minimise(w);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setWindowTitle(QString::fromUtf8(req->title ? req->title : ""));
    w->setFont(dialog_font());
    // A dialog's controls are placed by pixel in a window of the size its
    // definition gives: the window keeps that size, so that the window
    // manager offers neither a resize border nor a maximise button.
    w->setFixedSize(screen_bounded(req->width, req->height));
    w->move(req->x, req->y);
    const uint64_t id = dialog_register(w, req->object, key_of(req->owner), 0, -1);
    if (host_dialog_create_contents(as_window(id), req->object) != 0) {
        dialog_forget(as_window(id));
        delete w;
        return nullptr;
    }
    if (req->style & DLG_STYLE_MINIMIZED)
        w->setWindowState(Qt::WindowMinimized);
    return as_window(id);
}

void destroy_window(dlg_window w)
{
    QWidget *widget = dialog_widget(w);
    if (!widget)
        return;
    dialog_forget(w);
    widget->hide();
    widget->deleteLater();
}

Qt::Alignment alignment_of(uint32_t flags)
{
    if (flags & DLG_CHILD_ALIGN_CENTER)
        return Qt::AlignHCenter;
    if (flags & DLG_CHILD_ALIGN_RIGHT)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

QWidget *make_child(const dlg_child_request *req, QWidget *parent)
{
    if (QWidget *list = dialog_make_list_child(req, parent))
        return list;
    const QString text = QString::fromUtf8(req->text ? req->text : "");
    switch (req->kind) {
    case DLG_CHILD_TABS: {
        auto *tabs = new QTabWidget(parent);
        tabs->setFocusPolicy(Qt::NoFocus);
        tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
        return tabs;
    }
    case DLG_CHILD_PAGE:
        return new DialogPage(parent);
    case DLG_CHILD_BARBUTTON:
    case DLG_CHILD_PUSHBUTTON: {
        auto *b = new QPushButton(text, parent);
        b->setAutoDefault(false);
        b->setDefault(req->flags & DLG_CHILD_DEFAULT_BUTTON);
        QStyle *s = b->style();
        switch (req->icon) {
        case DLG_BAR_ICON_HELP:
            b->setIcon(s->standardIcon(QStyle::SP_DialogHelpButton));
            break;
        case DLG_BAR_ICON_RESET:
            b->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
            break;
        case DLG_BAR_ICON_COPY:
            b->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
            break;
        default:
            break;
        }
        if (req->icon != DLG_BAR_ICON_NONE) {
            // An icon button shows its icon alone; its label names it.
            b->setAccessibleName(text);
            b->setText(QString());
            b->setIconSize(QSize(16, 16) * (qreal)std::max(1.0, host_dialog_screen_scale(1)));
        }
        return b;
    }
    case DLG_CHILD_CHECKBOX: {
        auto *c = new DialogCheckBox(text, parent);
        c->setTristate(true);
        return c;
    }
    case DLG_CHILD_GROUPBOX: {
        auto *g = new QGroupBox(text, parent);
        g->setFocusPolicy(Qt::NoFocus);
        return g;
    }
    case DLG_CHILD_EDIT:
        if (req->flags & DLG_CHILD_MULTILINE) {
            auto *e = new QPlainTextEdit(parent);
            e->setPlainText(text);
            e->setTabChangesFocus(true);
            return e;
        } else {
            auto *e = new QLineEdit(text, parent);
            dialog_one_line(e);
            if (req->flags & DLG_CHILD_PASSWORD)
                e->setEchoMode(QLineEdit::Password);
            if (req->flags & (DLG_CHILD_ALIGN_CENTER | DLG_CHILD_ALIGN_RIGHT))
                e->setAlignment(alignment_of(req->flags) | Qt::AlignVCenter);
            e->setCursorPosition(0);
            return e;
        }
    case DLG_CHILD_LABEL: {
        auto *l = new QLabel(text, parent);
        l->setFocusPolicy(Qt::NoFocus);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(alignment_of(req->flags) | Qt::AlignTop);
        return l;
    }
    case DLG_CHILD_TEXTBOX: {
        // Read-only text that wraps at the right edge and can be selected.
        auto *t = new QPlainTextEdit(parent);
        t->setPlainText(text);
        t->setReadOnly(true);
        t->setTabChangesFocus(true);
        t->setFocusPolicy(Qt::ClickFocus);
        t->setFrameStyle(QFrame::NoFrame);
        t->setBackgroundVisible(false);
        t->viewport()->setAutoFillBackground(false);
        QTextOption o = t->document()->defaultTextOption();
        o.setAlignment(alignment_of(req->flags));
        t->document()->setDefaultTextOption(o);
        return t;
    }
    case DLG_CHILD_FRAME: {
        auto *f = new QFrame(parent);
        f->setFrameStyle(QFrame::Box | QFrame::Sunken);
        f->setFocusPolicy(Qt::NoFocus);
        return f;
    }
    case DLG_CHILD_RADIO:
        return new DialogRadioButton(text, parent);
    case DLG_CHILD_PANEBUTTON:
        return new DialogPaneButton(text, parent);
    case DLG_CHILD_UPDOWN:
        return new DialogUpDown(parent);
    case DLG_CHILD_HYPERLINK: {
        auto *l = new DialogHyperlink(text, parent);
        l->setAlignment(alignment_of(req->flags) | Qt::AlignTop);
        return l;
    }
    case DLG_CHILD_SWATCH:
        return new DialogSwatch(parent);
    case DLG_CHILD_SPACER:
    default: {
        auto *s = new QWidget(parent);
        s->setFocusPolicy(Qt::NoFocus);
        return s;
    }
    }
}

// The notifications of a child: clicks and changes to its page (bar
// buttons to the dialog window).
void connect_child(QWidget *widget, uint64_t id, int kind)
{
    const dlg_window self = as_window(id);
    if (kind == DLG_CHILD_BARBUTTON) {
        QObject::connect(static_cast<QPushButton *>(widget), &QPushButton::clicked, [self] {
            if (dialog_entry *e = dialog_entry_of(self))
                host_dialog_bar_command(as_window(e->parent), e->id, DLG_NOTIFY_CLICKED, self);
        });
        return;
    }
    auto notify = [self](int code) {
        if (dialog_entry *e = dialog_entry_of(self))
            host_dialog_notify(notify_target(self), e->id, code, self);
    };
    if (dialog_connect_list_child(widget, notify))
        return;
    if (auto *l = qobject_cast<DialogHyperlink *>(widget)) {
        QObject::connect(l, &DialogHyperlink::clicked, [notify] { notify(DLG_NOTIFY_CLICKED); });
    } else if (auto *b = qobject_cast<QAbstractButton *>(widget)) {
        QObject::connect(b, &QAbstractButton::clicked, [notify] { notify(DLG_NOTIFY_CLICKED); });
    } else if (auto *e = qobject_cast<QLineEdit *>(widget)) {
        QObject::connect(e, &QLineEdit::textChanged, [notify] { notify(DLG_NOTIFY_CHANGE); });
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(widget); p && kind == DLG_CHILD_EDIT) {
        QObject::connect(p, &QPlainTextEdit::textChanged, [notify] { notify(DLG_NOTIFY_CHANGE); });
    }
}

dlg_window create_child(const dlg_child_request *req)
{
    QWidget *parent = dialog_widget(req->parent);
    if (!parent)
        return nullptr;
    QWidget *w = make_child(req, parent);
    w->setGeometry(QRect(QPoint(req->x, req->y), screen_bounded(req->width, req->height)));
    const uint64_t id = dialog_register(w, req->object, key_of(req->parent), req->id, req->kind);
    if (req->flags & DLG_CHILD_INVISIBLE)
        w->hide();
    else
        w->show();
    switch (req->kind) {
    case DLG_CHILD_TABS:
    case DLG_CHILD_PAGE:
    case DLG_CHILD_GROUPBOX:
    case DLG_CHILD_SPACER:
    case DLG_CHILD_UPDOWN:
        break;
    default:
        watch(w);
        break;
    }
    if (req->kind == DLG_CHILD_PAGE) {
        // Pages lie over the tab control's body.
        w->raise();
    }
    if (req->kind == DLG_CHILD_TABS) {
        auto *tabs = static_cast<QTabWidget *>(w);
        tabs->tabBar()->hide();
        QObject::connect(tabs, &QTabWidget::currentChanged, [id](int index) {
            if (dialog_entry *e = dialog_entry_of(as_window(id)); e && index >= 0)
                host_dialog_tab_selected(as_window(e->parent), index);
        });
    }
    connect_child(w, id, req->kind);
    return as_window(id);
}

void add_tab(dlg_window tabs, int index, const char *text, dlg_window page)
{
    auto *t = qobject_cast<QTabWidget *>(dialog_widget(tabs));
    if (!t)
        return;
    const QSignalBlocker quiet(t);
    t->insertTab(index, new QWidget, QString::fromUtf8(text));
    t->tabBar()->setVisible(t->count() > 1);
    if (QWidget *p = dialog_widget(page))
        p->raise();
}

void set_tab_text(dlg_window tabs, int index, const char *text)
{
    if (auto *t = qobject_cast<QTabWidget *>(dialog_widget(tabs)))
        t->setTabText(index, QString::fromUtf8(text));
}

void activate_tab(dlg_window tabs, int index)
{
    if (auto *t = qobject_cast<QTabWidget *>(dialog_widget(tabs))) {
        const QSignalBlocker quiet(t);
        t->setCurrentIndex(index);
    }
}

cls_item *window_object(dlg_window w)
{
    dialog_entry *e = dialog_entry_of(w);
    return e ? e->object : nullptr;
}

dlg_window window_parent(dlg_window w)
{
    dialog_entry *e = dialog_entry_of(w);
    return e && dialog_entry_of(as_window(e->parent)) ? as_window(e->parent) : nullptr;
}

int32_t window_id(dlg_window w)
{
    dialog_entry *e = dialog_entry_of(w);
    return e ? e->id : 0;
}

bool window_alive(dlg_window w) { return dialog_widget(w) != nullptr; }

void bring_to_top(dlg_window w)
{
    QWidget *widget = dialog_widget(w);
    if (!widget)
        return;
    if (widget->isWindow()) {
        if (!widget->isVisible())
            widget->show();
        widget->raise();
        widget->activateWindow();
    } else {
        widget->raise();
        widget->setFocus(Qt::OtherFocusReason);
    }
}

bool is_top_window(dlg_window w)
{
    QWidget *widget = dialog_widget(w);
    return widget && QApplication::activeWindow() == widget;
}

void set_focus(dlg_window w)
{
    if (QWidget *widget = dialog_widget(w))
        widget->setFocus(Qt::TabFocusReason);
}

void enable_window(dlg_window w, int enable)
{
    if (QWidget *widget = dialog_widget(w))
        widget->setEnabled(enable != 0);
}

void show_window(dlg_window w, int show)
{
    if (QWidget *widget = dialog_widget(w))
        widget->setVisible(show != 0);
}

// Selections cross to the kernel in characters; the toolkit counts UTF-16
// units, so positions after a character outside the basic plane differ.
void set_selection(dlg_window w, int start, int end)
{
    QWidget *widget = dialog_widget(w);
    if (auto *e = qobject_cast<QLineEdit *>(widget)) {
        const QString t = e->text();
        const int a = gui_units_of_chars(t, start), b = gui_units_of_chars(t, end);
        e->setSelection(a, b - a);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(widget)) {
        const QString t = p->toPlainText();
        QTextCursor c = p->textCursor();
        c.setPosition(gui_units_of_chars(t, start));
        c.setPosition(gui_units_of_chars(t, end), QTextCursor::KeepAnchor);
        p->setTextCursor(c);
        p->ensureCursorVisible();
    }
}

void move_control(dlg_window w, int x, int y, int cx, int cy)
{
    if (QWidget *widget = dialog_widget(w))
        widget->setGeometry(QRect(QPoint(x, y), screen_bounded(cx, cy)));
}

void set_window_text(dlg_window w, const char *text)
{
    QWidget *widget = dialog_widget(w);
    const QString t = QString::fromUtf8(text);
    if (!widget)
        return;
    if (widget->isWindow()) {
        widget->setWindowTitle(t);
    } else if (dialog_list_set_text(widget, t, [w] {
                   if (dialog_entry *en = dialog_entry_of(w))
                       host_dialog_notify(notify_target(w), en->id, DLG_NOTIFY_CHANGE, w);
               })) {
        // A combo box's field, reported once as the one-line field is.
    } else if (auto *e = qobject_cast<QLineEdit *>(widget)) {
        // A one-line field reports every replacement of its text, the same
        // text too, exactly once; a limited one keeps its first characters.
        QString kept = t;
        if (auto *guard = dynamic_cast<const CharLimit *>(e->validator()))
            kept = t.left(gui_units_of_chars(t, guard->chars()));
        {
            const QSignalBlocker quiet(e);
            e->setText(kept);
        }
        dialog_list_note_edit_text(e, kept);
        // Only a field on a dialog's page has a control to tell; another
        // window's box lent to the dialog code (the expression builder's
        // target) has none.
        const dialog_entry *en = dialog_entry_of(w);
        const dialog_entry *page = en ? dialog_entry_of(notify_target(w)) : nullptr;
        if (en && page && page->object)
            host_dialog_notify(notify_target(w), en->id, DLG_NOTIFY_CHANGE, w);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(widget)) {
        const QSignalBlocker quiet(p);
        p->setPlainText(t);
    } else if (auto *b = qobject_cast<QAbstractButton *>(widget)) {
        b->setText(t);
    } else if (auto *l = qobject_cast<QLabel *>(widget)) {
        l->setText(t);
    } else if (auto *g = qobject_cast<QGroupBox *>(widget)) {
        g->setTitle(t);
    } else {
        widget->setWindowTitle(t);
    }
}

bool get_window_text(dlg_window w, std::string *out)
{
    QWidget *widget = dialog_widget(w);
    QString t;
    if (dialog_list_get_text(widget, &t)) {
        // A combo box's field.
    } else if (auto *e = qobject_cast<QLineEdit *>(widget)) {
        t = e->text();
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(widget)) {
        t = p->toPlainText();
    } else if (auto *b = qobject_cast<QAbstractButton *>(widget)) {
        t = b->text();
    } else if (auto *l = qobject_cast<QLabel *>(widget)) {
        t = l->text();
    } else if (widget) {
        t = widget->windowTitle();
    } else {
        return false;
    }
    *out = t.toStdString();
    return true;
}

bool get_selection(dlg_window w, int *start, int *end)
{
    QWidget *widget = dialog_widget(w);
    if (auto *e = qobject_cast<QLineEdit *>(widget)) {
        const QString t = e->text();
        if (e->hasSelectedText()) {
            *start = gui_chars_before(t, e->selectionStart());
            *end = gui_chars_before(t, e->selectionEnd());
        } else {
            *start = *end = gui_chars_before(t, e->cursorPosition());
        }
        return true;
    }
    if (auto *p = qobject_cast<QPlainTextEdit *>(widget)) {
        const QString t = p->toPlainText();
        const QTextCursor c = p->textCursor();
        *start = gui_chars_before(t, c.selectionStart());
        *end = gui_chars_before(t, c.selectionEnd());
        return true;
    }
    return false;
}

void limit_text(dlg_window w, int chars)
{
    QWidget *widget = dialog_widget(w);
    if (auto *e = qobject_cast<QLineEdit *>(widget)) {
        if (chars < 0) {
            e->setMaxLength(chars);
            return;
        }
        // Room for the limit's characters at two units each; the
        // characters themselves are counted by the field's guard.
        if (auto *guard = dynamic_cast<CharLimit *>(const_cast<QValidator *>(e->validator())))
            guard->set(chars);
        else
            e->setValidator(new CharLimit(chars, e));
        e->setMaxLength(chars > 16383 ? 32767 : 2 * chars);
        const QString t = e->text();
        if (gui_chars_before(t, (int)t.size()) > chars)
            e->setText(t.left(gui_units_of_chars(t, chars)));
        return;
    }
    // A field of several lines takes no more characters than its limit
    // either: what a change adds beyond it is taken out again where it was
    // put in, as a one-line field refuses it.
    auto *p = qobject_cast<QPlainTextEdit *>(widget);
    if (!p || chars < 0)
        return;
    const bool first = !p->property("dialog_limit").isValid();
    p->setProperty("dialog_limit", chars);
    p->setProperty("dialog_text", p->toPlainText());
    if (!first)
        return;
    // The document tells a change as a range that may be wider than what
    // was put in (a paste reports its whole block), so what came in is
    // found from the text before: what lies between the parts that stayed.
    QTextDocument *doc = p->document();
    QObject::connect(doc, &QTextDocument::contentsChange, p, [p, doc](int, int, int) {
        const int limit = p->property("dialog_limit").toInt();
        const QString before = p->property("dialog_text").toString();
        QString now = doc->toPlainText();
        const int over = (int)now.size() - limit;
        if (over > 0 && now.size() > before.size()) {
            int head = 0;
            while (head < before.size() && head < now.size() && before[head] == now[head])
                ++head;
            int tail = 0;
            while (tail < before.size() - head && tail < now.size() - head &&
                   before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
                ++tail;
            const int end = (int)now.size() - tail;
            const int start = std::max(head, end - over);
            if (end > start) {
                QTextCursor c(doc);
                c.setPosition(start);
                c.setPosition(end, QTextCursor::KeepAnchor);
                c.removeSelectedText();
                now = doc->toPlainText();
            }
        }
        p->setProperty("dialog_text", now);
    });
}

void set_check(dlg_window w, int state)
{
    QWidget *widget = dialog_widget(w);
    if (auto *c = qobject_cast<QCheckBox *>(widget)) {
        c->setCheckState(state == DLG_CHECKED ? Qt::Checked
                         : state == DLG_INDETERMINATE ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
    } else if (auto *b = qobject_cast<QAbstractButton *>(widget); b && b->isCheckable()) {
        b->setChecked(state == DLG_CHECKED);
    }
}

void set_buddy(dlg_window updown, dlg_window edit)
{
    auto *u = qobject_cast<DialogUpDown *>(dialog_widget(updown));
    auto *e = qobject_cast<QLineEdit *>(dialog_widget(edit));
    if (u && e)
        u->set_buddy(e);
}

void set_range(dlg_window updown, int lo, int hi)
{
    if (auto *u = qobject_cast<DialogUpDown *>(dialog_widget(updown)))
        u->set_range(lo, hi);
}

void invalidate(dlg_window w)
{
    if (QWidget *widget = dialog_widget(w))
        widget->update();
}

int get_check(dlg_window w)
{
    QWidget *widget = dialog_widget(w);
    auto *c = qobject_cast<QCheckBox *>(widget);
    if (!c) {
        auto *b = qobject_cast<QAbstractButton *>(widget);
        return b && b->isCheckable() && b->isChecked() ? DLG_CHECKED : DLG_UNCHECKED;
    }
    switch (c->checkState()) {
    case Qt::Checked:
        return DLG_CHECKED;
    case Qt::PartiallyChecked:
        return DLG_INDETERMINATE;
    default:
        return DLG_UNCHECKED;
    }
}

void set_tooltip(dlg_window w, const char *text)
{
    QWidget *widget = dialog_widget(w);
    if (!widget)
        return;
    widget->setToolTip(QString::fromUtf8(text));
    widget->setToolTipDuration(30000);
    if (*text && widget->style() != dialog_tooltip_style())
        widget->setStyle(dialog_tooltip_style());
}

bool text_extent(const char *text, int32_t *cx, int32_t *cy)
{
    const QFontMetrics fm(dialog_font());
    const QString t = QString::fromUtf8(text);
    *cx = fm.horizontalAdvance(t);
    *cy = fm.height();
    return true;
}

double screen_scale(int horizontal)
{
    QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return 1;
    const double f = (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) / 96.0;
    return f > 1 ? f : 1;
}

bool window_rect(dlg_window w, dlg_rect *out)
{
    QWidget *widget = dialog_widget(w);
    if (!widget)
        return false;
    QRect r = widget->isWindow() ? widget->frameGeometry()
                                 : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *out = dlg_rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}

bool rect_in_parent(dlg_window w, dlg_rect *out)
{
    QWidget *widget = dialog_widget(w);
    if (!widget)
        return false;
    const QRect r = widget->geometry();
    *out = dlg_rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}

bool client_size(dlg_window w, int32_t *cx, int32_t *cy)
{
    QWidget *widget = dialog_widget(w);
    if (!widget)
        return false;
    *cx = widget->width();
    *cy = widget->height();
    return true;
}

bool work_area(const dlg_rect *near, dlg_rect *out)
{
    const QPoint centre((near->left + near->right) / 2, (near->top + near->bottom) / 2);
    QScreen *s = QGuiApplication::screenAt(centre);
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return false;
    const QRect r = s->availableGeometry();
    *out = dlg_rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}

void set_window_prop(dlg_window w, const char *name, uintptr_t value)
{
    if (QWidget *widget = dialog_widget(w))
        widget->setProperty(QByteArray("korva_") + name, QVariant::fromValue<qulonglong>(value));
}

void click_button(dlg_window w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(dialog_widget(w)))
        b->click();
}

// Closing as the close box would once the dialog code decided to: the
// window goes, and its teardown settles the dialog object.
void close_window(dlg_window w)
{
    dialog_entry *e = dialog_entry_of(w);
    if (!e)
        return;
    cls_item *object = e->object;
    destroy_window(w);
    host_dialog_destroyed(w, object);
}

void activate_next(dlg_window w)
{
    (void)w;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && dialog_id_of(top) && dialog_id_of(top) != w) {
            top->raise();
            top->activateWindow();
            return;
        }
}

dlg_window focus_window() { return dialog_id_of(QApplication::focusWidget(), true); }

void beep() { QApplication::beep(); }

// The dialog window's size is its client area (the window manager adds
// the frame); a check box's box and gap come from the style.
int system_metric(int which)
{
    QStyle *s = QApplication::style();
    switch (which) {
    case DLG_METRIC_CXEDGE:
        return 2;
    case DLG_METRIC_CXMENUCHECK:
        return s->pixelMetric(QStyle::PM_IndicatorWidth) + s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    default:
        return 0;
    }
}

// The program's one message box over the owner (the main window when
// none), the other windows disabled while it is up.
int msgbox(int icon, dlg_window owner, const char *text, const char *detail, const char *const *labels)
{
    std::vector<std::string> list;
    for (const char *const *l = labels; l && *l; ++l)
        list.emplace_back(*l);
    return gui_msgbox_run(icon, dialog_widget(owner), text ? text : "", detail, 1, 0, 0, list);
}

// The main frame as a dialog window: registered the first time it is
// asked for (and again should the frame be made anew).
dlg_window main_window()
{
    static uint64_t id = 0;
    QWidget *frame = gui_main_frame_made();
    if (!frame)
        return nullptr;
    if (dialog_widget(as_window(id)) != frame)
        id = dialog_register(frame, nullptr, 0, 0, -1);
    return as_window(id);
}

// A modal dialog disables the program's other top-level windows, the main
// frame among them, and enables them again when it goes.
void modal_windows(dlg_window w, int begin, int include_viewers)
{
    if (QWidget *modal = dialog_widget(w))
        main_enable_other_windows(modal, begin != 0, include_viewers != 0, true);
}

// A child dialog, the expression builder and the folder browser hold back
// the window that owns them, and only that one.
void disable_dialog_parent(dlg_window w, int disable)
{
    if (QWidget *widget = dialog_widget(w))
        gui_disable_dialog_parent(widget, disable);
}

}  // namespace

void dialog_host_install()
{
    host_dlg_hooks().msgbox = msgbox;
    host_dlg_hooks().main_window = main_window;
    host_dlg_hooks().modal_windows = modal_windows;
    host_dlg_hooks().disable_dialog_parent = disable_dialog_parent;
    host_dlg_hooks().create_dialog_window = create_dialog_window;
    host_dlg_hooks().destroy_window = destroy_window;
    host_dlg_hooks().click_button = click_button;
    host_dlg_hooks().window_object = window_object;
    host_dlg_hooks().window_parent = window_parent;
    host_dlg_hooks().window_id = window_id;
    host_dlg_hooks().window_alive = window_alive;
    host_dlg_hooks().bring_to_top = bring_to_top;
    host_dlg_hooks().is_top_window = is_top_window;
    host_dlg_hooks().activate_next = activate_next;
    host_dlg_hooks().set_tab_text = set_tab_text;
    host_dlg_hooks().activate_tab = activate_tab;
    host_dlg_hooks().set_focus = set_focus;
    host_dlg_hooks().enable_window = enable_window;
    host_dlg_hooks().show_window = show_window;
    host_dlg_hooks().set_selection = set_selection;
    host_dlg_hooks().move_control = move_control;
    host_dlg_hooks().set_window_text = set_window_text;
    host_dlg_hooks().close_window = close_window;
    host_dlg_hooks().screen_scale = screen_scale;
    host_dlg_hooks().window_rect = window_rect;
    host_dlg_hooks().work_area = work_area;
    host_dlg_hooks().set_window_prop = set_window_prop;
    host_dlg_hooks().create_child = create_child;
    host_dlg_hooks().add_tab = add_tab;
    host_dlg_hooks().client_size = client_size;
    host_dlg_hooks().rect_in_parent = rect_in_parent;
    host_dlg_hooks().set_check = set_check;
    host_dlg_hooks().get_check = get_check;
    host_dlg_hooks().get_window_text = get_window_text;
    host_dlg_hooks().get_selection = get_selection;
    host_dlg_hooks().limit_text = limit_text;
    host_dlg_hooks().set_tooltip = set_tooltip;
    host_dlg_hooks().text_extent = text_extent;
    host_dlg_hooks().beep = beep;
    host_dlg_hooks().system_metric = system_metric;
    host_dlg_hooks().focus_window = focus_window;
    host_dlg_hooks().set_buddy = set_buddy;
    host_dlg_hooks().set_range = set_range;
    host_dlg_hooks().invalidate = invalidate;
    // The bar's Copy button and u-actions aimed at the clipboard: the text
    // as Unicode text, 0 when the clipboard took it.
    host_dlg_hooks().clipboard_set_text = [](const char *text) {
        return gui_clipboard_set_text(QString::fromUtf8(text ? text : "")) ? 0 : 1;
    };
    dialog_choosers_install();
    exp_builder_host_install();
    dialog_lists_install();
}
