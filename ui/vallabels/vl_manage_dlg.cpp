// The value-label manager window and its owners' slots.
#include "ui/vallabels/vl_manage_dlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "include/korva/host/dataset.h"
#include "include/korva/host/dlg_host.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/vallabels/vl_commands.h"
#include "ui/vallabels/vl_value_edit_dlg.h"
#include "ui/vallabels/vl_values_dlg.h"

namespace {

// The item data of a row: -1 for a set, the entry's position for a value.
constexpr int ROW_DATA = Qt::UserRole;
// Positions start at 0, so -1 cannot be mistaken for one.
constexpr int LABEL_ROW = -1;

// The managers of all owners, shared by the functions at the end that find, open and refresh them.
// gui_vlabel_manager_open adds an entry and the destructor takes it out. A QPointer turns null
// when its dialog is deleted, so each reader checks it first.
std::vector<QPointer<CVLabelManageDlg>> &open_managers()
{
    static std::vector<QPointer<CVLabelManageDlg>> list;
    return list;
}

std::string utf8(const QString &s) { return s.toUtf8().toStdString(); }

// The owners a manager may have: their slot is the open-manager list.
bool known_owner(const QWidget *w)
{
    // inherits compares class names through Qt's meta-object and accepts derived classes too, so
    // renaming one of these classes means changing its string here. The test is made only when a
    // manager closes; opening takes any owner.
    return w && (w->inherits("CVariableEditor") || w->inherits("CMainFrame") || w->inherits("CDataPropertyPane") ||
                 w->inherits("CDataEditor") || w->inherits("CDePropertyPane"));
}

// The set names in the order the tree shows them: the captions compared
// as texts, without regard to case first.
bool caption_before(const std::string &a, const std::string &b)
{
    const int c = QString::fromUtf8(a.c_str()).compare(QString::fromUtf8(b.c_str()), Qt::CaseInsensitive);
    // Names that differ only in case need a second test, or their order would depend on the sort.
    // Sex comes before sex, since the capital has the smaller byte.
    return c != 0 ? c < 0 : a < b;
}

// The hook passes no owner, so the manager goes to the main window; without one nothing opens.
void open_main_frame_manager()
{
    if (QWidget *f = gui_main_frame())
        gui_vlabel_manager_open(f);
}

}  // namespace

