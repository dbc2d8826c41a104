// The notes dialog: see the header.
#include "ui/notes/var_note_dlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "include/korva/host/app_link.h"
#include "include/korva/host/dataset.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/notes/note_lines.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// FillList cuts only its own copy of the name to this length; titles and commands use owner_
// whole.
constexpr int OWNER_MAX = 128;          // bytes of the owner name read
// OnTextChanged and OnSubmit cut at the same length, so the text that enabled Submit is the text
// that is sent.
constexpr int TEXT_READ_MAX = 67783;    // characters of the text box read
// The row kinds, kept under Qt::UserRole in column 0. row_kind gives 0, neither of them, for a
// null item.
constexpr int STORED = 1, NEW_NOTE = -1;

// The open dialogs and their openers: one dialog per opener.
std::vector<QPointer<CVarNoteDlg>> open_dialogs;

// Strips blanks only, not tabs or line ends as QString::trimmed would: "  a b " has b = 2 and e =
// 5 and gives "a b", while a lone line break still counts as text.
QString trimmed_blanks(const QString &s)
{
    int b = 0, e = (int)s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

std::string trim_blanks(const std::string &s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

int row_number(const QTreeWidgetItem *it) { return it ? it->data(0, Qt::UserRole + 1).toInt() : 0; }
int row_kind(const QTreeWidgetItem *it) { return it ? it->data(0, Qt::UserRole).toInt() : 0; }

}  // namespace

CVarNoteDlg::CVarNoteDlg(const std::string &owner, QWidget *opener, int focused_row)
    : QDialog(opener), opener_(opener), focused_row_(focused_row)
{
    setObjectName(QStringLiteral("CVarNoteDlg"));
    // Closing deletes the dialog, so open_dialogs holds QPointers, which turn null by themselves.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(true);
    resize(520, 420);

    list_ = new QTreeWidget(this);
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("#"), gui_text_ui_ex("NOTES_COL_NOTES")});
    list_->setRootIsDecorated(false);
    list_->setSortingEnabled(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionsClickable(false);
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 35);
    // The label is a bare child of the viewport, outside any layout, so ShowEmptyText has to size
    // it by hand.
    empty_ = new QLabel(gui_text_ui_core("LBL_REPORT_EMPTY"), list_->viewport());
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The list lays its viewport out after the dialog's own resize, and
    // a size it takes while the dialog is being shown comes without a
    // resize event: the text follows the viewport's resizes and shows.
    list_->viewport()->installEventFilter(this);

    add_ = new QPushButton(gui_text_ui_ex("BTN_ADD"), this);
    delete_ = new QPushButton(gui_text_ui_ex("BTN_DELETE"), this);
    renumber_ = new QPushButton(gui_text_ui_ex("NOTES_BTN_RENUMBER"), this);
    // A push button in a dialog is auto-default and would take Enter over from Submit while it has
    // the focus; with this off, Submit stays the default button.
    for (QPushButton *b : {add_, delete_, renumber_})
        b->setAutoDefault(false);
    text_ = new QPlainTextEdit(this);
    text_->setTabChangesFocus(true);
    text_->installEventFilter(this);
    hint_ = new QPlainTextEdit(gui_text_ui_ex("NOTES_LBL_ENTER_TS"), this);
    hint_->setReadOnly(true);
    hint_->setFrameShape(QFrame::NoFrame);
    hint_->setFocusPolicy(Qt::NoFocus);
    hint_->setMaximumHeight(hint_->fontMetrics().lineSpacing() * 3);
    hint_->viewport()->setAutoFillBackground(false);
    submit_ = new QPushButton(gui_text_ui_ex("BTN_SUBMIT"), this);
    submit_->setDefault(true);
    close_ = new QPushButton(gui_text_ui_ex("BTN_CLOSE"), this);
    close_->setAutoDefault(false);

    // The list grows in width; the text box takes the rest of the height.
    auto *top = new QHBoxLayout;
    top->addWidget(add_);
    top->addSpacing(5);
    top->addWidget(delete_);
    top->addStretch(1);
    top->addWidget(renumber_);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(submit_);
    bottom->addWidget(close_);
    auto *v = new QVBoxLayout(this);
    v->addWidget(list_, 1);
    v->addLayout(top);
    v->addWidget(text_, 1);
    v->addWidget(hint_);
    v->addLayout(bottom);

    connect(list_, &QTreeWidget::itemSelectionChanged, this, &CVarNoteDlg::OnSelectionChanged);
    connect(text_, &QPlainTextEdit::textChanged, this, &CVarNoteDlg::OnTextChanged);
    connect(add_, &QPushButton::clicked, this, &CVarNoteDlg::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &CVarNoteDlg::OnDelete);
    connect(renumber_, &QPushButton::clicked, this, &CVarNoteDlg::OnRenumber);
    connect(submit_, &QPushButton::clicked, this, &CVarNoteDlg::OnSubmit);
    connect(close_, &QPushButton::clicked, this, &CVarNoteDlg::reject);

    // This comes after the widgets and connections exist: SetOwner runs Refresh, which fills the
    // list and sets the state of the buttons and the text box.
    SetOwner(owner);
    // With -1, the Refresh just made has focused no row; OnAdd now adds the new-note row and puts
    // the keyboard focus in the text box.
    if (focused_row_ == -1)
        OnAdd();
    ShowEmptyText();

    // The other top-level windows stay disabled while the dialog is open.
    if (gui_main_frame()) {
        gui_modal_windows(this, 1, 1);
        others_disabled_ = true;
    }
}

