// The value-label set editor.
#include "ui/vallabels/vl_values_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "include/korva/host/dataset.h"
#include "include/korva/host/language.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/vallabels/vl_commands.h"

namespace {

// Keeps a working copy of one value-label set in the list's rows and writes it out as a single
// command on OK. Selecting a row loads it into the boxes through LoadSelection, which also
// remembers the loaded texts; a difference from them is what enables Add and what AskApplyPending
// asks about. ApplyEdit carries the boxes back into a row, and accept gathers the rows with
// CommittedRows. Code that changes the list itself sets loading_ so that the selection handler
// stays quiet meanwhile.
constexpr int KIND_ROLE = Qt::UserRole;        // column 0: 1 committed, 0 new
// Kept apart from the row's position, so that sorting the view changes neither the command's order
// nor what OnNew can restore.
constexpr int ORDER_ROLE = Qt::UserRole + 1;   // column 0: the order of adding
// The change tests cut the box texts with the same limits as ApplyEdit, so characters typed past a
// limit don't count as a change.
constexpr int VALUE_CHARS = 31, TEXT_CHARS = 32000;

std::string utf8(const QString &s) { return s.toUtf8().toStdString(); }

// A row of the list: the value column sorts as numbers, integer texts by
// their value and every other text after all of them.
class ValueRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // A row outside a tree has no sort column and compares by value. As numbers 9 comes before
        // 10, which a plain text comparison would reverse.
        const int column = treeWidget() ? treeWidget()->sortColumn() : VLV_COL_VALUE;
        if (column == VLV_COL_VALUE)
            return vl_value_compare(utf8(text(VLV_COL_VALUE)), utf8(other.text(VLV_COL_VALUE))) < 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

int kind_of(const QTreeWidgetItem *row) { return row->data(VLV_COL_VALUE, KIND_ROLE).toInt(); }

void error_box(QWidget *owner, const char *text_key, const char *detail_key)
{
    // The byte arrays are named because the message box gets bare pointers into them, which must
    // stay valid during the call. A null detail_key passes a null detail.
    const QByteArray text = gui_text_ui_ex(text_key).toUtf8();
    const QByteArray detail = detail_key ? gui_text_ui_ex(detail_key).toUtf8() : QByteArray();
    gui_msgbox(GUI_MB_ERROR, owner, text.constData(), detail_key ? detail.constData() : nullptr, (const char *)nullptr);
}

bool ask_yes(QWidget *owner, const QString &text, const char *detail_key)
{
    const QByteArray t = text.toUtf8(), d = gui_text_ui_ex(detail_key).toUtf8();
    // No button texts are given here, and a result of 0 counts as yes; any other result is a no.
    return gui_msgbox(GUI_MB_QUESTION, owner, t.constData(), d.constData(), (const char *)nullptr) == 0;
}

}  // namespace

