// The Variables Manager's properties panel.
#include "ui/formats/format_dlgs.h"
#include "ui/varmanage/var_prop_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "include/korva/host/dataset.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "ui/services/gui_windows.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/property_pane.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/vallabels/vl_manage_dlg.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"

namespace {

// Shows the properties of the list's selected variables in editable fields and turns the edits
// into commands. FillFromSelection reads the list's model into the fields and remembers the same
// texts in the shown_ members; IsChanged compares fields with those, which drives the Apply and
// Reset buttons and the question about unapplied edits. Apply compares the fields with the rows,
// has one command built for each changed property, and submits them together at the end. The panel
// must be given a list through FillFromSelection before its buttons do anything, and filling_
// holds back button updates while the fields are being written.
QString utf8(const std::string &s) { return QString::fromUtf8(s.c_str()); }
std::string to_utf8(const QString &s) { return s.toUtf8().toStdString(); }

// The text of a control as the batch reads it, at most n characters.
QString upto(const QString &s, int n) { return s.left(n); }

// What the user may type into the name and label fields, in UTF-16 units.
constexpr int NAME_TYPED_MAX = 32, LABEL_TYPED_MAX = 80;

// Puts the kernel's text into a field with a typing limit: the text is
// shown whole even where it is longer than the limit (a label of 80
// characters above U+FFFF is 160 units), so that a fill never edits it;
// the user can shorten such a text but not lengthen it.
void set_limited_text(QLineEdit *e, int limit, const QString &text)
{
    // The limit has to be raised before setText, which would otherwise cut the text. A cut text
    // would differ from the remembered one, and IsChanged would report an edit the user never
    // made.
    e->setMaxLength(std::max(limit, (int)text.size()));
    e->setText(text);
}

// The names of the value-label sets, in order.
QStringList value_label_sets()
{
    QStringList out;
    for (const std::string &set : host_data_vallab_sets())
        out << QString::fromStdString(set);
    return out;
}

}  // namespace