CVarNoteDlg::~CVarNoteDlg()
{
    // Covers a dialog destroyed without going through reject, such as by its parent's deletion.
    // reject clears the flag, so the windows are not enabled a second time.
    if (others_disabled_ && gui_main_frame())
        gui_modal_windows(this, 0, 1);
}

void CVarNoteDlg::SetOwner(const std::string &name)
{
    // " price " becomes "price"; a name of blanks only trims to nothing and so stands for the
    // dataset.
    owner_ = trim_blanks(name);
    if (owner_.empty())
        owner_ = "_dta";
    if (owner_ == "_dta")
        setWindowTitle(gui_text_ui_ex("NOTES_TITLE_NOTES_FOR_DATA"));
    else
        setWindowTitle(gui_format_ui_ex("NOTES_TITLE_NOTES_FOR_FMT", "%s", owner_.c_str()));
    Refresh();
}

// Appends a row, so FillList's ascending loop leaves the highest number last, which OnAdd relies
// on. data is the row kind. The text is kept twice: flattened for display, and whole for the text
// box and for the comparison in Refresh.
QTreeWidgetItem *CVarNoteDlg::AddRecord(int number, int data, const QString &text)
{
    auto *it = new QTreeWidgetItem(list_);
    it->setText(0, QString::number(number));
    it->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    it->setData(0, Qt::UserRole, data);
    it->setData(0, Qt::UserRole + 1, number);
    // A note is one line in the list; its line ends show as blanks.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    it->setText(1, shown);
    it->setData(1, Qt::UserRole, text);
    return it;
}

// Adds to the list without clearing it; Refresh does that first. An empty note0 means no notes,
// and the early return leaves Renumber disabled.
void CVarNoteDlg::FillList()
{
    std::string owner = owner_;
    if (owner.size() > (size_t)OWNER_MAX)
        owner.resize(OWNER_MAX);
    renumber_->setEnabled(false);
    const std::string total = host_data_char(owner.c_str(), "note0");
    if (total.empty())
        return;
    // Text that does not start with a number gives 0, and the loop then adds nothing.
    const int count = std::atoi(total.c_str());
    bool gap = false;
    // Empty notes below the count are gaps, and one is enough to enable Renumber: with note0 "3"
    // and note2 empty, the rows are 1 and 3 and gap is true.
    for (int i = 1; i <= count && i <= NOTES_MAX; ++i) {
        const std::string name = "note" + std::to_string(i);
        const std::string note = host_data_char(owner.c_str(), name.c_str());
        if (!note.empty())
            AddRecord(i, STORED, QString::fromStdString(note));
        else
            gap = true;
    }
    renumber_->setEnabled(gap);
}