// Builds a tree of sets with their values as children, and the buttons that act on the selected
// row. The handlers never edit the tree: they open a dialog or submit a command, and the tree
// changes only when RefreshList reads the data again.
CVLabelManageDlg::CVLabelManageDlg(QWidget *owner) : QDialog(owner), owner_(owner)
{
    setObjectName(QStringLiteral("vlabel_manager"));
    setWindowTitle(gui_text_ui_ex("LABEL_MANAGE_VALUE_LABELS_TITLE"));
    setSizeGripEnabled(true);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("vlabel_manager_list"));
    list_->setColumnCount(1);
    list_->setHeaderLabels({gui_text_ui_ex("LABEL_HEADER_VALUE_LABELS")});
    list_->header()->setStretchLastSection(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setColumnWidth(0, 200);
    // The text shown over an empty list.
    auto *empty = new QLabel(gui_text_ui_core("LBL_REPORT_EMPTY"), list_->viewport());
    empty->setObjectName(QStringLiteral("vlabel_manager_empty"));
    empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The caption lies over the tree's viewport, so without this it would take the clicks meant
    // for the tree.
    empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *empty_box = new QVBoxLayout(list_->viewport());
    empty_box->addWidget(empty, 0, Qt::AlignHCenter | Qt::AlignTop);

    // The order here is the index in buttons_, which the connections below and UpdateButtons use
    // by number; the id only forms the object name that Button searches for.
    static const struct {
        int id;
        const char *key;
    } specs[6] = {{VLM_CREATE_LABEL, "LABEL_BTN_CREATE_LABEL"}, {VLM_EDIT_LABEL, "LABEL_BTN_EDIT_LABEL"},
                  {VLM_DROP_LABEL, "LABEL_BTN_DROP_LABEL"},     {VLM_ADD_VALUE, "LABEL_BTN_ADD_VALUE"},
                  {VLM_EDIT_VALUE, "LABEL_BTN_EDIT_VALUE"},     {VLM_REMOVE_VALUE, "LABEL_BTN_REMOVE_VALUE"}};
    auto *side = new QVBoxLayout;
    for (int i = 0; i < 6; ++i) {
        buttons_[i] = new QPushButton(gui_text_ui_ex(specs[i].key), this);
        buttons_[i]->setObjectName(QStringLiteral("vlabel_button_%1").arg(specs[i].id));
        // Qt makes push buttons in a dialog automatic defaults, which lets Enter press one of
        // them.
        buttons_[i]->setAutoDefault(false);
        // Sets the three buttons for sets apart from the three for values.
        if (i == 3)
            side->addSpacing(12);
        side->addWidget(buttons_[i]);
    }
    side->addStretch(1);
    close_ = new QPushButton(gui_text_ui_ex("BTN_CLOSE"), this);
    close_->setAutoDefault(false);
    side->addWidget(close_);
    auto *top = new QHBoxLayout(this);
    top->addWidget(list_, 1);
    top->addLayout(side);
    resize(520, 272);

    connect(buttons_[0], &QPushButton::clicked, this, &CVLabelManageDlg::OnCreateLabel);
    connect(buttons_[1], &QPushButton::clicked, this, &CVLabelManageDlg::OnEditLabel);
    connect(buttons_[2], &QPushButton::clicked, this, &CVLabelManageDlg::OnDropOrRemove);
    connect(buttons_[3], &QPushButton::clicked, this, &CVLabelManageDlg::OnAddValue);
    connect(buttons_[4], &QPushButton::clicked, this, &CVLabelManageDlg::OnEditValue);
    connect(buttons_[5], &QPushButton::clicked, this, &CVLabelManageDlg::OnDropOrRemove);
    connect(close_, &QPushButton::clicked, this, &CVLabelManageDlg::reject);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &CVLabelManageDlg::UpdateButtons);
    // A double click edits whichever kind of row was hit, as OnEditValue handles sets as well. The
    // row is made current first, because the handler works from the selection.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        list_->setCurrentItem(item);
        OnEditValue();
    });
    connect(list_, &QWidget::customContextMenuRequested, this, &CVLabelManageDlg::OnContextMenu);

    // Has to come after the buttons are made, as it ends in UpdateButtons, which uses them without
    // a null check.
    RefreshList();
    // Modeless, yet the program's other windows wait while it is up.
    if (gui_main_frame()) {
        gui_modal_windows(this, 1, 1);
        // Notes that the other windows are held, so that reject or the destructor, whichever runs
        // first, releases them exactly once.
        bracketed_ = true;
    }
}

// Also covers a manager deleted without being closed, as happens when its owner is destroyed and
// takes its child dialogs along.
CVLabelManageDlg::~CVLabelManageDlg()
{
    if (bracketed_)
        gui_modal_windows(this, 0, 1);
    auto &list = open_managers();
    // The pointer to this dialog is not yet null while its own destructor runs, hence the
    // comparison with this. Entries already null are cleared out along the way.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const QPointer<CVLabelManageDlg> &p) { return !p || p.data() == this; }),
               list.end());
}

QPushButton *CVLabelManageDlg::Button(int id) const
{
    for (QPushButton *b : buttons_)
        if (b && b->objectName() == QStringLiteral("vlabel_button_%1").arg(id))
            return b;
    // The close button has no numbered object name, so it is matched by its id here.
    return id == 2 ? close_ : nullptr;
}

// Appends to the tree, so the caller must clear it first. A set without entries still gets its
// row.
void CVLabelManageDlg::FillList()
{
    std::vector<std::string> names = host_data_vallab_sets();
    std::sort(names.begin(), names.end(), caption_before);
    for (const std::string &name : names) {
        auto *row = new QTreeWidgetItem(list_, {QString::fromUtf8(name.c_str())});
        row->setData(0, ROW_DATA, LABEL_ROW);
        std::vector<host_vallab_entry> entries;
        host_data_vallab(name.c_str(), &entries);
        for (int i = 0; i < (int)entries.size(); ++i) {
            const std::string caption = vl_value_text(entries[(size_t)i].code) + " -- " + entries[(size_t)i].text;
            auto *child = new QTreeWidgetItem(row, {QString::fromUtf8(caption.c_str())});
            // Keeps the position in the set and not the code. The position holds only while the
            // set is unchanged, so the tree must be refreshed after each change to the labels.
            child->setData(0, ROW_DATA, i);
        }
    }
}

