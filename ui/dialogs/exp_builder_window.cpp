// The expression builder's widgets.
#include "ui/dialogs/exp_builder_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <cstring>

#include "include/korva/host/dialog_windows.h"
#include "include/korva/host/exp_host.h"
#include "ui/dialogs/dialog_registry.h"
#include "ui/panes/pane_links.h"
#include "ui/services/owned_windows.h"

namespace {

// Carries out the host's requests for the expression builder: it makes the window and its
// children, fills and reads them, and runs the modal loop. Requests arrive through the hooks set
// in exp_builder_host_install; user input goes back through the host_exp_ calls, mostly with the
// exp_builder state the window was made with. Windows travel as registry ids, so a call for a
// widget that is gone finds nothing to act on. A window is created first, then its children, then
// run_modal blocks until end_modal, and destroy_window removes it.
QFont builder_font() { return QApplication::font("QMessageBox"); }

dlg_window as_window(uint64_t id) { return (dlg_window)(uintptr_t)id; }

// Null when the id is gone and also when it names one of the builder's children.
ExpBuilderDialog *builder_of(dlg_window w) { return qobject_cast<ExpBuilderDialog *>(dialog_widget(w)); }

dlg_window create_window(const exp_window_request *r)
{
    QWidget *owner = dialog_widget(r->owner);
    auto *d = new ExpBuilderDialog(owner, r->state);
    d->setWindowTitle(QString::fromUtf8(r->title));
    d->setFixedSize(r->width, r->height);
    // It holds its owner back: the window manager offers no minimise.
    gui_window_offers_no_minimise(d);
    int x = r->x, y = r->y;
    if (!owner) {
        // Without an owner the builder is centred on the screen.
        if (QScreen *s = QGuiApplication::primaryScreen()) {
            // The area may start away from 0 and leaves out panels. With x 0, width 1920 and a
            // builder 600 wide, x becomes 0 + 960 - 300 = 660.
            const QRect a = s->availableGeometry();
            x = a.x() + a.width() / 2 - r->width / 2;
            y = a.y() + a.height() / 2 - r->height / 2;
        }
    }
    d->move(x, y);
    // Registered as a dialog window (-1) with parent 0, even when the widget has an owner.
    return as_window(dialog_register(d, nullptr, 0, 0, -1));
}

dlg_window create_child(const exp_child_request *r)
{
    ExpBuilderDialog *d = builder_of(r->parent);
    if (!d)
        return nullptr;
    QWidget *w = nullptr;
    // The tree and the list keep this kind in the registry, so they have to be recognised by
    // casting the widget, as the list and tree calls below do. The two text fields get field
    // kinds, which is what dialog_focused_edit looks for.
    int kind = DLG_CHILD_LABEL;
    exp_builder *st = d->state();
    switch (r->kind) {
    case EXP_CHILD_EDIT: {
        auto *e = new ExpEdit(d, st);
        e->setObjectName("expression");
        // Tab leaves the field instead of typing a tab character.
        e->setTabChangesFocus(true);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        w = e;
        kind = DLG_CHILD_EDIT;
        break;
    }
    case EXP_CHILD_LABEL:
        w = new QLabel(QString::fromUtf8(r->text), d);
        w->setObjectName("category_label");
        break;
    case EXP_CHILD_TREE: {
        auto *t = new QTreeWidget(d);
        t->setObjectName("categories");
        t->setHeaderHidden(true);
        t->setRootIsDecorated(true);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The item is null when the tree loses its current item; only a real one is reported, by
        // the number tree_add stored. With d as context the connection ends with the window, but
        // st is a plain pointer and must stay valid as long as the window can send signals.
        QObject::connect(t, &QTreeWidget::currentItemChanged, d, [st](QTreeWidgetItem *item, QTreeWidgetItem *) {
            if (item)
                host_exp_tree_selected(st, item->data(0, Qt::UserRole).toLongLong());
        });
        w = t;
        break;
    }
    case EXP_CHILD_LIST: {
        auto *l = new QListWidget(d);
        l->setObjectName("items");
        l->setUniformItemSizes(true);
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QObject::connect(l, &QListWidget::currentRowChanged, d, [st](int) { host_exp_item_selected(st); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, d, [st](QListWidgetItem *) { host_exp_item_activated(st); });
        w = l;
        break;
    }
    case EXP_CHILD_DESCRIPTION: {
        auto *p = new QPlainTextEdit(d);
        p->setObjectName("description");
        p->setReadOnly(true);
        p->setTabChangesFocus(true);
        p->setFrameShape(QFrame::NoFrame);
        p->viewport()->setAutoFillBackground(false);
        w = p;
        kind = DLG_CHILD_TEXTBOX;
        break;
    }
    default: {
        // The label "&&" shows one ampersand, as a doubled mnemonic mark does.
        auto *b = new QPushButton(QString::fromUtf8(r->text), d);
        b->setObjectName(QStringLiteral("button%1").arg(r->id));
        // Push buttons in a QDialog are auto-default, so Enter on a focused one would click it.
        // Switched off, Enter passes on to ExpBuilderDialog::keyPressEvent.
        b->setAutoDefault(false);
        b->setDefault(false);
        // Copied because the click comes long after the request r may be gone.
        const int32_t id = r->id;
        QObject::connect(b, &QPushButton::clicked, d, [st, id] { host_exp_command(st, id); });
        w = b;
        kind = DLG_CHILD_PUSHBUTTON;
        break;
    }
    }
    w->setFont(builder_font());
    w->setGeometry(r->x, r->y, r->width, r->height);
    w->setFocusPolicy(r->kind == EXP_CHILD_LABEL ? Qt::NoFocus : Qt::StrongFocus);
    // Needed when the builder is already visible: a child added then stays hidden until shown.
    w->show();
    return as_window(dialog_register(w, nullptr, (uint64_t)(uintptr_t)r->parent, r->id, kind));
}

void destroy_window(dlg_window w)
{
    QWidget *widget = dialog_widget(w);
    if (!widget)
        return;
    // The Variables pane's target must not outlive the builder's field.
    if (QWidget *t = gui_insert_target.window; t && (t == widget || widget->isAncestorOf(t)))
        gui_insert_target = insert_target{};
    // Must come while the widget still exists, since dialog_forget finds the children through it.
    // From here on their ids answer as no window, although the widgets live until the event loop
    // deletes them.
    dialog_forget(w);
    widget->hide();
    // Deferred, so that a handler of this widget still on the stack can return into it.
    widget->deleteLater();
}

// Returns the item as a handle for adding children under it. The tree owns the item; parent must
// be a handle from the same tree, or null for a top-level entry.
void *tree_add(dlg_window tree, void *parent, const char *text, int32_t data)
{
    auto *t = qobject_cast<QTreeWidget *>(dialog_widget(tree));
    if (!t)
        return nullptr;
    const QSignalBlocker quiet(t);
    QTreeWidgetItem *item = parent ? new QTreeWidgetItem(static_cast<QTreeWidgetItem *>(parent))
                                   : new QTreeWidgetItem(t);
    item->setText(0, QString::fromUtf8(text));
    item->setData(0, Qt::UserRole, (qlonglong)data);
    return item;
}

void list_set(dlg_window list, const std::vector<std::string> &items)
{
    auto *l = qobject_cast<QListWidget *>(dialog_widget(list));
    if (!l)
        return;
    // Clearing a list with a current row would otherwise report a selection change to the host.
    // Afterwards no row is current until list_select or the user picks one.
    const QSignalBlocker quiet(l);
    l->setUpdatesEnabled(false);
    l->clear();
    QStringList texts;
    texts.reserve((qsizetype)items.size());
    for (const std::string &s : items)
        texts.push_back(QString::fromUtf8(s.data(), (qsizetype)s.size()));
    l->addItems(texts);
    l->setUpdatesEnabled(true);
}

void list_select(dlg_window list, int index)
{
    if (auto *l = qobject_cast<QListWidget *>(dialog_widget(list))) {
        // The host's own choice must not come back to it as host_exp_item_selected. An index of -1
        // leaves no row current.
        const QSignalBlocker quiet(l);
        l->setCurrentRow(index);
    }
}

int list_selected(dlg_window list)
{
    auto *l = qobject_cast<QListWidget *>(dialog_widget(list));
    // -1 stands both for a missing list and for a list without a current row.
    return l ? l->currentRow() : -1;
}

bool list_text(dlg_window list, int index, std::string *out)
{
    auto *l = qobject_cast<QListWidget *>(dialog_widget(list));
    // item() gives null for an index out of range; the call then fails and leaves *out untouched.
    QListWidgetItem *item = l ? l->item(index) : nullptr;
    if (!item)
        return false;
    *out = item->text().toStdString();
    return true;
}

// The builder's own text windows, else the dialog host's answer.
bool get_text(dlg_window w, std::string *out)
{
    if (auto *p = qobject_cast<QPlainTextEdit *>(dialog_widget(w))) {
        *out = p->toPlainText().toStdString();
        return true;
    }
    return host_dialog_window_text(w, out);
}

void set_text(dlg_window w, const char *text)
{
    QWidget *widget = dialog_widget(w);
    if (auto *p = qobject_cast<QPlainTextEdit *>(widget)) {
        // The description's line breaks are "\r\n".
        QString t = QString::fromUtf8(text);
        // get_text does not turn this back: "a\r\nb" set here is read as "a\nb".
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        p->setPlainText(t);
        return;
    }
    host_dialog_set_window_text(w, text);
}

bool get_selection(dlg_window w, int *start, int *end) { return host_dialog_selection(w, start, end); }
void set_selection(dlg_window w, int start, int end) { host_dialog_set_selection(w, start, end); }

bool replace_selection(dlg_window w, const char *text)
{
    QWidget *widget = dialog_widget(w);
    const QString t = QString::fromUtf8(text);
    if (auto *p = qobject_cast<QPlainTextEdit *>(widget)) {
        // Replaces the selection, or inserts at the cursor when nothing is selected. Unlike
        // setPlainText in set_text, it can be undone.
        p->insertPlainText(t);
        return true;
    }
    if (auto *e = qobject_cast<QLineEdit *>(widget)) {
        e->insert(t);
        return true;
    }
    return false;
}

void set_focus(dlg_window w)
{
    if (QWidget *widget = dialog_widget(w))
        widget->setFocus(Qt::OtherFocusReason);
}

// The builder's loop. Only its owner is disabled (the kernel does that):
// the main window's Variables pane must reach the expression field and the
// other windows keep taking input, so the builder is shown without a
// modality of its own and a loop of this window runs until end_modal.
void run_modal(dlg_window w)
{
    ExpBuilderDialog *d = builder_of(w);
    if (!d)
        return;
    d->show();
    d->raise();
    d->activateWindow();
    // Asked after the show: on false the window stays open but no loop starts, and the call
    // returns at once.
    if (!host_exp_running())
        return;
    QEventLoop loop;
    QObject::connect(d, &QDialog::finished, &loop, &QEventLoop::quit);
    // Covers a window deleted without done(), which would leave the loop running for ever. For the
    // same reason d must not be used after exec().
    QObject::connect(d, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

void end_modal(dlg_window w)
{
    // done() hides the window and emits finished, which quits the loop in run_modal. The widget
    // itself remains until destroy_window.
    if (ExpBuilderDialog *d = builder_of(w))
        d->done(0);
}

// Text the Variables pane sends to the target lands at its selection.
void insert_from_pane(const char *utf8, QWidget *window)
{
    // The pane knows the target as a widget, the host as an id. Ancestors are not searched, so a
    // widget already forgotten gives null.
    host_exp_target_insert(utf8, dialog_id_of(window));
}

void set_vw_target(const exp_vw_target *r)
{
    insert_target t;
    // Copies the whole size of t.name whatever the title's length, so r->title must be at least
    // that large; the next line guarantees the terminator.
    std::memcpy(t.name, r->title, sizeof t.name);
    t.name[sizeof t.name - 1] = '\0';
    t.insert = insert_from_pane;
    t.window = dialog_widget(r->window);
    gui_insert_target = t;
}

}  // namespace

// The explicit hints give a title bar with system menu and close box, without minimise or maximise
// buttons.
ExpBuilderDialog::ExpBuilderDialog(QWidget *owner, exp_builder *state)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      state_(state)
{
    setObjectName("expression_builder");
    setFont(builder_font());
}

// QDialog would close itself on Escape, ending the loop behind the host's back. Both keys become
// commands instead, and the host decides. Enter in the expression field does not get here: ExpEdit
// handles it.
void ExpBuilderDialog::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: host_exp_command(state_, EXP_ID_ENTER); return;
    case Qt::Key_Escape: host_exp_command(state_, EXP_ID_ESCAPE); return;
    default: QDialog::keyPressEvent(e);
    }
}

void ExpBuilderDialog::closeEvent(QCloseEvent *e)
{
    // The close box ends the loop; the kernel destroys the window after it.
    e->ignore();
    host_exp_close(state_);
}

void ExpBuilderDialog::mousePressEvent(QMouseEvent *e)
{
    raise();
    setFocus(Qt::MouseFocusReason);
    QDialog::mousePressEvent(e);
}

ExpEdit::ExpEdit(QWidget *parent, exp_builder *state) : QPlainTextEdit(parent), state_(state) {}

// Makes this field the insertion target whenever it gains focus. Its id is null until create_child
// has registered it.
void ExpEdit::focusInEvent(QFocusEvent *e)
{
    host_exp_register_target(dialog_id_of(this));
    QPlainTextEdit::focusInEvent(e);
}

// Enter runs the builder's command instead of breaking the line, with Shift or Ctrl held too,
// because only the key is compared. Line breaks can still come in with pasted or inserted text.
void ExpEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        host_exp_command(state_, EXP_ID_ENTER);
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void ExpEdit::mousePressEvent(QMouseEvent *e)
{
    setEnabled(true);
    QPlainTextEdit::mousePressEvent(e);
}

// Has to run before the host opens a builder. A new hook needs its assignment here as well as its
// function above.
void exp_builder_host_install()
{
    host_exp_hooks().create_window = create_window;
    host_exp_hooks().create_child = create_child;
    host_exp_hooks().destroy_window = destroy_window;
    host_exp_hooks().tree_add = tree_add;
    host_exp_hooks().list_set = list_set;
    host_exp_hooks().list_select = list_select;
    host_exp_hooks().list_selected = list_selected;
    host_exp_hooks().list_text = list_text;
    host_exp_hooks().get_text = get_text;
    host_exp_hooks().set_text = set_text;
    host_exp_hooks().get_selection = get_selection;
    host_exp_hooks().set_selection = set_selection;
    host_exp_hooks().replace_selection = replace_selection;
    host_exp_hooks().set_focus = set_focus;
    host_exp_hooks().run_modal = run_modal;
    host_exp_hooks().end_modal = end_modal;
    host_exp_hooks().set_vw_target = set_vw_target;
}
