// The list-like control widgets of dialogs and their host calls; see
// dialog_lists.h. Changes the dialog code makes send no notification; the
// user's picks, typing and double clicks do.
#include "ui/dialogs/dialog_lists.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>

#include "include/korva/host/dialog_windows.h"
#include "ui/dialogs/dialog_registry.h"
#include "ui/panes/pane_links.h"
#include "ui/varlist/var_dropdown.h"
#include "ui/dialogs/dialog_windows.h"

// The edit box and the list are both children of this widget, so Qt deletes them with it. Nothing
// is positioned here; resizeEvent lays the two out.
DialogSimpleCombo::DialogSimpleCombo(const QString &text, QWidget *parent)
    : QWidget(parent), edit_(new QLineEdit(text, this)), list_(new QListWidget(this))
{
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    dialog_one_line(edit_);
    // Setting the text leaves the cursor at its end, which would scroll a long text out of view,
    // so it is moved back to show the beginning.
    edit_->setCursorPosition(0);
    // Focus given to the control as a whole goes to the field, so typing works at once.
    setFocusProxy(edit_);
}

void DialogSimpleCombo::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The field takes its preferred height from the top and the list gets the rest. With a height
    // of 100 and a hint of 22 the list starts at 22 and is 78 high; with a height of 15 the field
    // takes all 15 and the list gets 0.
    const int h = std::min(height(), edit_->sizeHint().height());
    edit_->setGeometry(0, 0, width(), h);
    list_->setGeometry(0, h, width(), std::max(0, height() - h));
}

DialogComboBox::DialogComboBox(bool editable, QWidget *parent) : QComboBox(parent)
{
    setEditable(editable);
    // Without this, pressing Enter in the field would add the typed text to the list as a new
    // item, and the dialog code's indexes would no longer match.
    setInsertPolicy(QComboBox::NoInsert);
    if (editable) {
        // The field shows what is typed, never completed from the list.
        setCompleter(nullptr);
        dialog_one_line(lineEdit());
        lineEdit()->setCursorPosition(0);
        // textEdited fires for the user's typing but not for setText, so a text that Qt writes
        // into the field when an item is picked does not reach shown_. The activated handler in
        // dialog_connect_list_child relies on that to put the earlier text back.
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { shown_ = lineEdit()->text(); });
    }
}

// Takes the edit box rather than the combo box, and finds the combo box as its parent widget. A
// null edit, or one that sits in any other kind of parent, is ignored, so callers need not check
// first.
void dialog_list_note_edit_text(QWidget *edit, const QString &text)
{
    if (auto *c = edit ? qobject_cast<DialogComboBox *>(edit->parentWidget()) : nullptr)
        c->note_shown(text);
}