// Builds the widgets and connections but loads no set: the name arrives later through
// SetLabelName, and the first showEvent fills the dialog.
CVLabelValuesDlg::CVLabelValuesDlg(int mode, QWidget *owner) : QDialog(owner), mode_(mode)
{
    setObjectName(QStringLiteral("vlabel_set_editor"));
    setSizeGripEnabled(true);
    // Put into the name box as real text in create mode, so accept compares the name with it to
    // tell that nothing was typed.
    hint_ = gui_text_ui_ex("LABEL_LBL_LABEL_NAME_HINT");

    auto *name_caption = new QLabel(gui_text_ui_ex("LABEL_LBL_LABEL_NAME"), this);
    name_ = new QLineEdit(this);
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setColumnCount(2);
    list_->setHeaderLabels({gui_text_ui_ex("LABEL_HEADER_VALUE"), gui_text_ui_ex("LABEL_HEADER_LABEL")});
    list_->setColumnWidth(VLV_COL_VALUE, 60);
    list_->header()->setStretchLastSection(true);
    list_->header()->setSectionsClickable(true);
    list_->header()->setSortIndicatorShown(true);
    // Section -1 shows no arrow. The tree's automatic sorting is left off, so a row stays in its
    // place when ApplyEdit changes its texts, and SortBy sorts on request.
    list_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    value_caption_ = new QLabel(gui_text_ui_ex("LABEL_LBL_VALUE"), this);
    value_ = new QLineEdit(this);
    text_caption_ = new QLabel(gui_text_ui_ex("LABEL_LBL_LABEL"), this);
    text_ = new QPlainTextEdit(this);
    text_->setTabChangesFocus(true);
    text_->installEventFilter(this);
    new_ = new QPushButton(gui_text_ui_ex("BTN_NEW"), this);
    delete_ = new QPushButton(gui_text_ui_ex("BTN_DELETE"), this);
    add_ = new QPushButton(gui_text_ui_ex("BTN_ADD"), this);
    // Add is as wide as the wider of its two texts.
    add_->setMinimumWidth(std::max(gui_text_width(add_, gui_text_ui_ex("BTN_ADD")),
                                   gui_text_width(add_, gui_text_ui_ex("BTN_MODIFY"))) +
                          24);
    auto *note = new QLabel(gui_text_ui_ex("LABEL_LBL_NOTE_CHANGES_NOT_APPLIED_UNTIL_OK"), this);
    note->setWordWrap(true);
    ok_ = new QPushButton(gui_text_ui_ex("BTN_OK"), this);
    cancel_ = new QPushButton(gui_text_ui_ex("BTN_CANCEL"), this);
    // An auto-default button takes over Enter when it gets the focus. With that off for these
    // four, Add remains the dialog's default button.
    for (QPushButton *b : {new_, delete_, ok_, cancel_})
        b->setAutoDefault(false);
    add_->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(name_caption, 0, 0, 1, 2);
    grid->addWidget(name_, 1, 0, 1, 2);
    grid->addWidget(list_, 2, 0);
    auto *right = new QVBoxLayout;
    right->addWidget(value_caption_);
    right->addWidget(value_);
    right->addWidget(text_caption_);
    right->addWidget(text_, 1);
    grid->addLayout(right, 2, 1);
    auto *under_list = new QHBoxLayout;
    under_list->addWidget(new_);
    under_list->addWidget(delete_);
    under_list->addStretch(1);
    grid->addLayout(under_list, 3, 0);
    auto *under_text = new QHBoxLayout;
    under_text->addStretch(1);
    under_text->addWidget(add_);
    grid->addLayout(under_text, 3, 1);
    grid->addWidget(note, 4, 0, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel_);
    grid->addLayout(bottom, 5, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    resize(470, 330);
    // Placed a little below and right of the window that opened it: the
    // frame's corner, set before the window exists (once it does, a move
    // places the client area there and leaves the frame above it).
    if (owner)
        move(owner->window()->frameGeometry().topLeft() + QPoint(30, 30));

    connect(new_, &QPushButton::clicked, this, &CVLabelValuesDlg::OnNew);
    connect(add_, &QPushButton::clicked, this, &CVLabelValuesDlg::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &CVLabelValuesDlg::OnDelete);
    connect(ok_, &QPushButton::clicked, this, &CVLabelValuesDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CVLabelValuesDlg::reject);
    connect(value_, &QLineEdit::textChanged, this, &CVLabelValuesDlg::UpdateAddButton);
    connect(text_, &QPlainTextEdit::textChanged, this, &CVLabelValuesDlg::UpdateAddButton);
    // A column's first click sorts ascending, the next one descending. The
    // order follows the dialog's own last sort: the header has already
    // moved its indicator for the click when it reports it.
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // With the value column sorted ascending, a click on it gives descending and another gives
        // ascending again. A click on the other column, or one after OnNew has reset
        // sorted_column_ to -1, starts at ascending.
        const Qt::SortOrder order = sorted_column_ == column && sorted_order_ == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        SortBy(column, order);
    });
    // A move to another row first asks about the loaded row's unapplied
    // change; the move happens whatever the answer.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Rows being taken out, put back or deleted by the dialog's own code also change the
        // selection; those changes must not ask questions or reload the boxes.
        if (loading_)
            return;
        // The boxes still hold the row being left, so the change is applied to loaded_ and not to
        // the newly selected row. The result is ignored, and a refused change is lost when the
        // boxes are loaded again.
        if (loaded_ && loaded_ != SelectedRow())
            AskApplyPending(loaded_);
        // Reads the selection afresh, because applying the change may have deleted a row.
        LoadSelection();
    });
}