namespace {

// The rows a user sees, top to bottom: sets, and the values of open sets.
std::vector<QTreeWidgetItem *> visible_rows(QTreeWidget *list)
{
    std::vector<QTreeWidgetItem *> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = list->topLevelItem(i);
        rows.push_back(top);
        if (top->isExpanded())
            for (int k = 0; k < top->childCount(); ++k)
                rows.push_back(top->child(k));
    }
    return rows;
}

}  // namespace

// Rebuilds the tree from the data while keeping open sets open and the selection at the same
// height. The state has to be noted before clear, which deletes the items.
void CVLabelManageDlg::RefreshList()
{
    std::vector<std::pair<QString, bool>> expanded;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = list_->topLevelItem(i);
        if (top->data(0, ROW_DATA).toInt() == LABEL_ROW)
            expanded.emplace_back(top->text(0), top->isExpanded());
    }
    // The selection is kept as a row number and not as a name, so after a removal the row that
    // moves up is selected. With nothing selected, the first row is taken.
    int selected = 0;
    if (QTreeWidgetItem *sel = SelectedRow()) {
        const auto rows = visible_rows(list_);
        selected = (int)(std::find(rows.begin(), rows.end(), sel) - rows.begin());
    }

    // Keeps UpdateButtons from running on each half-built state of the tree. As the selection
    // signal is lost as well, it is called by hand at the end.
    list_->blockSignals(true);
    list_->clear();
    FillList();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = list_->topLevelItem(i);
        // Sets are matched by name, so a new or renamed one starts closed.
        for (const auto &[name, open] : expanded)
            if (name == top->text(0))
                top->setExpanded(open);
    }
    // Taken only after the sets are opened again, because the saved row number counted the values
    // of open sets.
    const auto rows = visible_rows(list_);
    if (!rows.empty()) {
        // The old position may lie past the new end: if the last of five rows was selected and one
        // is gone, min(4, 3) selects the new last row.
        QTreeWidgetItem *row = rows[(size_t)std::min<int>(selected, (int)rows.size() - 1)];
        list_->setCurrentItem(row);
        row->setSelected(true);
    }
    list_->blockSignals(false);
    if (QLabel *empty = list_->viewport()->findChild<QLabel *>(QStringLiteral("vlabel_manager_empty")))
        empty->setVisible(list_->topLevelItemCount() == 0);
    UpdateButtons();
}

// Goes by the selection and not by the current item, since a row can be current without being
// selected. The buttons and handlers all rely on this one answer, null meaning no row.
QTreeWidgetItem *CVLabelManageDlg::SelectedRow() const
{
    const QList<QTreeWidgetItem *> sel = list_->selectedItems();
    return sel.size() == 1 ? sel.front() : nullptr;
}

// Value buttons and set buttons are never enabled together, apart from adding a value, which works
// from either kind of row. Creating a set needs no selection.
void CVLabelManageDlg::UpdateButtons()
{
    QTreeWidgetItem *row = SelectedRow();
    const bool label = row && row->data(0, ROW_DATA).toInt() == LABEL_ROW;
    const bool value = row && !label;
    buttons_[0]->setEnabled(true);
    buttons_[1]->setEnabled(label);
    buttons_[2]->setEnabled(label);
    buttons_[3]->setEnabled(label || value);
    buttons_[4]->setEnabled(value);
    buttons_[5]->setEnabled(value);
}

// False for a value row as well as for no row, which OnEditValue uses to tell the two kinds apart.
// *name is written only on success.
bool CVLabelManageDlg::GetSelectedLabel(std::string *name) const
{
    QTreeWidgetItem *row = SelectedRow();
    if (!row || row->data(0, ROW_DATA).toInt() != LABEL_ROW)
        return false;
    *name = utf8(row->text(0));
    return true;
}