CVarPropDlg::CVarPropDlg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("varmanage_properties"));
    // The order is tied to the grid below, which places the captions by index above their fields.
    static const char *const caption_keys[6] = {"VARMANAGER_LBL_VARIABLE", "VARMANAGER_LBL_LABEL",
                                                "VARMANAGER_LBL_TYPE", "VARMANAGER_LBL_FORMAT",
                                                "VARMANAGER_LBL_VALUE_LABEL", "VARMANAGER_LBL_NOTES"};
    for (int i = 0; i < 6; ++i)
        captions_[i] = new QLabel(gui_text_ui_core(caption_keys[i]) + QStringLiteral(":"), this);
    name_ = new QLineEdit(this);
    name_->setMaxLength(NAME_TYPED_MAX);
    label_ = new QLineEdit(this);
    label_->setMaxLength(LABEL_TYPED_MAX);
    type_ = new QComboBox(this);
    type_->setEditable(true);
    type_->setInsertPolicy(QComboBox::NoInsert);
    format_ = new QLineEdit(this);
    vallab_ = new QComboBox(this);
    vallab_->setEditable(true);
    vallab_->setInsertPolicy(QComboBox::NoInsert);
    notes_ = new QLineEdit(this);
    notes_->setReadOnly(true);
    create_ = new QPushButton(gui_text_ui_core("BTN_CREATE"), this);
    manage_vl_ = new QPushButton(gui_text_ui_core("BTN_MANAGE"), this);
    manage_notes_ = new QPushButton(gui_text_ui_core("BTN_MANAGE"), this);
    apply_ = new QPushButton(gui_text_ui_core("BTN_APPLY"), this);
    reset_ = new QPushButton(gui_text_ui_core("BTN_RESET"), this);
    prev_ = new QPushButton(QStringLiteral("<"), this);
    next_ = new QPushButton(QStringLiteral(">"), this);
    create_->setToolTip(gui_text_ui_core("LBL_VARIABLES_TOOLTIP_FORMAT"));
    manage_vl_->setToolTip(gui_text_ui_core("LBL_VARIABLES_TOOLTIP_VALUELAB"));
    prev_->setToolTip(gui_text_ui_core("LBL_VARIABLES_TOOLTIP_PREV"));
    next_->setToolTip(gui_text_ui_core("LBL_VARIABLES_TOOLTIP_NEXT"));
    manage_notes_->setToolTip(gui_text_ui_core("LBL_VARIABLES_TOOLTIP_NOTES"));
    // Without this, a button in a dialog could take Enter as its default action, while
    // keyPressEvent means Enter in a field to apply.
    for (QPushButton *b : {create_, manage_vl_, manage_notes_, apply_, reset_, prev_, next_})
        b->setAutoDefault(false);
    prev_->setFixedWidth(28);
    next_->setFixedWidth(28);

    auto *grid = new QGridLayout;
    grid->addWidget(captions_[0], 0, 0, 1, 2);
    grid->addWidget(name_, 1, 0, 1, 2);
    grid->addWidget(captions_[1], 2, 0, 1, 2);
    grid->addWidget(label_, 3, 0, 1, 2);
    grid->addWidget(captions_[2], 4, 0, 1, 2);
    grid->addWidget(type_, 5, 0);
    grid->addWidget(captions_[3], 6, 0, 1, 2);
    grid->addWidget(format_, 7, 0);
    grid->addWidget(create_, 7, 1);
    grid->addWidget(captions_[4], 8, 0, 1, 2);
    grid->addWidget(vallab_, 9, 0);
    grid->addWidget(manage_vl_, 9, 1);
    grid->addWidget(captions_[5], 10, 0, 1, 2);
    grid->addWidget(notes_, 11, 0);
    grid->addWidget(manage_notes_, 11, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(prev_);
    buttons->addWidget(next_);
    buttons->addStretch(1);
    buttons->addWidget(reset_);
    buttons->addWidget(apply_);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    outer->addStretch(1);

    connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
    // Reset reads the list again rather than restoring the remembered texts, so it also picks up
    // changes made there since the last fill.
    connect(reset_, &QPushButton::clicked, this, [this] { FillFromSelection(list_); });
    connect(prev_, &QPushButton::clicked, this, &CVarPropDlg::OnPrev);
    connect(next_, &QPushButton::clicked, this, &CVarPropDlg::OnNext);
    connect(manage_vl_, &QPushButton::clicked, this, &CVarPropDlg::OnManageValueLabels);
    connect(manage_notes_, &QPushButton::clicked, this, &CVarPropDlg::OnManageNotes);
    connect(create_, &QPushButton::clicked, this, &CVarPropDlg::OnCreateFormat);
    for (QLineEdit *e : {name_, label_, format_})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    for (QComboBox *c : {type_, vallab_}) {
        connect(c, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
        // A pick from the list goes into the edit field at once.
        connect(c, &QComboBox::activated, this, [this, c](int i) {
            SetComboText(c, c->itemText(i).left(135));
            UpdateButtons();
        });
    }
    // The panel counts as enabled from the start, but its controls stay off until a fill finds a
    // selection.
    enabled_ = true;
    DisableAll();
}

void CVarPropDlg::SetComboText(QComboBox *c, const QString &text)
{
    c->setEditText(text);
}

// Every request to switch a control on passes through enabled_, so a fill that happens while the
// panel is disabled still updates the texts without making them editable.
void CVarPropDlg::EnableControl(QWidget *w, bool on) { w->setEnabled(on && enabled_); }

void CVarPropDlg::DisableAll()
{
    for (QWidget *w : std::initializer_list<QWidget *>{name_, label_, format_, notes_, type_, vallab_, create_, manage_vl_,
                                                       manage_notes_, apply_, reset_, prev_, next_})
        w->setEnabled(false);
}

// With one row the fields show that variable. With several, the type, format and value label show
// the value common to all rows, or nothing where they differ, and name, label and notes are
// disabled. The list pointer is kept for Apply, Reset and the step buttons but is not owned; a
// null list empties the panel.
void CVarPropDlg::FillFromSelection(CVariableEditorView *list)
{
    // Set before any field is touched, because each setText and setEditText can signal a change
    // while the shown_ texts still belong to the previous selection.
    filling_ = true;
    list_ = list;
    selected_count_ = 0;
    has_string_ = has_numeric_ = false;
    QString name, label, type, format, vallab, notes;
    const std::vector<int> rows = list ? list->SelectedRows() : std::vector<int>();
    const CVarListModel *m = list ? list->Model() : nullptr;
    // Any type starting with "str" is a string, strL included; all others count as numeric. The
    // flags only accumulate, so a mixed selection ends with both set.
    auto kind_of = [this](const QString &t) {
        if (t.startsWith(QLatin1String("str")))
            has_string_ = true;
        else
            has_numeric_ = true;
    };
    if (rows.size() == 1) {
        const int r = rows[0];
        name = utf8(m->Text(r, VM_COL_NAME));
        label = utf8(m->Text(r, VM_COL_LABEL));
        type = utf8(m->Text(r, VM_COL_TYPE));
        format = utf8(m->Text(r, VM_COL_FORMAT));
        vallab = utf8(m->Text(r, VM_COL_VALLAB));
        kind_of(type);
        const int n = m->NotesCount(r);
        notes = n == 0 ? gui_text_ui_core("VARMANAGER_LBL_NO_NOTES")
                : n == 1 ? gui_text_ui_core("VARMANAGER_LBL_1_NOTE")
                         : gui_format_ui_core("VARMANAGER_LBL_NUMBER_NOTES_FMT", "%d", n);
        for (QWidget *w : std::initializer_list<QWidget *>{name_, label_, type_, create_, format_, manage_vl_, vallab_,
                                                           notes_, manage_notes_})
            EnableControl(w, true);
        selected_count_ = 1;
    } else {
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = rows[i];
            ++selected_count_;
            const QString t = utf8(m->Text(r, VM_COL_TYPE)), f = utf8(m->Text(r, VM_COL_FORMAT)),
                          v = utf8(m->Text(r, VM_COL_VALLAB));
            // The first row supplies the values that the others are compared with.
            if (i == 0) {
                type = t;
                format = f;
                vallab = v;
                kind_of(t);
            }
            // Once emptied, type differs from every later row's type, so the kind of each is still
            // recorded. For byte, int, str5 the field empties at int, and str5 then sets
            // has_string_, which makes the selection mixed.
            if (t != type) {
                type.clear();
                kind_of(t);
            }
            if (f != format)
                format.clear();
            if (v != vallab)
                vallab.clear();
        }
        notes_->setEnabled(false);
        manage_notes_->setEnabled(false);
    }
    // The remembered texts are emptied along with the fields so that IsChanged finds them equal
    // and no question about unapplied edits appears for an empty selection.
    if (selected_count_ == 0) {
        shown_name_.clear();
        shown_type_.clear();
        shown_label_.clear();
        shown_format_.clear();
        shown_vallab_.clear();
        set_limited_text(name_, NAME_TYPED_MAX, QString());
        set_limited_text(label_, LABEL_TYPED_MAX, QString());
        type_->setEditText(QString());
        format_->clear();
        vallab_->setEditText(QString());
        notes_->clear();
        DisableAll();
        filling_ = false;
        return;
    }
    if (selected_count_ > 1) {
        // The count takes the place of the name and is remembered as shown_name_ too, so this
        // caption is not mistaken for a typed name.
        name = gui_format_ui_core("VARMANAGER_LBL_VARS_SELECTED_FMT", "%d", selected_count_);
        name_->setEnabled(false);
        label.clear();
        label_->setEnabled(false);
    }
    // No single type or format suits both strings and numbers, so these fields are closed for a
    // mixed selection.
    const bool mixed = has_string_ && has_numeric_;
    EnableControl(type_, !mixed);
    EnableControl(format_, !mixed);
    EnableControl(create_, !mixed);
    // The lists in sorted order, as a sorted combo box shows them.
    type_->clear();
    vallab_->clear();
    // One string variable in the selection is enough to close the value-label controls, even when
    // the rest are numeric.
    if (has_string_) {
        manage_vl_->setEnabled(false);
        vallab_->setEnabled(false);
        type_->addItems({QStringLiteral("str"), QStringLiteral("strL")});
    } else {
        EnableControl(vallab_, true);
        EnableControl(manage_vl_, true);
        type_->addItems({QStringLiteral("byte"), QStringLiteral("double"), QStringLiteral("float"),
                         QStringLiteral("int"), QStringLiteral("long")});
        QStringList sets = value_label_sets();
        sets.sort(Qt::CaseInsensitive);
        vallab_->addItems(sets);
    }
    EnableControl(prev_, true);
    EnableControl(next_, true);
    set_limited_text(name_, NAME_TYPED_MAX, name);
    set_limited_text(label_, LABEL_TYPED_MAX, label);
    // Has to follow addItems: filling an empty combo box makes its first item current and puts
    // that text in the edit field, which would show "byte" for a variable of another type.
    type_->setEditText(type);
    format_->setText(format);
    vallab_->setEditText(vallab);
    notes_->setText(notes);
    // These copies are the baseline for IsChanged and Apply, so they must be the same texts the
    // fields have just received.
    shown_name_ = name;
    shown_type_ = type;
    shown_label_ = label;
    shown_format_ = format;
    shown_vallab_ = vallab;
    // Cleared before UpdateButtons, which returns at once while it is set and would leave Apply
    // and Reset in their old state.
    filling_ = false;
    UpdateButtons();
}