// Has to be called before the first show, which reads the name once; a later call doesn't reach
// the boxes.
void CVLabelValuesDlg::SetLabelName(const std::string &name) { label_name_ = name; }

void CVLabelValuesDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A repeated show must not fill the list a second time or open a second window bracket.
    if (started_)
        return;
    started_ = true;
    if (mode_ == VLV_CREATE) {
        setWindowTitle(gui_text_ui_ex("LABEL_LBL_CREATE_LABEL"));
        name_->setText(hint_);
        name_->setReadOnly(false);
        name_->selectAll();
        SetBoxesEnabled(false);
        delete_->setEnabled(false);
        add_->setEnabled(false);
        // OnNew enables the boxes again and moves the focus to the value box, so the name box is
        // focused after it.
        OnNew();
        FocusNameBox();
    } else {
        setWindowTitle(gui_text_ui_ex("LABEL_LBL_EDIT_LABEL"));
        name_->setText(QString::fromUtf8(label_name_.c_str()));
        name_->setReadOnly(true);
        FillList();
        // The first row is selected quietly and then loaded by the direct call below, which also
        // handles an empty set by disabling the boxes.
        loading_ = true;
        if (list_->topLevelItemCount() > 0)
            list_->setCurrentItem(list_->topLevelItem(0));
        loading_ = false;
        LoadSelection();
        list_->setFocus();
    }
    if (gui_main_frame()) {
        gui_modal_windows(this, 1, 1);
        bracketed_ = true;
    }
}

void CVLabelValuesDlg::FillList()
{
    // Reads the name from the box, so showEvent has to set that text first.
    const std::string name = gui_utf8_cut(utf8(name_->text()), 128);
    std::vector<host_vallab_entry> entries;
    // A set that can't be read leaves the list empty.
    if (!host_data_vallab(name.c_str(), &entries))
        return;
    for (const host_vallab_entry &e : entries)
        AddRow(QString::fromUtf8(vl_value_text(e.code).c_str()), QString::fromStdString(e.text), 1);
}

QTreeWidgetItem *CVLabelValuesDlg::AddRow(const QString &value, const QString &text, int kind)
{
    auto *row = new ValueRow(list_, {value, text});
    row->setData(VLV_COL_VALUE, KIND_ROLE, kind);
    // Numbers are not reused: after rows 0, 1 and 2, deleting row 1 leaves a gap and the next row
    // gets 3, so new rows still sort last.
    row->setData(VLV_COL_VALUE, ORDER_ROLE, next_order_++);
    return row;
}

QTreeWidgetItem *CVLabelValuesDlg::SelectedRow() const
{
    const QList<QTreeWidgetItem *> sel = list_->selectedItems();
    return sel.isEmpty() ? nullptr : sel.front();
}

void CVLabelValuesDlg::SetBoxesEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{value_, text_, value_caption_, text_caption_})
        w->setEnabled(on);
}

void CVLabelValuesDlg::FocusValueBox()
{
    value_->setFocus();
    value_->selectAll();
}

void CVLabelValuesDlg::FocusNameBox()
{
    name_->setFocus();
    name_->selectAll();
    // Moving the cursor to the start drops the selection, so the text is selected again after it.
    name_->setCursorPosition(0);
    name_->selectAll();
}