// Reads the entry from the data again instead of taking the caption apart, using the position
// stored in the row.
bool CVLabelManageDlg::GetSelectedValue(std::string *name, std::string *value, std::string *text) const
{
    QTreeWidgetItem *row = SelectedRow();
    if (!row || row->data(0, ROW_DATA).toInt() == LABEL_ROW || !row->parent())
        return false;
    const std::string set_name = utf8(row->parent()->text(0));
    std::vector<host_vallab_entry> entries;
    const int at = row->data(0, ROW_DATA).toInt();
    // The set may be gone or shorter than when the tree was filled, so the position is checked
    // against the fresh entries. The read stands first in the condition because it fills them.
    if (!host_data_vallab(set_name.c_str(), &entries) || at < 0 || at >= (int)entries.size())
        return false;
    *name = set_name;
    *value = vl_value_text(entries[(size_t)at].code);
    *text = entries[(size_t)at].text;
    return true;
}

void CVLabelManageDlg::OnCreateLabel()
{
    CVLabelValuesDlg dlg(VLV_CREATE, this);
    dlg.exec();
}

void CVLabelManageDlg::OnEditLabel()
{
    std::string name;
    if (!GetSelectedLabel(&name))
        return;
    CVLabelValuesDlg dlg(VLV_EDIT, this);
    dlg.SetLabelName(name);
    dlg.exec();
}

// Serves both the button and the double click: a set opens in the editor of whole sets, a value in
// the editor of one entry.
void CVLabelManageDlg::OnEditValue()
{
    std::string name, value, text;
    if (GetSelectedLabel(&name)) {
        CVLabelValuesDlg dlg(VLV_EDIT, this);
        dlg.SetLabelName(name);
        dlg.exec();
    } else if (GetSelectedValue(&name, &value, &text)) {
        CVLabelValueEditDlg dlg(name, value, text, this);
        dlg.exec();
    }
}

void CVLabelManageDlg::OnAddValue()
{
    QTreeWidgetItem *row = SelectedRow();
    if (!row)
        return;
    // With a value selected, the new value goes to the set that holds it.
    QTreeWidgetItem *set_row = row->data(0, ROW_DATA).toInt() == LABEL_ROW ? row : row->parent();
    if (!set_row)
        return;
    // Empty value and text stand where OnEditValue passes those of an existing entry.
    CVLabelValueEditDlg dlg(utf8(set_row->text(0)), std::string(), std::string(), this);
    dlg.exec();
}

// Both the drop and the remove button lead here, and the kind of the selected row decides which
// command is sent. A set's caption is its name as a whole; a value's caption such as ".a --
// refused" is cut to .a before use.
void CVLabelManageDlg::OnDropOrRemove()
{
    QTreeWidgetItem *row = SelectedRow();
    if (!row)
        return;
    const std::string caption = utf8(row->text(0));
    if (row->data(0, ROW_DATA).toInt() == LABEL_ROW) {
        const QByteArray ask = gui_format_ui_ex("LABEL_MSGBOX_CONFIRM_DROP_LABEL_MSGFMT", "%s", caption.c_str()).toUtf8();
        // An answer of 0 is the consent; with any other answer no command is sent.
        if (gui_msgbox(GUI_MB_QUESTION, this, ask.constData(), nullptr, (const char *)nullptr) == 0)
            gui_submit_command(vl_cmd_drop(caption), true);
        return;
    }
    if (!row->parent())
        return;
    // The value is the caption up to its first blank: the value's text
    // holds none, the label's text may.
    const std::string value = caption.substr(0, caption.find(' '));
    const QByteArray ask = gui_format_ui_ex("LABEL_MSGBOX_CONFIRM_REMOVE_LABEL_MSGFMT", "%s", value.c_str()).toUtf8();
    if (gui_msgbox(GUI_MB_QUESTION, this, ask.constData(), nullptr, (const char *)nullptr) == 0)
        gui_submit_command(vl_cmd_remove(utf8(row->parent()->text(0)), value), true);
}

void CVLabelManageDlg::ExpandAll(bool expand)
{
    if (expand)
        list_->expandAll();
    else
        list_->collapseAll();
}