// Enabling refills from the list, since which controls may be on depends on the selection;
// disabling leaves the texts in place.
void CVarPropDlg::SetEnabled(bool on)
{
    enabled_ = on;
    if (on) {
        if (list_)
            FillFromSelection(list_);
    } else {
        DisableAll();
    }
}

bool CVarPropDlg::IsChanged() const
{
    // A comparison of texts only: typing a value and then restoring it counts as unchanged. Fields
    // blank because the rows differ have a blank remembered text, so they are not edits either.
    return upto(name_->text(), 254) != shown_name_ || upto(label_->text(), 254) != shown_label_ ||
           upto(type_->currentText(), 254) != shown_type_ || upto(format_->text(), 254) != shown_format_ ||
           upto(vallab_->currentText(), 254) != shown_vallab_;
}

void CVarPropDlg::UpdateButtons()
{
    if (filling_)
        return;
    // Changed texts count only with a selection, as there would be no variable to apply them to.
    const bool changed = selected_count_ > 0 && IsChanged();
    apply_->setEnabled(changed && enabled_);
    reset_->setEnabled(changed && enabled_);
}

// Runs in three stages: collect the names of the rows that differ from each field, build the
// commands, then submit them. It returns false as soon as one builder reports a non-zero result,
// and ConfirmUnapplied passes that on to stop the action that was waiting.
bool CVarPropDlg::Apply()
{
    if (!list_)
        return true;
    const CVarListModel *m = list_->Model();
    const std::vector<int> rows = list_->SelectedRows();
    QString new_name, label_text, old_name, last_name;
    bool name_changed = false, string_source = false;
    QString type_list, format_list, vallab_list;
    for (int r : rows) {
        const QString row_name = utf8(m->Text(r, VM_COL_NAME));
        last_name = row_name;
        // Name and label belong to one variable, so they are read only for a single row; with
        // several rows the name field holds the count caption.
        if (rows.size() == 1) {
            const QString typed = upto(name_->text(), 128);
            if (typed != row_name) {
                new_name = typed;
                old_name = row_name;
                name_changed = true;
            }
            label_text = upto(label_->text(), 320);
        }
        const QString row_type = utf8(m->Text(r, VM_COL_TYPE));
        // Each row is compared with the field, not with the remembered text, so rows that already
        // have the wanted type are left out. With types byte, int, int and "int" typed, only the
        // first name is listed.
        if (upto(type_->currentText(), 128) != row_type) {
            // Set when at least one variable to be recast is a string now; ApplyType is given this
            // along with the list.
            if (row_type.startsWith(QLatin1String("str")))
                string_source = true;
            type_list += row_name + QLatin1Char(' ');
        }
        if (upto(format_->text(), 56) != utf8(m->Text(r, VM_COL_FORMAT)))
            format_list += row_name + QLatin1Char(' ');
        if (upto(vallab_->currentText(), 128) != utf8(m->Text(r, VM_COL_VALLAB)))
            vallab_list += row_name + QLatin1Char(' ');
    }
    // Done after the loop, when the name lists are complete, and only when the preference asks for
    // compact lists.
    if (host_pref_compact_varlist()) {
        gui_varlist_compact(type_list);
        gui_varlist_compact(format_list);
        gui_varlist_compact(vallab_list);
    }
    std::string label_cmd, recast_cmd, format_cmd, vallab_cmd, rename_cmd;
    // The builders only fill the command strings here. Nothing has been submitted yet, so a
    // refusal at a later field does not leave the earlier changes half done.
    if (name_changed && ApplyName(this, to_utf8(old_name), to_utf8(new_name), &rename_cmd) != 0)
        return false;
    if (rows.size() == 1 && label_text != shown_label_ &&
        ApplyLabel(to_utf8(last_name), to_utf8(label_text), &label_cmd) != 0)
        return false;
    if (!type_list.isEmpty()) {
        const QString t = upto(type_->currentText(), 128);
        // The second test matters for several rows of different types: the untouched field is
        // blank, so every row lands in type_list, but the blank also equals shown_type_ and no
        // recast is built. Format and value label follow the same pattern.
        if (t != shown_type_ && ApplyType(this, to_utf8(type_list), to_utf8(t), string_source, &recast_cmd) != 0)
            return false;
    }
    if (!format_list.isEmpty()) {
        const QString f = upto(format_->text(), 56);
        if (f != shown_format_ && ApplyFormat(this, to_utf8(format_list), to_utf8(f), &format_cmd) != 0)
            return false;
    }
    if (!vallab_list.isEmpty()) {
        const QString v = upto(vallab_->currentText(), 128);
        if (v != shown_vallab_ && ApplyValueLabel(this, to_utf8(vallab_list), to_utf8(v), &vallab_cmd) != 0)
            return false;
    }
    // The label, recast, format and label values commands name the
    // variables as the list shows them, so the rename comes last.
    for (const std::string *c : {&label_cmd, &recast_cmd, &format_cmd, &vallab_cmd, &rename_cmd})
        if (!c->empty())
            gui_submit_command(*c, true);
    return true;
}