namespace {

dlg_window as_window(uint64_t id) { return (dlg_window)(uintptr_t)id; }

// The list of a list box or of a regular combo box.
QListWidget *list_of(QWidget *w)
{
    // A drop-down combo box gives null here. The list calls below therefore try this function
    // first and then cast to QComboBox themselves.
    if (auto *l = qobject_cast<QListWidget *>(w))
        return l;
    if (auto *s = qobject_cast<DialogSimpleCombo *>(w))
        return s->list();
    return nullptr;
}

// Appends the item and returns its index, which is the new count minus one, or -1 when the window
// is neither a list nor a combo box.
int list_add(dlg_window w, const char *text)
{
    QWidget *widget = dialog_widget(w);
    const QString t = QString::fromUtf8(text);
    if (QListWidget *l = list_of(widget)) {
        const QSignalBlocker quiet(l);
        l->addItem(t);
        return l->count() - 1;
    }
    if (auto *c = qobject_cast<QComboBox *>(widget)) {
        const QSignalBlocker quiet(c);
        // An editable combo box keeps its field's text, and an item added
        // to an empty list is not chosen by itself.
        const QString kept = c->isEditable() ? c->lineEdit()->text() : QString();
        // Remembered before adding, because Qt makes the first item added to an empty combo box
        // current. The test below also keeps "nothing chosen" in a list that already has items.
        const int current = c->currentIndex();
        c->addItem(t);
        if (current < 0)
            c->setCurrentIndex(-1);
        // Must come after the index is settled, since changing the current index rewrites an
        // editable field.
        if (c->isEditable())
            c->lineEdit()->setText(kept);
        return c->count() - 1;
    }
    return -1;
}

bool list_delete(dlg_window w, int index)
{
    QWidget *widget = dialog_widget(w);
    if (QListWidget *l = list_of(widget)) {
        if (index < 0 || index >= l->count())
            return false;
        const QSignalBlocker quiet(l);
        // takeItem only detaches the item and hands its ownership to the caller, so it has to be
        // deleted here.
        delete l->takeItem(index);
        return true;
    }
    if (auto *c = qobject_cast<QComboBox *>(widget)) {
        if (index < 0 || index >= c->count())
            return false;
        const QSignalBlocker quiet(c);
        // Removing the current item makes Qt choose another one and rewrite the field, so the text
        // is saved first and put back afterwards.
        const QString kept = c->isEditable() ? c->lineEdit()->text() : QString();
        c->removeItem(index);
        if (c->isEditable())
            c->lineEdit()->setText(kept);
        return true;
    }
    return false;
}

void list_clear(dlg_window w)
{
    QWidget *widget = dialog_widget(w);
    if (QListWidget *l = list_of(widget)) {
        const QSignalBlocker quiet(l);
        l->clear();
    } else if (auto *c = qobject_cast<QComboBox *>(widget)) {
        const QSignalBlocker quiet(c);
        // Clearing the items empties an editable field as well; the saved text is restored so that
        // only the list is lost.
        const QString kept = c->isEditable() ? c->lineEdit()->text() : QString();
        c->clear();
        if (c->isEditable())
            c->lineEdit()->setText(kept);
    }
}

int list_count(dlg_window w)
{
    QWidget *widget = dialog_widget(w);
    if (QListWidget *l = list_of(widget))
        return l->count();
    if (auto *c = qobject_cast<QComboBox *>(widget))
        return c->count();
    return 0;
}

// Writes to out only on success; an index out of range or a window of another kind returns false
// and leaves it as it was.
bool list_text(dlg_window w, int index, std::string *out)
{
    QWidget *widget = dialog_widget(w);
    if (QListWidget *l = list_of(widget)) {
        if (index < 0 || index >= l->count())
            return false;
        *out = l->item(index)->text().toStdString();
        return true;
    }
    if (auto *c = qobject_cast<QComboBox *>(widget)) {
        if (index < 0 || index >= c->count())
            return false;
        *out = c->itemText(index).toStdString();
        return true;
    }
    return false;
}

// A negative index means no choice and is accepted; an index at or past the count is refused.
// Lists with multiple selection are refused altogether, as one current row does not describe their
// selection.
bool list_set_current(dlg_window w, int index)
{
    QWidget *widget = dialog_widget(w);
    if (QListWidget *l = list_of(widget)) {
        if (l->selectionMode() == QAbstractItemView::MultiSelection || index >= l->count())
            return false;
        const QSignalBlocker quiet(l);
        if (index < 0) {
            // Both steps are needed: a row can be current without being selected, and the other
            // way round.
            l->clearSelection();
            l->setCurrentRow(-1);
        } else {
            l->setCurrentRow(index);
            l->scrollToItem(l->item(index));
        }
        return true;
    }
    if (auto *c = qobject_cast<QComboBox *>(widget)) {
        if (index >= c->count())
            return false;
        const QSignalBlocker quiet(c);
        // Choosing an item leaves an editable field's text to the dialog
        // code.
        const QString kept = c->isEditable() ? c->lineEdit()->text() : QString();
        c->setCurrentIndex(index);
        if (c->isEditable()) {
            // The combo box's own blocker does not cover its line edit, which is a separate object
            // with its own signals.
            const QSignalBlocker quiet_edit(c->lineEdit());
            c->lineEdit()->setText(kept);
        }
        return true;
    }
    return false;
}

int list_current(dlg_window w)
{
    QWidget *widget = dialog_widget(w);
    if (QListWidget *l = list_of(widget)) {
        QListWidgetItem *it = l->currentItem();
        // In a single-selection list a current row that is not selected counts as no choice and
        // gives -1. In a multiple-selection list the current row is returned whether or not it is
        // selected; list_selected reports the selection itself.
        if (!it || (l->selectionMode() != QAbstractItemView::MultiSelection && !it->isSelected()))
            return -1;
        return l->row(it);
    }
    if (auto *c = qobject_cast<QComboBox *>(widget))
        return c->currentIndex();
    return -1;
}

// Works only for a list box with multiple selection; anything else returns false with out
// untouched. On success out is replaced by the selected rows in ascending order, so rows 3 and 1
// give {1, 3}, and no selection gives true with an empty vector.
bool list_selected(dlg_window w, std::vector<int> *out)
{
    auto *l = qobject_cast<QListWidget *>(dialog_widget(w));
    if (!l || l->selectionMode() != QAbstractItemView::MultiSelection)
        return false;
    out->clear();
    for (int k = 0; k < l->count(); ++k)
        if (l->item(k)->isSelected())
            out->push_back(k);
    return true;
}

bool combo_dropped(dlg_window w)
{
    auto *c = qobject_cast<QComboBox *>(dialog_widget(w));
    return c && c->view() && c->view()->isVisible();
}

void combo_set_drop_width(dlg_window w, int pixels)
{
    // This is a lower bound only, so the dropped list can still be wider than the given number of
    // pixels.
    if (auto *c = qobject_cast<QComboBox *>(dialog_widget(w)); c && c->view())
        c->view()->setMinimumWidth(pixels);
}

// Returns the window of a combo box's field, registering the field on the first request and
// finding that registration on later ones. The combo box itself becomes the parent, and the field
// shares its object and id. A combo box without an editable field gives null.
dlg_window combo_edit(dlg_window w)
{
    dialog_entry *e = dialog_entry_of(w);
    if (!e)
        return nullptr;
    QLineEdit *edit = nullptr;
    if (auto *s = qobject_cast<DialogSimpleCombo *>(e->widget.data()))
        edit = s->edit();
    else if (auto *c = qobject_cast<QComboBox *>(e->widget.data()))
        edit = c->isEditable() ? c->lineEdit() : nullptr;
    if (!edit)
        return nullptr;
    if (dlg_window known = dialog_id_of(edit))
        return known;
    edit->installEventFilter(dialog_event_filter());
    return as_window(dialog_register(edit, e->object, (uint64_t)(uintptr_t)w, e->id, DLG_CHILD_EDIT));
}

// Trees: items known by the data in their user role.
QTreeWidgetItem *tree_item(QTreeWidget *t, int data)
{
    // Walks the whole tree, parents before their children, and stops at the first match, so with
    // duplicate data the earlier item is the one found. The cost grows with the size of the tree,
    // and nearly every tree call goes through here.
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == data)
            return *it;
    return nullptr;
}