void CVLabelManageDlg::OnContextMenu(const QPoint &pos)
{
    // The position is in viewport coordinates, which suits itemAt and is why the menu is placed
    // through the viewport. A click below the last row brings no menu.
    if (!list_->itemAt(pos))
        return;
    QMenu menu(this);
    QAction *expand = menu.addAction(QStringLiteral("Expand All"));
    QAction *collapse = menu.addAction(QStringLiteral("Collapse All"));
    // Null when the menu is dismissed, so neither branch below is taken.
    QAction *chosen = menu.exec(list_->viewport()->mapToGlobal(pos));
    if (chosen == expand)
        ExpandAll(true);
    else if (chosen == collapse)
        ExpandAll(false);
}

void CVLabelManageDlg::keyPressEvent(QKeyEvent *e)
{
    // Enter does nothing in the manager; Escape closes it.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The event is refused so that Qt does not close the window by itself; the title bar thus takes
// the same path through reject as Escape and the close button.
void CVLabelManageDlg::closeEvent(QCloseEvent *e)
{
    e->ignore();
    reject();
}

void CVLabelManageDlg::reject()
{
    // closing_ stops a second run, for instance while the message box below is up. It also hides
    // this dialog from gui_vlabel_manager_of, so a request made before the deletion opens a new
    // manager and does not get the dying one.
    if (closing_)
        return;
    closing_ = true;
    if (bracketed_) {
        gui_modal_windows(this, 0, 1);
        // Cleared so that the destructor does not release the windows a second time.
        bracketed_ = false;
    }
    // Only the known owners keep a slot for their manager; any other
    // owner is an internal fault worth reporting.
    if (!known_owner(owner_)) {
        gui_modal_windows(nullptr, 1, 1);
        gui_dialog_message_box(nullptr,
                               "Korva has encountered an unexpected runtime error. Please report it to Korva's "
                               "technical support.",
                               "ValueLabelDlg Error", 0x30);
        gui_modal_windows(nullptr, 0, 1);
    }
    QDialog::reject();
    // Deletion waits for the event loop, because reject can be called from this dialog's own event
    // handlers, which still use the object after it returns.
    deleteLater();
}

CVLabelManageDlg *gui_vlabel_manager_of(QWidget *owner)
{
    if (!owner)
        return nullptr;
    for (const QPointer<CVLabelManageDlg> &p : open_managers())
        if (p && p->Owner() == owner && !p->Closing())
            return p.data();
    return nullptr;
}

// Keeps to one manager per owner: a second call brings the existing one to the front, and only a
// new one is placed, so a manager the user has moved stays where it is.
CVLabelManageDlg *gui_vlabel_manager_open(QWidget *owner)
{
    if (!owner)
        return nullptr;
    CVLabelManageDlg *dlg = gui_vlabel_manager_of(owner);
    if (!dlg) {
        dlg = new CVLabelManageDlg(owner);
        open_managers().emplace_back(dlg);
        QRect r = dlg->frameGeometry();
        // Centred on the owner's top-level window, since the owner may be just a pane inside it.
        r.moveCenter(owner->window()->frameGeometry().center());
        dlg->move(r.topLeft());
    }
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

// Does nothing when the owner has no manager open.
void gui_vlabel_manager_refresh(QWidget *owner)
{
    if (CVLabelManageDlg *dlg = gui_vlabel_manager_of(owner))
        dlg->RefreshList();
}

void gui_vlabel_managers_refresh()
{
    // Works on a copy, so that a change to the shared list during a refresh cannot upset the loop;
    // a dialog deleted meanwhile reads as null in the copy.
    const std::vector<QPointer<CVLabelManageDlg>> list = open_managers();
    for (const QPointer<CVLabelManageDlg> &p : list)
        if (p)
            p->RefreshList();
}

// Registers two functions: one lets the host open the main window's manager, the other refreshes
// every open manager when the views are refreshed. Without this call neither hook leads here.
void vlabel_install()
{
    host_dlg_hooks().value_label_manager = open_main_frame_manager;
    gui_refresh_views.value_label_manager = gui_vlabel_managers_refresh;
}