// Returns whether the caller may go on. Button 0 applies and depends on Apply succeeding, button 1
// goes on without applying, and any other answer stops the caller.
bool CVarPropDlg::ConfirmUnapplied()
{
    if (!IsChanged())
        return true;
    const int answer = gui_msgbox(GUI_MB_WARNING, window(),
                                  gui_text_ui_ex("VARMANAGER_MSGBOX_ONE_OR_MORE_VARS_MODIFIED").toUtf8().constData(),
                                  gui_text_ui_ex("VARMANAGER_MSGBOX_CONFIRM_APPLY_CHANGES").toUtf8().constData(),
                                  gui_text_ui_ex("BTN_APPLY").toUtf8().constData(),
                                  gui_text_ui_ex("BTN_DONT_APPLY").toUtf8().constData(),
                                  gui_text_ui_ex("BTN_CANCEL").toUtf8().constData(), nullptr);
    if (answer == 0)
        return Apply();
    return answer == 1;
}

// Uses list_ without a check, so callers must have tested it. With neither focus nor selection it
// gives -1, from which OnNext arrives at row 0.
int CVarPropDlg::FocusedRow() const
{
    // The list's focused row; without one, the first selected row.
    const QModelIndex cur = list_->currentIndex();
    if (cur.isValid())
        return cur.row();
    const std::vector<int> rows = list_->SelectedRows();
    return rows.empty() ? -1 : rows[0];
}