QTreeWidget *tree_of(dlg_window w) { return qobject_cast<QTreeWidget *>(dialog_widget(w)); }

// A missing item becomes -1, which is how the tree calls below report "no parent", "no child" and
// "no next item".
int data_of(const QTreeWidgetItem *item) { return item ? item->data(0, Qt::UserRole).toInt() : -1; }

bool tree_insert(dlg_window w, int parent, const char *text, int data)
{
    QTreeWidget *t = tree_of(w);
    if (!t)
        return false;
    const QSignalBlocker quiet(t);
    // A negative parent skips the search and adds at the top level. A parent that is not found
    // ends there too, so parents have to be inserted before their children.
    QTreeWidgetItem *p = parent >= 0 ? tree_item(t, parent) : nullptr;
    auto *item = new QTreeWidgetItem(QStringList{QString::fromUtf8(text)});
    item->setData(0, Qt::UserRole, data);
    if (p)
        p->addChild(item);
    else
        t->addTopLevelItem(item);
    return true;
}

void tree_expand(dlg_window w, int data, int expand)
{
    if (QTreeWidget *t = tree_of(w))
        if (QTreeWidgetItem *it = tree_item(t, data))
            it->setExpanded(expand != 0);
}

bool tree_select(dlg_window w, int data)
{
    QTreeWidget *t = tree_of(w);
    QTreeWidgetItem *it = t ? tree_item(t, data) : nullptr;
    if (!it)
        return false;
    // Keeps currentItemChanged quiet, which dialog_connect_list_child would otherwise pass on as a
    // selection change by the user.
    const QSignalBlocker quiet(t);
    t->setCurrentItem(it);
    t->scrollToItem(it);
    return true;
}

int tree_current(dlg_window w)
{
    QTreeWidget *t = tree_of(w);
    return t ? data_of(t->currentItem()) : -1;
}