// Makes the selected row the one the boxes stand for and resets what counts as unchanged. A new
// row loads as two empty texts, although the list shows a placeholder for its label. With no
// selection loaded_ becomes null, so texts left in the disabled boxes are not asked about.
void CVLabelValuesDlg::LoadSelection()
{
    QTreeWidgetItem *row = SelectedRow();
    loading_ = true;
    loaded_ = row;
    if (row) {
        if (kind_of(row) == 1) {
            stored_value_ = row->text(VLV_COL_VALUE);
            stored_text_ = row->text(VLV_COL_LABEL);
            add_->setText(gui_text_ui_ex("BTN_MODIFY"));
        } else {
            stored_value_.clear();
            stored_text_.clear();
            add_->setText(gui_text_ui_ex("BTN_ADD"));
        }
        value_->setText(stored_value_);
        text_->setPlainText(stored_text_);
        SetBoxesEnabled(true);
        delete_->setEnabled(true);
        loading_ = false;
        // Setting a box to the text it already has sends no change signal, and the value box is
        // set before the text box, so the button's state is settled once both are in place.
        UpdateAddButton();
    } else {
        SetBoxesEnabled(false);
        delete_->setEnabled(false);
        add_->setEnabled(false);
        loading_ = false;
    }
}

void CVLabelValuesDlg::UpdateAddButton()
{
    const QString value = value_->text().left(VALUE_CHARS);
    const QString text = text_->toPlainText().left(TEXT_CHARS);
    // With "3" and "yes" loaded, typing 4 as the value enables Add and going back to 3 disables
    // it. For a new row, one character in either box is enough.
    add_->setEnabled(value != stored_value_ || text != stored_text_);
}

// Returns true when the caller may go on: nothing changed, the user declined to apply, or the
// change was applied. False means that ApplyEdit refused the input or the user turned down an
// overwrite.
bool CVLabelValuesDlg::AskApplyPending(QTreeWidgetItem *row)
{
    if (value_->text().left(VALUE_CHARS) == stored_value_ && text_->toPlainText().left(TEXT_CHARS) == stored_text_)
        return true;
    if (!ask_yes(this, gui_text_ui_ex("LABEL_MSGBOX_SELECT_VALUE_MODIFIED"), "LABEL_MSGBOX_APPLY_CHANGE_BEFORE_CONTINUING"))
        return true;
    return ApplyEdit(row);
}

QTreeWidgetItem *CVLabelValuesDlg::FindValueRow(const QString &value) const
{
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list_->topLevelItem(i);
        if (kind_of(row) == 1 && row->text(VLV_COL_VALUE) == value)
            return row;
    }
    return nullptr;
}

// Checks the boxes and writes them into row, which becomes a committed row. It returns false with
// row unchanged when the value's form is wrong or an overwrite is declined. A null row passes once
// the value's form is right, and nothing is written.
bool CVLabelValuesDlg::ApplyEdit(QTreeWidgetItem *row)
{
    last_applied_new_ = false;
    const std::string value = gui_utf8_cut(vl_trim(utf8(value_->text().left(VALUE_CHARS))), VALUE_CHARS);
    const std::string text = gui_utf8_cut(utf8(text_->toPlainText().left(TEXT_CHARS)), TEXT_CHARS);
    if (!vl_value_form_ok(value)) {
        error_box(this, "LABEL_MSGBOX_INVALID_VALUE", "LABEL_MSGBOX_ONLY_INTEGERS_OR_MISSVAL_ALLOWED");
        FocusValueBox();
        return false;
    }
    if (!row)
        return true;
    const QString value_text = QString::fromUtf8(value.c_str());
    // Read before the kind is set to 1 below; OnAdd uses it afterwards to choose between a further
    // new row and the list.
    last_applied_new_ = kind_of(row) == 0;
    if (last_applied_new_) {
        // If the set has 1 and 2 and the new row is given 2, a yes deletes the old row for 2. The
        // new row keeps its own later order number, so 2 moves to the end of the command.
        if (QTreeWidgetItem *other = FindValueRow(value_text); other && other != row) {
            if (!ask_yes(this, gui_format_ui_ex("LABEL_MSGBOX_VALUE_EXISTS_MSGFMT", "%s", value.c_str()),
                         "LABEL_MSGBOX_CONFIRM_MODIFY_VALUE"))
                return false;
            // The deleted row may be the selected one, as when the user moves to it from the new
            // row; its removal must not start the selection handler in the middle of this change.
            loading_ = true;
            delete other;
            loading_ = false;
        }
    }
    row->setText(VLV_COL_VALUE, value_text);
    row->setData(VLV_COL_VALUE, KIND_ROLE, 1);
    row->setText(VLV_COL_LABEL, QString::fromUtf8(text.c_str()));
    // Loads the selected row, which differs from row when the change was applied on a move to
    // another row. When it is the same, the applied texts become the new unchanged state.
    LoadSelection();
    return true;
}