void CVarPropDlg::OnPrev()
{
    if (!list_)
        return;
    // Group rows are stepped over.
    int row = FocusedRow() - 1;
    while (list_->Model()->IsGroupRow(row))
        row = row - 1;
    StepTo(row);
}

void CVarPropDlg::OnNext()
{
    if (!list_)
        return;
    // Group rows are stepped over.
    int row = FocusedRow() + 1;
    // With rows 4 and 5 as group rows, stepping on from row 3 lands on row 6.
    while (list_->Model()->IsGroupRow(row))
        row = row + 1;
    StepTo(row);
}

void CVarPropDlg::StepTo(int row)
{
    // The focused row moves as the arrow keys move it, so unapplied edits
    // are offered first, as before any move of the list's focus.
    if (row >= 0 && row < list_->Model()->Shown()) {
        list_->ConfirmBeforeSelectionChange();
        list_->SelectRows({row});
    }
    FillFromSelection(list_);
}

void CVarPropDlg::OnManageValueLabels()
{
    CVariableEditor *f = gui_find_varmgr();
    if (!f || !f->View())
        return;
    // Unapplied edits are settled before the manager opens; a cancelled question or a failed Apply
    // ends the action here.
    if (!ConfirmUnapplied())
        return;
    if (host_session_busy()) {
        host_dialog_busy_box(f);
        return;
    }
    gui_vlabel_manager_open(f);
}

void CVarPropDlg::OnManageNotes()
{
    CVariableEditor *f = gui_find_varmgr();
    if (!f || !f->View())
        return;
    if (!ConfirmUnapplied())
        return;
    // Passes the name from the last fill rather than the text in the field, which may be a name
    // not yet applied. The button is enabled only for a single row, so this is a variable's name
    // and not the count caption.
    f->OpenNotesDialog(to_utf8(shown_name_));
}

void CVarPropDlg::OnCreateFormat()
{
    // One flag is enough to choose the dialog, because the button is disabled for a mixed
    // selection and exactly one kind is then present.
    const bool numeric = has_numeric_;
    const std::string current = to_utf8(format_->text());
    std::string result;
    bool ok = false;
    const bool bracket = gui_main_frame() != nullptr;
    if (bracket)
        gui_modal_windows(this, 1, 1);
    if (numeric)
        ok = gui_numeric_format_dialog(this, current, &result);
    else
        ok = gui_string_format_dialog(this, current, &result);
    if (bracket)
        gui_modal_windows(this, 0, 1);
    if (ok)
        format_->setText(utf8(result).left(79));
    format_->setFocus();
}

void CVarPropDlg::keyPressEvent(QKeyEvent *e)
{
    // Enter applies (a focused button is pressed by its own handling);
    // Escape leaves the panel as it is.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // A focused button is left out so that Enter on Reset or a step button does not apply the
        // edits as well.
        if (!qobject_cast<QPushButton *>(focusWidget()))
            Apply();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Accepted without action so that the key does not travel on to a parent window, where
        // Escape could close it.
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