bool tree_text(dlg_window w, int data, std::string *out)
{
    QTreeWidget *t = tree_of(w);
    QTreeWidgetItem *it = t ? tree_item(t, data) : nullptr;
    if (!it)
        return false;
    *out = it->text(0).toStdString();
    return true;
}

// Gives -1 both for a top-level item and for data that is not in the tree.
int tree_parent(dlg_window w, int data)
{
    QTreeWidget *t = tree_of(w);
    QTreeWidgetItem *it = t ? tree_item(t, data) : nullptr;
    return it ? data_of(it->parent()) : -1;
}

int tree_first_child(dlg_window w, int data)
{
    QTreeWidget *t = tree_of(w);
    QTreeWidgetItem *it = t ? tree_item(t, data) : nullptr;
    return it && it->childCount() > 0 ? data_of(it->child(0)) : -1;
}

int tree_next_sibling(dlg_window w, int data)
{
    QTreeWidget *t = tree_of(w);
    QTreeWidgetItem *it = t ? tree_item(t, data) : nullptr;
    if (!it)
        return -1;
    // Top-level items have no parent item, so their siblings are looked up in the tree itself
    // below. With three children, the one at index 2 has no next: 2 + 1 < 3 fails and the result
    // is -1.
    if (QTreeWidgetItem *p = it->parent()) {
        const int k = p->indexOfChild(it);
        return k + 1 < p->childCount() ? data_of(p->child(k + 1)) : -1;
    }
    const int k = t->indexOfTopLevelItem(it);
    return k + 1 < t->topLevelItemCount() ? data_of(t->topLevelItem(k + 1)) : -1;
}

void tree_clear(dlg_window w)
{
    if (QTreeWidget *t = tree_of(w)) {
        const QSignalBlocker quiet(t);
        t->clear();
    }
}

// Variable fields: the edit box of the frame, registered as a window of
// the control with its notifications.
dlg_window varlist_edit(dlg_window frame)
{
    dialog_entry *e = dialog_entry_of(frame);
    auto *control = e ? dynamic_cast<VarListControl *>(e->widget.data()) : nullptr;
    if (!control)
        return nullptr;
    QLineEdit *edit = control->edit();
    // This early return also keeps the connections below from being made twice, which would send
    // each change notification twice.
    if (dlg_window known = dialog_id_of(edit))
        return known;
    edit->installEventFilter(dialog_event_filter());
    // Unlike the field in combo_edit, this box takes over the frame's own parent and id, so its
    // change notifications reach the frame's parent as coming from the control.
    const uint64_t id = dialog_register(edit, e->object, e->parent, e->id, DLG_CHILD_EDIT);
    const dlg_window self = as_window(id);
    // The lambda holds the window id and looks the entry up each time the text changes; once the
    // entry is gone, nothing is sent.
    QObject::connect(edit, &QLineEdit::textChanged, [self] {
        if (dialog_entry *en = dialog_entry_of(self))
            host_dialog_notify(as_window(en->parent), en->id, DLG_NOTIFY_CHANGE, self);
    });
    // A press on the list's button makes the box the target as well.
    QObject::connect(control->button(), &QToolButton::pressed, [self] { host_dialog_varlist_target(self); });
    return self;
}

// Has the form that gui_insert_target.insert takes: the stored widget is turned back into its
// dialog window at the time of the insertion, not when the target is set.
void target_insert(const char *utf8, QWidget *window)
{
    host_dialog_varlist_insert(utf8, dialog_id_of(window));
}

void target_replace(const char *utf8, QWidget *window)
{
    host_dialog_varlist_replace(utf8, dialog_id_of(window));
}

// Makes an edit window the place where later insertions go. If the window has no widget, the
// previous target stays as it was.
void set_insert_target(dlg_window edit, const char *name, int replace)
{
    QWidget *w = dialog_widget(edit);
    if (!w)
        return;
    // Copies the name, cutting it to the buffer's size and ending it with a zero. The "%s" format
    // keeps percent signs in the name as plain text.
    std::snprintf(gui_insert_target.name, sizeof gui_insert_target.name, "%s", name);
    gui_insert_target.insert = replace ? target_replace : target_insert;
    gui_insert_target.window = w;
}

bool varlist_dropdown_open(dlg_window frame)
{
    auto *control = dynamic_cast<VarListControl *>(dialog_widget(frame));
    return control && var_dropdown()->open_under(control);
}