void CVarNoteDlg::Refresh()
{
    // The refresh after one command can come more than once; a reload that
    // finds the same stored notes leaves the keyboard focus where it is.
    auto shown = [this] {
        // Only stored rows are compared, so the loss of a pending new-note row in the reload does
        // not count as a change.
        QStringList out;
        for (int i = 0; i < list_->topLevelItemCount(); ++i)
            if (row_kind(list_->topLevelItem(i)) == STORED)
                out << list_->topLevelItem(i)->text(0) + QLatin1Char(':') +
                           list_->topLevelItem(i)->data(1, Qt::UserRole).toString();
        return out;
    };
    const QStringList before = shown();
    {
        // clear() would otherwise signal a selection change and run OnSelectionChanged on a
        // half-built list, where it could alter focused_row_ before it is used below.
        const QSignalBlocker block(list_);
        list_->clear();
        FillList();
    }
    const bool changed = shown() != before;
    ShowEmptyText();
    UpdateControls();
    // focused_row_ is a position, not a note number: after row 1 is dropped, the note that moved
    // up into row 1 is selected. The selection signal then loads its text through
    // OnSelectionChanged; a position past the end selects nothing.
    if (focused_row_ >= 0)
        FocusRow(focused_row_);
    // The focus moves only within the active window, so a refresh does not take it while the user
    // works elsewhere. After a new note it goes to Add, otherwise to the list.
    if (isActiveWindow() && (changed || new_note_submitted_)) {
        if (new_note_submitted_)
            add_->setFocus();
        else
            list_->setFocus();
    }
    // A refresh before the note's command has run keeps the flag for the
    // reload that shows the note.
    if (changed)
        new_note_submitted_ = false;
}