// Selects the row still being typed if there is one, so that a second New doesn't add another;
// otherwise it makes one at the end.
void CVLabelValuesDlg::OnNew()
{
    QTreeWidgetItem *fresh = nullptr;
    for (int i = 0; i < list_->topLevelItemCount() && !fresh; ++i)
        if (kind_of(list_->topLevelItem(i)) == 0)
            fresh = list_->topLevelItem(i);
    if (!fresh) {
        // A sort chosen at the header is dropped, so the new row comes last.
        loading_ = true;
        // Rows taken out belong to no tree until they are added back, so nothing may return
        // between the two steps.
        QList<QTreeWidgetItem *> rows;
        while (list_->topLevelItemCount() > 0)
            rows << list_->takeTopLevelItem(0);
        std::sort(rows.begin(), rows.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
            return a->data(VLV_COL_VALUE, ORDER_ROLE).toInt() < b->data(VLV_COL_VALUE, ORDER_ROLE).toInt();
        });
        list_->addTopLevelItems(rows);
        list_->header()->setSortIndicator(-1, Qt::AscendingOrder);
        sorted_column_ = -1;
        fresh = AddRow(QString(), gui_text_ui_ex("LBL_NOT_DEFINED"), 0);
        loading_ = false;
    }
    // With loading_ off again, this runs the selection handler. loaded_ still points at the
    // earlier row, which is back in the list, so its unapplied change is asked about here.
    list_->setCurrentItem(fresh);
    fresh->setSelected(true);
    // No signal comes if the new row was selected already. When it is also the loaded one, the
    // boxes keep what has been typed.
    if (loaded_ != fresh)
        LoadSelection();
    SetBoxesEnabled(true);
    FocusValueBox();
}

void CVLabelValuesDlg::OnAdd()
{
    if (!ApplyEdit(SelectedRow()))
        return;
    // After a new value the next blank row is opened, so a series of values can be typed without
    // pressing New; after a modification the focus goes to the list.
    if (last_applied_new_)
        OnNew();
    else
        list_->setFocus();
}

void CVLabelValuesDlg::OnDelete()
{
    QTreeWidgetItem *row = SelectedRow();
    if (!row)
        return;
    loading_ = true;
    // Cleared before the row is deleted, so that no pointer to it remains and its unapplied change
    // isn't asked about. LoadSelection then takes whichever row is selected now, or none.
    loaded_ = nullptr;
    delete row;
    loading_ = false;
    LoadSelection();
}

void CVLabelValuesDlg::SortBy(int column, Qt::SortOrder order)
{
    sorted_column_ = column;
    sorted_order_ = order;
    list_->sortItems(column, order);
}

// Sorts pointers and leaves the list alone. Rows added as 5, 1, 3 are returned in that order even
// while the view shows 1, 3, 5. The row still being typed is left out.
std::vector<std::pair<std::string, std::string>> CVLabelValuesDlg::CommittedRows() const
{
    std::vector<QTreeWidgetItem *> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (kind_of(list_->topLevelItem(i)) != 0)
            rows.push_back(list_->topLevelItem(i));
    std::sort(rows.begin(), rows.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return a->data(VLV_COL_VALUE, ORDER_ROLE).toInt() < b->data(VLV_COL_VALUE, ORDER_ROLE).toInt();
    });
    std::vector<std::pair<std::string, std::string>> out;
    for (QTreeWidgetItem *row : rows)
        out.emplace_back(utf8(row->text(VLV_COL_VALUE)), utf8(row->text(VLV_COL_LABEL)));
    return out;
}