void replace_selection(dlg_window w, const char *text)
{
    // QLineEdit::insert replaces the selected text, or inserts at the cursor when nothing is
    // selected. Signals are not blocked here, so a box from varlist_edit reports the change.
    if (auto *e = qobject_cast<QLineEdit *>(dialog_widget(w)))
        e->insert(QString::fromUtf8(text));
}

}  // namespace

// Builds the widget for the list-like kinds and returns null for any other kind. Signals are
// connected separately, by dialog_connect_list_child, so the texts set here notify nobody.
QWidget *dialog_make_list_child(const dlg_child_request *req, QWidget *parent)
{
    const QString text = QString::fromUtf8(req->text ? req->text : "");
    switch (req->kind) {
    case DLG_CHILD_LISTBOX: {
        auto *l = new QListWidget(parent);
        l->setSelectionMode((req->flags & DLG_CHILD_MULTISELECT) ? QAbstractItemView::MultiSelection
                                                                 : QAbstractItemView::SingleSelection);
        // A list box has no place to show the request's text, so it serves as the name that
        // accessibility tools read.
        l->setAccessibleName(text);
        return l;
    }
    case DLG_CHILD_COMBO:
        return new DialogSimpleCombo(text, parent);
    case DLG_CHILD_COMBO_DROPDOWN:
    case DLG_CHILD_COMBO_DROPDOWNLIST: {
        auto *c = new DialogComboBox(req->kind == DLG_CHILD_COMBO_DROPDOWN, parent);
        // The height asked for is the field's with its dropped list: the
        // field keeps its own height, the list shows the rows that fit.
        const int field = c->sizeHint().height();
        c->setFixedHeight(field);
        const int row = std::max(1, QFontMetrics(c->font()).height() + 2);
        // With a requested height of 120, a field of 24 and rows of 18, (120 - 24) / 18 gives 5
        // visible rows. A height smaller than the field would give zero or less, so the result is
        // raised to 1.
        c->setMaxVisibleItems(std::max(1, (req->height - field) / row));
        if (c->isEditable()) {
            c->lineEdit()->setText(text);
            // setText does not emit textEdited, so the initial text has to be noted by hand;
            // otherwise the first pick would not bring it back.
            c->note_shown(text);
            c->lineEdit()->setReadOnly(req->flags & DLG_CHILD_READONLY);
        }
        return c;
    }
    case DLG_CHILD_VARFRAME: {
        auto *v = new VarListControl(parent, req->flags & DLG_CHILD_ONE_NAME, req->vtype);
        v->edit()->setText(text);
        v->edit()->setCursorPosition(0);
        return v;
    }
    case DLG_CHILD_TREE: {
        auto *t = new QTreeWidget(parent);
        t->setHeaderHidden(true);
        t->setColumnCount(1);
        t->setRootIsDecorated(true);
        t->setAccessibleName(text);
        return t;
    }
    default:
        return nullptr;
    }
}