void CVarNoteDlg::FocusRow(int row)
{
    QTreeWidgetItem *it = list_->topLevelItem(row);
    if (!it)
        return;
    // The focused row becomes the selection (no shift, no control).
    list_->setCurrentItem(it, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Derives the controls from the selection: none disables the text box and Delete, one opens the
// row for editing, several allow at most Delete. It also reloads the text box, so whatever was
// typed there is replaced.
void CVarNoteDlg::UpdateControls()
{
    const QList<QTreeWidgetItem *> sel = list_->selectedItems();
    const int S = (int)sel.size();
    // Stays empty unless a single stored note is selected. For a new note the box therefore starts
    // empty, without the row's prompt text, and any non-blank text can be submitted.
    note_text_.clear();
    if (S == 0) {
        text_->setEnabled(false);
        add_->setEnabled(true);
        delete_->setEnabled(false);
    } else if (S == 1) {
        if (row_kind(sel[0]) != NEW_NOTE) {
            note_text_ = sel[0]->data(1, Qt::UserRole).toString();
            add_->setEnabled(true);
        } else {
            add_->setEnabled(false);
        }
        text_->setEnabled(true);
        delete_->setEnabled(true);
    } else {
        // Only a run of consecutive numbers can be dropped in one command;
        // the rows may have been picked in any order.
        int low = row_number(sel[0]), high = low;
        for (QTreeWidgetItem *it : sel) {
            low = std::min(low, row_number(it));
            high = std::max(high, row_number(it));
        }
        // Row numbers are distinct, so a span no larger than the count has no holes: 2, 3, 4 give
        // 3 <= 3 and enable Delete, while 2 and 4 give 3 > 2 and disable it.
        delete_->setEnabled(high - low + 1 <= S);
        text_->setEnabled(false);
    }
    {
        const QSignalBlocker block(text_);
        text_->setPlainText(note_text_);
    }
    // The blocker held back textChanged, so Submit's state is brought up to date by a direct call.
    OnTextChanged();
}

// Submit needs text that is not blank and differs from the stored note. With "abc" stored, "abc "
// trims to the same text and leaves it disabled; "abcd" enables it. Trimming serves this test
// only: OnSubmit sends the text with its blanks.
void CVarNoteDlg::OnTextChanged()
{
    const QString typed = trimmed_blanks(text_->toPlainText().left(TEXT_READ_MAX));
    submit_->setEnabled(!typed.isEmpty() && typed != note_text_);
}

void CVarNoteDlg::OnSelectionChanged()
{
    // Remembers the current row for the next reload. Without a current item the earlier position
    // is kept.
    if (QTreeWidgetItem *cur = list_->currentItem())
        focused_row_ = list_->indexOfTopLevelItem(cur);
    UpdateControls();
}

void CVarNoteDlg::OnAdd()
{
    const int n = list_->topLevelItemCount();
    QTreeWidgetItem *last = n > 0 ? list_->topLevelItem(n - 1) : nullptr;
    // At most one new-note row exists, at the end; a second Add returns to it.
    if (last && row_kind(last) == NEW_NOTE) {
        FocusRow(n - 1);
        // Focusing a row that is already selected sends no selection signal, so the controls are
        // updated directly. This also enables the text box, which could not take the focus while
        // disabled.
        UpdateControls();
        text_->setFocus();
        return;
    }
    // The number is for display: stored notes 1, 2 and 5 show the new row as 6, but OnSubmit sends
    // 0 for it and names no number.
    AddRecord(last ? row_number(last) + 1 : 1, NEW_NOTE, gui_text_ui_ex("NOTES_LBL_ENTER_NEW_NOTE"));
    ShowEmptyText();
    FocusRow(list_->topLevelItemCount() - 1);
    UpdateControls();
    text_->setFocus();
}

// The way out for every command of the dialog. The callers leave the list alone; it changes when a
// refresh reads the notes back.
void CVarNoteDlg::Submit(const std::string &command) { gui_submit_command(command, true); }

void CVarNoteDlg::OnSubmit()
{
    const QList<QTreeWidgetItem *> sel = list_->selectedItems();
    // Enter in the text box calls this without looking at the button, so the enabled test here is
    // what stops blank or unchanged text.
    if (!submit_->isEnabled() || sel.size() != 1)
        return;
    text_->setEnabled(true);
    const std::string typed = text_->toPlainText().left(TEXT_READ_MAX).toStdString();
    const bool fresh = row_kind(sel[0]) == NEW_NOTE;
    std::string line;
    // On failure the dialog reports the text and stays as it was, so the user can edit and submit
    // again.
    if (notes_set_line(owner_, fresh ? 0 : row_number(sel[0]), typed, &line) != 0) {
        gui_unquotable_text_box(this, typed);
        return;
    }
    // Set before the command goes out, so that a refresh arriving during Submit already finds it.
    if (fresh)
        new_note_submitted_ = true;
    Submit(line);
}

void CVarNoteDlg::OnDelete()
{
    // Stored notes number from 1, so a = 0 means that none has been found.
    int a = 0, b = 0;
    // The lowest and highest stored note selected, whatever order the rows
    // were picked in: notes drop takes the first note first.
    for (QTreeWidgetItem *it : list_->selectedItems()) {
        if (row_kind(it) == NEW_NOTE)
            continue;
        const int n = row_number(it);
        a = a == 0 ? n : std::min(a, n);
        b = std::max(b, n);
    }
    // Only the new-note row, or nothing, is selected. No command is needed: the reload adds stored
    // notes only, and so the row goes.
    if (a == 0) {
        Refresh();
        return;
    }
    std::string command;
    QString question;
    if (a == b) {
        command = "notes drop " + owner_ + " in " + std::to_string(a);
        question = gui_format_ui_ex("NOTES_MSGBOX_CONFIRM_DROP_NOTE_MSGFMT", "%d", a);
    } else {
        // Selected notes 2, 3 and 4 give "in 2/4" and a count of 3. The range stands for the
        // selection because UpdateControls enables Delete only for consecutive numbers.
        command = "notes drop " + owner_ + " in " + std::to_string(a) + "/" + std::to_string(b);
        question = gui_format_ui_ex("NOTES_MSGBOX_CONFIRM_DROP_NOTES_MSGFMT", "%d", b - a + 1);
    }
    // The command is complete before the question opens, so a reload meanwhile, which deletes the
    // list's items, cannot affect it. Only the answer 0 submits.
    if (gui_msgbox(GUI_MB_QUESTION, this, question.toUtf8().constData(), nullptr, nullptr) == 0)
        Submit(command);
}

void CVarNoteDlg::OnRenumber() { Submit("notes renumber " + owner_); }

// Escape and the window's close button come here too, through QDialog. The other windows are
// enabled before the dialog hides, so that one of them can take the activation.
void CVarNoteDlg::reject()
{
    if (others_disabled_) {
        gui_modal_windows(this, 0, 1);
        others_disabled_ = false;
    }
    QDialog::reject();
}

void CVarNoteDlg::ShowEmptyText()
{
    empty_->setGeometry(list_->viewport()->rect());
    // A pending new-note row counts as a row and hides the text.
    empty_->setVisible(list_->topLevelItemCount() == 0);
}

void CVarNoteDlg::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    ShowEmptyText();
}

bool CVarNoteDlg::eventFilter(QObject *o, QEvent *e)
{
    if (list_ && o == list_->viewport() && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        ShowEmptyText();
    // Enter in the text box submits, as the default button does; a line
    // break is typed with Shift+Enter or Ctrl+Enter.
    if (o == text_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
                text_->insertPlainText(QStringLiteral("\n"));
            else
                OnSubmit();
            // Returning true keeps the key from the text box, which would otherwise insert a line
            // break of its own.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

CVarNoteDlg *gui_notes_dialog_of(QWidget *opener)
{
    for (const QPointer<CVarNoteDlg> &d : open_dialogs)
        if (d && d->Opener() == opener)
            return d;
    return nullptr;
}

CVarNoteDlg *gui_open_notes_dialog(QWidget *opener, const std::string &owner, int focused_row)
{
    if (!qApp)
        return nullptr;
    std::erase_if(open_dialogs, [](const QPointer<CVarNoteDlg> &d) { return d.isNull(); });
    // A dialog that is already open is only brought forward; owner and focused_row are not applied
    // to it.
    if (CVarNoteDlg *d = gui_notes_dialog_of(opener)) {
        d->show();
        d->raise();
        d->activateWindow();
        return d;
    }
    auto *d = new CVarNoteDlg(owner, opener, focused_row);
    open_dialogs.emplace_back(d);
    if (opener) {
        const QRect over = opener->window()->frameGeometry();
        // Centres by subtracting half the dialog's size: at 520 by 420 its centre is (259, 209),
        // so an opener centred at (800, 500) puts the corner at (541, 291).
        d->move(over.center() - d->rect().center());
    }
    d->show();
    d->raise();
    d->activateWindow();
    return d;
}

void gui_notes_refresh_all()
{
    std::erase_if(open_dialogs, [](const QPointer<CVarNoteDlg> &d) { return d.isNull(); });
    // Iterates over a copy, so a dialog opened or closed during a Refresh cannot invalidate the
    // loop; one deleted meanwhile reads as null and is skipped.
    const std::vector<QPointer<CVarNoteDlg>> now = open_dialogs;
    for (const QPointer<CVarNoteDlg> &d : now)
        if (d)
            d->Refresh();
}

namespace {

void open_from_kernel(const char *varname)
{
    // A null name becomes empty, which SetOwner turns into the dataset. Row 0 focuses the first
    // note.
    if (QWidget *f = gui_main_frame())
        gui_open_notes_dialog(f, varname ? varname : "", 0);
}

}  // namespace

void gui_notes_install()
{
    host_app_link().notes_dialog = open_from_kernel;
    gui_refresh_views.notes_dialog = gui_notes_refresh_all;
}