// Runs its checks in order: the name, the pending change, the rows, and then the command's text
// and length. Each refusal returns before anything is submitted, with the dialog open and the rows
// kept.
void CVLabelValuesDlg::accept()
{
    const std::string name = gui_utf8_cut(vl_trim(utf8(name_->text().left(128))), 128);
    // Edit mode rewrites its set without asking; create mode sets this further down, once the user
    // agrees to replace a set of that name.
    bool replace = mode_ == VLV_EDIT;
    if (mode_ == VLV_CREATE) {
        if (name == utf8(hint_)) {
            error_box(this, "LABEL_MSGBOX_LABEL_NAME_EMPTY", nullptr);
            FocusNameBox();
            return;
        }
        if (host_name_rule_label(name.c_str()) != HOST_NAME_OK) {
            const QByteArray t =
                gui_format_ui_ex("LABEL_MSGBOX_LABEL_NAME_NOT_VALID_MSGFMT", "%s", name.c_str()).toUtf8();
            gui_msgbox(GUI_MB_ERROR, this, t.constData(), nullptr, (const char *)nullptr);
            FocusNameBox();
            return;
        }
        std::vector<host_vallab_entry> defined;
        if (host_data_vallab(name.c_str(), &defined)) {
            if (!ask_yes(this, gui_format_ui_ex("LABEL_MSGBOX_LABEL_NAME_ALREADY_DEFINE_MSGFMT", "%s", name.c_str()),
                         "LABEL_MSGBOX_CONFIRM_REPLACE_LABEL")) {
                FocusNameBox();
                return;
            }
            replace = true;
        }
    }
    // Comes before the rows are gathered, so that an applied change is in the command. Declining
    // to apply goes on with the row as it stands in the list.
    if (loaded_ && !AskApplyPending(loaded_))
        return;
    const auto rows = CommittedRows();
    // A new row that was never applied doesn't count, so a set with no other rows stops here.
    if (rows.empty()) {
        error_box(this, "LABEL_MSGBOX_NO_LABELS_DEFINED", nullptr);
        return;
    }
    std::string command;
    if (vl_cmd_define(name, rows, replace, &command) != 0) {
        // Looks for a text with a zero byte to pass to the message; when there is none, the
        // message gets an empty text.
        const auto bad = std::find_if(rows.begin(), rows.end(),
                                      [](const auto &row) { return row.second.find('\0') != std::string::npos; });
        gui_unquotable_text_box(this, bad == rows.end() ? std::string() : bad->second);
        return;
    }
    if (gui_lines_fit(&command, 1, false) == GUI_LINE_TOO_LONG) {
        gui_msgbox(GUI_MB_ERROR, this, "The command needed to apply this change is too long.",
                   "Use the tree-view from the previous dialog box to edit or add values one at a time.",
                   (const char *)nullptr);
        return;
    }
    gui_submit_command_text(command);
    if (bracketed_) {
        gui_modal_windows(this, 0, 1);
        bracketed_ = false;
    }
    QDialog::accept();
}

// Drops the rows and any unapplied change without a question, and submits no command.
void CVLabelValuesDlg::reject()
{
    if (bracketed_) {
        gui_modal_windows(this, 0, 1);
        bracketed_ = false;
    }
    QDialog::reject();
}

bool CVLabelValuesDlg::eventFilter(QObject *o, QEvent *e)
{
    // Enter in the label box presses Add, as in the value box; with Shift
    // or Ctrl it starts a new line of the text.
    if (o == text_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            // The key is consumed even when Add is disabled, so a plain Enter doesn't put a line
            // break into the text.
            if (add_->isEnabled())
                add_->click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