// Connects the user's actions on a list-like widget to notify and returns false for any other
// widget. Call it once per widget, since each call adds another set of connections.
bool dialog_connect_list_child(QWidget *widget, const std::function<void(int)> &notify)
{
    if (auto *s = qobject_cast<DialogSimpleCombo *>(widget)) {
        // After the selection follows the current row.
        QListWidget *l = s->list();
        // The test drops changes that leave nothing selected, so notify runs only when there is a
        // row for the dialog code to read.
        QObject::connect(l, &QListWidget::itemSelectionChanged, [l, notify] {
            if (l->currentRow() >= 0 && l->currentItem()->isSelected())
                notify(DLG_NOTIFY_SELCHANGE);
        });
        QObject::connect(s->edit(), &QLineEdit::textEdited, [notify] { notify(DLG_NOTIFY_COMBO_EDIT); });
        return true;
    }
    if (auto *c = qobject_cast<DialogComboBox *>(widget)) {
        // activated fires only for the user's picks, also when the same item is picked again, and
        // not for setCurrentIndex.
        QObject::connect(c, QOverload<int>::of(&QComboBox::activated), [c, notify](int) {
            if (c->isEditable()) {
                // The dialog code shows the pick; the field first gets its
                // text back.
                const QSignalBlocker quiet(c->lineEdit());
                // Qt has already written the picked text into the field at this point. If the
                // field showed "ab" and the user picks "cd", it goes back to "ab" before notify
                // runs.
                c->lineEdit()->setText(c->shown());
            }
            notify(DLG_NOTIFY_SELCHANGE);
        });
        if (c->isEditable())
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [notify] { notify(DLG_NOTIFY_COMBO_EDIT); });
        return true;
    }
    if (auto *l = qobject_cast<QListWidget *>(widget)) {
        // There is no test for a remaining selection here, so in a multiple-selection list
        // switching off the last selected row is reported too.
        QObject::connect(l, &QListWidget::itemSelectionChanged, [notify] { notify(DLG_NOTIFY_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, [notify] { notify(DLG_NOTIFY_DBLCLK); });
        return true;
    }
    if (auto *t = qobject_cast<QTreeWidget *>(widget)) {
        // The new current item is null when the tree loses its current item, for example when it
        // becomes empty; that is not reported as a pick.
        QObject::connect(t, &QTreeWidget::currentItemChanged, [notify](QTreeWidgetItem *now, QTreeWidgetItem *) {
            if (now)
                notify(DLG_NOTIFY_SELCHANGE);
        });
        QObject::connect(t, &QTreeWidget::itemDoubleClicked, [notify] { notify(DLG_NOTIFY_DBLCLK); });
        return true;
    }
    return false;
}

// Returns true for both kinds of combo box, even for one without an editable field, where the text
// is dropped but changed still runs. Any other widget returns false without calling it.
bool dialog_list_set_text(QWidget *widget, const QString &text, const std::function<void()> &changed)
{
    QLineEdit *edit = nullptr;
    if (auto *s = qobject_cast<DialogSimpleCombo *>(widget))
        edit = s->edit();
    else if (auto *c = qobject_cast<QComboBox *>(widget))
        edit = c->isEditable() ? c->lineEdit() : nullptr;
    else
        return false;
    if (edit) {
        {
            // The inner block ends the blocking before changed is called, so the caller's
            // notification replaces the edit's own signal and whatever it does to the field
            // signals normally.
            const QSignalBlocker quiet(edit);
            edit->setText(text);
        }
        // Keeps the remembered text in step with the field, so a later pick restores this text and
        // not an older one. For a DialogSimpleCombo it does nothing.
        dialog_list_note_edit_text(edit, text);
    }
    changed();
    return true;
}

bool dialog_list_get_text(QWidget *widget, QString *out)
{
    if (auto *s = qobject_cast<DialogSimpleCombo *>(widget)) {
        *out = s->edit()->text();
        return true;
    }
    if (auto *c = qobject_cast<QComboBox *>(widget)) {
        *out = c->currentText();
        return true;
    }
    return false;
}

// The hooks are plain function pointers, so calling this again just stores the same values. The
// functions are local to this source, and the dialog code reaches them through this table.
void dialog_lists_install()
{
    host_dlg_hooks().list_add = list_add;
    host_dlg_hooks().list_delete = list_delete;
    host_dlg_hooks().list_clear = list_clear;
    host_dlg_hooks().list_count = list_count;
    host_dlg_hooks().list_text = list_text;
    host_dlg_hooks().list_set_current = list_set_current;
    host_dlg_hooks().list_current = list_current;
    host_dlg_hooks().list_selected = list_selected;
    host_dlg_hooks().combo_dropped = combo_dropped;
    host_dlg_hooks().combo_set_drop_width = combo_set_drop_width;
    host_dlg_hooks().combo_edit = combo_edit;
    host_dlg_hooks().tree_insert = tree_insert;
    host_dlg_hooks().tree_expand = tree_expand;
    host_dlg_hooks().tree_select = tree_select;
    host_dlg_hooks().tree_current = tree_current;
    host_dlg_hooks().tree_text = tree_text;
    host_dlg_hooks().tree_parent = tree_parent;
    host_dlg_hooks().tree_first_child = tree_first_child;
    host_dlg_hooks().tree_next_sibling = tree_next_sibling;
    host_dlg_hooks().tree_clear = tree_clear;
    host_dlg_hooks().varlist_edit = varlist_edit;
    host_dlg_hooks().set_insert_target = set_insert_target;
    host_dlg_hooks().replace_selection = replace_selection;
    host_dlg_hooks().varlist_dropdown_open = varlist_dropdown_open;
}
