// The Properties pane: its grid, its fills from a list model or the
// dataset, and its edits as commands.
#include "ui/formats/format_dlgs.h"
#include "ui/notes/note_lines.h"
#include "ui/notes/var_note_dlg.h"
#include "ui/panes/property_pane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "include/korva/host/dataset.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "ui/panes/prop_commands.h"
#include "ui/panes/var_pane_model.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/vallabels/vl_manage_dlg.h"

// Shows the selected variables and the dataset as a two-column tree, and turns an edit into a
// command instead of changing the data itself. Build makes the fixed rows once; FillVariables and
// Refresh write the values, with filling_ set so that their writes are not taken for edits. A
// user's edit goes from the delegate into items_ and through OnItemChanged to OnValueChanged,
// which compares it with the value shown before, has a command built and submits it. Rows are
// found by the id in ROLE_ID and not by position, because note rows come and go.
const char PROP_NONE[] = "<None>";
const char PROP_DIFFERENT[] = "<different values>";

namespace {

// Roles of the value cells.
enum {
    // Both cells of a row carry the id; the other roles are set on the value cell alone.
    ROLE_ID = Qt::UserRole + 1,
    ROLE_KIND,        // editor kind below
    ROLE_LIMIT,       // text limit, 0 none
    ROLE_CHOICES,     // drop-down list
    ROLE_NOTE,        // note number of a note row
};
// KIND_TEXT is 0, which is also what toInt gives for a cell without a kind. The value cells of the
// two categories have none and are kept from editing by their flag instead.
enum { KIND_TEXT, KIND_LIST, KIND_TEXT_LIST_BUTTON, KIND_BUTTON, KIND_TEXT_BUTTON, KIND_NONE };

// The editors of the value cells: a line edit with its limit, a drop-down
// list, an editable list, and the "..." button.
class PropDelegate : public QStyledItemDelegate {
public:
    PropDelegate(CDataPropertyPane *pane) : QStyledItemDelegate(pane), pane_(pane) {}

    // Returns a container and not the bare editor, so that the "..." button can stand beside the
    // text. The inner widget gets the object name "editor", by which setEditorData and
    // setModelData find it again. A KIND_BUTTON cell gets the button alone.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int kind = index.data(ROLE_KIND).toInt();
        const int id = index.data(ROLE_ID).toInt();
        const QStringList choices = index.data(ROLE_CHOICES).toStringList();
        QWidget *editor = nullptr;
        auto *box = new QWidget(parent);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (kind == KIND_TEXT || kind == KIND_TEXT_BUTTON) {
            auto *edit = new QLineEdit(box);
            const int limit = index.data(ROLE_LIMIT).toInt();
            // A limit of 0 leaves the line edit's own maximum. The limit counts QString
            // characters, not UTF-8 bytes.
            if (limit > 0)
                edit->setMaxLength(limit);
            editor = edit;
        } else if (kind == KIND_LIST || kind == KIND_TEXT_LIST_BUTTON) {
            auto *combo = new QComboBox(box);
            combo->addItems(choices);
            combo->setEditable(kind == KIND_TEXT_LIST_BUTTON);
            // lineEdit() is null for a list that is not editable, so setEditable has to come
            // before this test.
            if (combo->lineEdit() && index.data(ROLE_LIMIT).toInt() > 0)
                combo->lineEdit()->setMaxLength(index.data(ROLE_LIMIT).toInt());
            editor = combo;
        }
        if (editor) {
            editor->setObjectName(QStringLiteral("editor"));
            row->addWidget(editor, 1);
            // The view gives the focus to the box it was handed; the proxy passes it on, so that
            // typing lands in the editor at once.
            box->setFocusProxy(editor);
        }
        if (kind == KIND_TEXT_BUTTON || kind == KIND_TEXT_LIST_BUTTON || kind == KIND_BUTTON) {
            auto *dots = new QToolButton(box);
            dots->setText(QStringLiteral("..."));
            row->addWidget(dots);
            // The click comes long after this call, so the lambda takes copies of the pane and the
            // id and does not touch the index. With the pane as context object, the connection
            // ends when the pane does.
            CDataPropertyPane *pane = pane_;
            QObject::connect(dots, &QToolButton::clicked, pane, [pane, id] { pane->OnButton(id); });
        }
        return box;
    }

    void setEditorData(QWidget *box, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (auto *edit = box->findChild<QLineEdit *>(QStringLiteral("editor")))
            edit->setText(text);
        else if (auto *combo = box->findChild<QComboBox *>(QStringLiteral("editor"))) {
            // An editable list may hold a value that is not among its choices. i is then -1, and
            // the text set below stays as it is.
            const int i = combo->findText(text);
            if (combo->isEditable())
                combo->setEditText(text);
            if (i >= 0)
                combo->setCurrentIndex(i);
        }
    }

    // Writing a changed text raises itemChanged and so starts the path to a command. A box with
    // only a button has no editor and returns before that, so closing it edits nothing.
    void setModelData(QWidget *box, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString text;
        if (auto *edit = box->findChild<QLineEdit *>(QStringLiteral("editor")))
            text = edit->text();
        else if (auto *combo = box->findChild<QComboBox *>(QStringLiteral("editor")))
            text = combo->currentText();
        else
            return;
        model->setData(index, text, Qt::EditRole);
    }

private:
    CDataPropertyPane *pane_;
};

}  // namespace

CDataPropertyPane::CDataPropertyPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PropertyPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    grid_ = new QTreeView(this);
    grid_->setObjectName(QStringLiteral("PropertyGrid"));
    items_ = new QStandardItemModel(0, 2, this);
    grid_->setModel(items_);
    // The view does not take ownership of a delegate; it lives as long as the pane, which the
    // PropDelegate constructor makes its parent.
    grid_->setItemDelegateForColumn(1, new PropDelegate(this));
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setAlternatingRowColors(true);
    grid_->header()->hide();
    // A divider the user drags is kept as its share of the width.
    connect(grid_->header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        const int w = grid_->viewport()->width();
        // dividing_ tells ApplyDivider's own resize from a drag. Without it, a width forced by
        // long captions would be stored as the user's choice. A drag to 90 of 300 pixels stores
        // 30, and the clamp keeps the share in the range that LoadState accepts.
        if (section == 0 && !dividing_ && w > 0)
            divider_ = std::clamp(size * 100 / w, 1, 99);
    });
    grid_->viewport()->installEventFilter(this);
    // Opening or closing a node changes which captions are shown, and with them the width that the
    // first column needs.
    connect(grid_, &QTreeView::expanded, this, [this] { ApplyDivider(); });
    connect(grid_, &QTreeView::collapsed, this, [this] { ApplyDivider(); });
    layout->addWidget(grid_);
    Build();
    // Connected after Build, so that making the rows reaches no handler; from here on filling_ has
    // to keep the fills apart from edits.
    connect(items_, &QStandardItemModel::itemChanged, this, &CDataPropertyPane::OnItemChanged);
    Reload(false);
}

CDataPropertyPane::~CDataPropertyPane() = default;

// Adds the toolbar once; a second call returns at the top. A pane with a toolbar starts out
// locked, so the Reload at the end makes read-only what the constructor's Reload(false) had left
// open.
void CDataPropertyPane::EnableToolbar()
{
    if (has_toolbar_)
        return;
    has_toolbar_ = true;
    toolbar_ = new QToolBar(QStringLiteral("Toolbar"), this);
    toolbar_->setIconSize(QSize(12, 12));
    toolbar_->setMovable(false);
    lock_action_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_DialogNoButton),
                                       gui_text_ui_core("PROPERTIES_LBL_LOCK_UNLOCK"));
    connect(lock_action_, &QAction::triggered, this, &CDataPropertyPane::ToggleLock);
    toolbar_->addSeparator();
    prev_action_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_ArrowUp),
                                       gui_text_ui_core("PROPERTIES_LBL_PREVIOUS_VARIABLE"));
    connect(prev_action_, &QAction::triggered, this, [this] { OnPrevVariable(); });
    next_action_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                       gui_text_ui_core("PROPERTIES_LBL_NEXT_VARIABLE"));
    connect(next_action_, &QAction::triggered, this, [this] { OnNextVariable(); });
    // The constructor installs a QVBoxLayout, which the cast relies on; position 0 puts the
    // toolbar above the grid.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, toolbar_);
    lock_ = 1;
    Reload(true);
}

void CDataPropertyPane::ToggleLock()
{
    lock_ = lock_ ? 0 : 1;
    // The lock can be switched without a toolbar, and then there is no icon to change.
    if (lock_action_)
        lock_action_->setIcon(style()->standardIcon(lock_ ? QStyle::SP_DialogNoButton : QStyle::SP_DialogYesButton));
    Reload(lock_ != 0);
}

static QStandardItem *caption_of(QStandardItemModel *items, int id);

// Makes the fixed rows with empty values. Children hang under the caption in column 0 and the
// value is the caption's neighbour in column 1, a layout that value_item, FillNotes and the expand
// state rely on. The captions of the two Notes rows get their children later, from FillNotes.
void CDataPropertyPane::Build()
{
    filling_ = true;
    auto category = [this](int id, const char *key) {
        auto *cap = new QStandardItem(gui_text_ui_core(key));
        auto *val = new QStandardItem();
        cap->setEditable(false);
        val->setEditable(false);
        cap->setData(id, ROLE_ID);
        val->setData(id, ROLE_ID);
        QFont f = cap->font();
        f.setBold(true);
        cap->setFont(f);
        items_->appendRow({cap, val});
        return cap;
    };
    auto item = [](QStandardItem *under, int id, const char *key, int kind, int limit) {
        auto *cap = new QStandardItem(gui_text_ui_core(key));
        auto *val = new QStandardItem();
        cap->setEditable(false);
        cap->setData(id, ROLE_ID);
        val->setData(id, ROLE_ID);
        val->setData(kind, ROLE_KIND);
        val->setData(limit, ROLE_LIMIT);
        val->setEditable(kind != KIND_NONE);
        under->appendRow({cap, val});
        return cap;
    };
    QStandardItem *vars = category(PROP_VARIABLES, "PROPERTIES_LBL_VARIABLES");
    item(vars, PROP_VAR_NAME, "PROPERTIES_LBL_NAME", KIND_TEXT, 128);
    item(vars, PROP_VAR_LABEL, "PROPERTIES_LBL_LABEL", KIND_TEXT, 320);
    item(vars, PROP_VAR_TYPE, "PROPERTIES_LBL_TYPE", KIND_LIST, 0);
    item(vars, PROP_VAR_FORMAT, "PROPERTIES_LBL_FORMAT", KIND_TEXT_BUTTON, 0);
    item(vars, PROP_VAR_VALLAB, "PROPERTIES_LBL_VALUE_LABEL", KIND_TEXT_LIST_BUTTON, 128);
    item(vars, PROP_VAR_NOTES, "PROPERTIES_LBL_NOTES", KIND_BUTTON, 0);
    QStandardItem *data = category(PROP_DATA, "PROPERTIES_LBL_DATA");
    QStandardItem *file = item(data, PROP_DATA_FILENAME, "PROPERTIES_LBL_FILENAME", KIND_NONE, 0);
    item(file, PROP_DATA_FULLPATH, "PROPERTIES_LBL_FULLPATH", KIND_NONE, 0);
    item(data, PROP_DATA_LABEL, "PROPERTIES_LBL_LABEL", KIND_TEXT, 320);
    item(data, PROP_DATA_NOTES, "PROPERTIES_LBL_NOTES", KIND_BUTTON, 0);
    item(data, PROP_DATA_VARS, "PROPERTIES_LBL_VARIABLES", KIND_NONE, 0);
    item(data, PROP_DATA_OBS, "PROPERTIES_LBL_OBSERVATIONS", KIND_NONE, 0);
    item(data, PROP_DATA_SIZE, "PROPERTIES_LBL_SIZE", KIND_NONE, 0);
    item(data, PROP_DATA_MEMORY, "PROPERTIES_LBL_MEMORY", KIND_NONE, 0);
    item(data, PROP_DATA_SORTEDBY, "PROPERTIES_LBL_SORTEDBY", KIND_BUTTON, 0);
    // Stays closed to editing until Refresh finds a dataset with variables.
    SetReadOnly(PROP_DATA_SORTEDBY, true);
    // The categories open, the Filename and the two Notes items closed
    // (the view would keep the childless Notes items as opened, and the
    // note rows that come later would show without a click).
    grid_->expandAll();
    grid_->collapse(file->index());
    for (int id : {PROP_VAR_NOTES, PROP_DATA_NOTES})
        if (QStandardItem *c = caption_of(items_, id))
            grid_->collapse(c->index());
    filling_ = false;
}

// --- item lookup ---

namespace {
// Searches depth first through column 0, since ids sit at different depths: the full path is a
// child of the file name, which is a child of the data category. An id without a row gives
// nullptr, and the callers then do nothing or report an empty value.
QStandardItem *find_caption(QStandardItem *parent, int id)
{
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem *c = parent->child(r, 0);
        if (!c)
            continue;
        if (c->data(ROLE_ID).toInt() == id)
            return c;
        if (QStandardItem *deeper = find_caption(c, id))
            return deeper;
    }
    return nullptr;
}
}  // namespace

static QStandardItem *caption_of(QStandardItemModel *items, int id)
{
    return find_caption(items->invisibleRootItem(), id);
}

QStandardItem *CDataPropertyPane::value_item(int id) const
{
    QStandardItem *cap = caption_of(items_, id);
    if (!cap)
        return nullptr;
    // parent() is null for a top-level item, so the invisible root stands in for it.
    QStandardItem *parent = cap->parent() ? cap->parent() : items_->invisibleRootItem();
    return parent->child(cap->row(), 1);
}

QStandardItem *CDataPropertyPane::note_item(int id) const { return value_item(id); }

// Gives the ids in the order shown. The row for adding a note is among them when it is there, and
// the ids have gaps where FillNotes skipped an empty note.
std::vector<int> CDataPropertyPane::note_ids(int notes_id) const
{
    std::vector<int> ids;
    if (QStandardItem *cap = caption_of(items_, notes_id))
        for (int r = 0; r < cap->rowCount(); ++r)
            ids.push_back(cap->child(r, 0)->data(ROLE_ID).toInt());
    return ids;
}

// An id that has no row counts as read-only.
bool CDataPropertyPane::read_only(int id) const
{
    QStandardItem *v = value_item(id);
    return !v || !v->isEditable();
}

QStringList CDataPropertyPane::choices(int id) const
{
    QStandardItem *v = value_item(id);
    return v ? v->data(ROLE_CHOICES).toStringList() : QStringList();
}

QString CDataPropertyPane::DisplayText(int id) const
{
    QStandardItem *v = value_item(id);
    return v ? v->text() : QString();
}

// Puts filling_ back to what it was and does not just clear it, because the call also comes from
// inside a fill. Clearing it there would make the rest of that fill look like edits by the user.
void CDataPropertyPane::SetValue(int id, const QString &text)
{
    if (QStandardItem *v = value_item(id)) {
        const bool was = filling_;
        filling_ = true;
        v->setText(text);
        filling_ = was;
    }
}

// A KIND_NONE row stays closed whatever is asked. Changing a flag raises itemChanged just as a
// text does, and neither this method nor SetChoices guards against it as SetValue does, so both
// have to be called while filling_ is set.
void CDataPropertyPane::SetReadOnly(int id, bool on)
{
    if (QStandardItem *v = value_item(id))
        v->setEditable(!on && v->data(ROLE_KIND).toInt() != KIND_NONE);
}

void CDataPropertyPane::SetChoices(int id, const QStringList &list)
{
    if (QStandardItem *v = value_item(id))
        v->setData(list, ROLE_CHOICES);
}

void CDataPropertyPane::RemoveNotes(int notes_id)
{
    if (QStandardItem *cap = caption_of(items_, notes_id))
        cap->removeRows(0, cap->rowCount());
}

// --- fills ---

std::string CDataPropertyPane::Name(int k) const
{
    // With a model the number is whatever the model's callbacks take; without one it is the
    // dataset's variable number, counted from 1. k is not checked and has to be below the size of
    // selection_.
    const int32_t s = selection_[(size_t)k];
    if (model_)
        return model_->cb.name(model_, s);
    return host_data_var_name(s);
}

// Shows the values that the selected variables share and remembers them in the kept_ members,
// against which OnValueChanged later compares. The selection is copied, but model_ stays a bare
// pointer that Name and Reload use again, so the model has to live until another fill replaces it.
// A null model means that the numbers refer to the dataset directly.
void CDataPropertyPane::FillVariables(VarPaneModel *model, const int32_t *selection, int count)
{
    filling_ = true;
    model_ = model;
    selection_.assign(selection, selection + (count > 0 ? count : 0));
    // Cleared before the early return below, so that an empty selection leaves no old value for a
    // later edit to be compared with.
    kept_name_.clear();
    kept_label_.clear();
    kept_type_.clear();
    kept_format_.clear();
    kept_vallab_.clear();
    has_string_ = has_numeric_ = false;
    const int ids[] = {PROP_VAR_NAME, PROP_VAR_LABEL, PROP_VAR_TYPE, PROP_VAR_FORMAT, PROP_VAR_VALLAB, PROP_VAR_NOTES};
    // Each cell starts from the pane's own lock, and the steps that follow only take editing away.
    // A new rule should keep to that, or it could open a cell in a locked pane.
    for (int id : ids)
        SetReadOnly(id, read_only_);
    if (selection_.empty()) {
        for (int id : ids) {
            SetValue(id, QString());
            SetReadOnly(id, true);
        }
        RemoveNotes(PROP_VAR_NOTES);
        filling_ = false;
        QueueVariableButtons();
        return;
    }
    const int64_t nvars = host_data_nvars();
    std::string name, label, type, format, vallab;
    bool label_differs = false, type_differs = false, format_differs = false, vallab_differs = false;
    for (size_t k = 0; k < selection_.size(); ++k) {
        const int32_t s = selection_[k];
        std::string n, l, t, f, v;
        bool is_string = false;
        // Values come either from the model's callbacks or from the dataset, never from both in
        // one fill. The callbacks used here include none for the kind, so it is read from the
        // type: "str18" and "strL" both begin with "str".
        if (model_) {
            n = model_->cb.name(model_, s);
            l = model_->cb.label(model_, s);
            t = model_->cb.type(model_, s);
            f = model_->cb.format(model_, s);
            v = model_->cb.vallab(model_, s);
            is_string = t.compare(0, 3, "str") == 0;
        } else {
            // Reload fills again from the numbers it already had, and by then the dataset may have
            // fewer variables.
            if (s < 1 || s > nvars)
                continue;
            n = host_data_var_name(s);
            l = host_data_var_label(s);
            t = host_data_var_type(s);
            f = host_data_var_format(s);
            v = host_data_var_vallab(s);
            is_string = host_data_var_is_string(s);
        }
        (is_string ? has_string_ : has_numeric_) = true;
        // The first variable sets the values and the others are only compared with it, so one that
        // differs is enough to set a flag.
        if (k == 0) {
            name = n; label = l; type = t; format = f; vallab = v;
            continue;
        }
        label_differs |= l != label;
        type_differs |= t != type;
        format_differs |= f != format;
        vallab_differs |= v != vallab;
    }
    const bool several = selection_.size() > 1;
    // A rename takes one variable. With several selected the cell shows their number, and the
    // empty name also leaves kept_name_ empty.
    if (several) {
        SetValue(PROP_VAR_NAME, gui_format_ui_core("PROPERTIES_LBL_SELECTED_FMT", "%d", (int)selection_.size()));
        SetReadOnly(PROP_VAR_NAME, true);
        name.clear();
    } else {
        SetValue(PROP_VAR_NAME, QString::fromStdString(name));
    }
    if (label_differs) {
        // The placeholder goes into label too and from there into kept_label_, so leaving the cell
        // as it stands submits nothing, while any other text is set on the whole selection.
        SetValue(PROP_VAR_LABEL, QString::fromLatin1(PROP_DIFFERENT));
        label = PROP_DIFFERENT;
    } else {
        SetValue(PROP_VAR_LABEL, QString::fromStdString(label));
    }
    // Values that differ show as a blank cell with an empty kept value. Formats %9.0g, %9.0g and
    // %8.2f give a blank, and a format typed there goes to all three variables.
    if (type_differs) type.clear();
    if (format_differs) format.clear();
    if (vallab_differs) vallab.clear();
    SetValue(PROP_VAR_TYPE, QString::fromStdString(type));
    SetValue(PROP_VAR_FORMAT, QString::fromStdString(format));
    SetValue(PROP_VAR_VALLAB, QString::fromStdString(vallab));
    // No storage type or display format suits strings and numbers at once, so a mixed selection
    // can change neither.
    if (has_string_ && has_numeric_) {
        SetReadOnly(PROP_VAR_TYPE, true);
        SetReadOnly(PROP_VAR_FORMAT, true);
    } else if (has_string_) {
        SetChoices(PROP_VAR_TYPE, {"str", "strL"});
    } else {
        SetChoices(PROP_VAR_TYPE, {"float", "double", "long", "int", "byte"});
    }
    // One string variable in the selection is enough to close this cell, since value labels belong
    // to numeric variables.
    if (has_string_)
        SetReadOnly(PROP_VAR_VALLAB, true);
    // The "<None>" entry comes first; OnValueChanged turns it into an empty name, which detaches
    // the labels.
    QStringList sets{QString::fromLatin1(PROP_NONE)};
    for (const std::string &set : host_data_vallab_sets())
        sets << QString::fromStdString(set);
    SetChoices(PROP_VAR_VALLAB, sets);
    kept_name_ = name;
    kept_label_ = label;
    kept_type_ = type;
    kept_format_ = format;
    kept_vallab_ = vallab;
    // In a busy session the note rows are taken away and not read again; a later fill in an idle
    // session brings them back. With several variables there is no single owner whose notes could
    // be shown.
    if (host_session_busy()) {
        SetReadOnly(PROP_VAR_NOTES, true);
        RemoveNotes(PROP_VAR_NOTES);
    } else if (!several) {
        FillNotes(PROP_VAR_NOTES, name, !read_only_);
    } else {
        RemoveNotes(PROP_VAR_NOTES);
        SetReadOnly(PROP_VAR_NOTES, true);
    }
    filling_ = false;
    ApplyDivider();
    QueueVariableButtons();
}

// The list may move its focus after its selection (a click, the buttons
// themselves, a command that empties it): the buttons follow once that is
// done.
void CDataPropertyPane::QueueVariableButtons()
{
    // prev_action_ is null in a pane without a toolbar, and there is then nothing to queue.
    if (prev_action_)
        QMetaObject::invokeMethod(this, &CDataPropertyPane::UpdateVariableButtons, Qt::QueuedConnection);
}

void CDataPropertyPane::UpdateVariableButtons()
{
    if (prev_action_)
        prev_action_->setEnabled(PrevVariableEnabled());
    if (next_action_)
        next_action_->setEnabled(NextVariableEnabled());
}

// Overwrites the note rows that are there, appends when they run out and cuts off what is left
// over, so a refresh keeps the existing items. If notes 1 and 3 have text and note 2 is empty, the
// rows get the ids base + 1 and base + 3, followed by the row for adding a note if that is
// allowed.
void CDataPropertyPane::FillNotes(int notes_id, const std::string &owner, bool allow_add)
{
    QStandardItem *cap = caption_of(items_, notes_id);
    if (!cap)
        return;
    const bool dataset = owner == "_dta";
    // The distance of an id from its base is the note number. OnValueChanged and OnButton subtract
    // the same base, so the three have to agree.
    const int base = dataset ? PROP_DATA_NOTE_BASE : PROP_VAR_NOTE_BASE;
    const int add_id = dataset ? PROP_DATA_NOTE_ADD : PROP_VAR_NOTE_ADD;
    const bool was = filling_;
    filling_ = true;
    // atoi reads an empty text as 0, so an owner without notes gets no note rows.
    const int count = std::atoi(host_data_char(owner.c_str(), "note0").c_str());
    int filled = 0;
    auto put_row = [&](int id, const QString &caption, const QString &value, int note) {
        QStandardItem *c = filled < cap->rowCount() ? cap->child(filled, 0) : nullptr;
        QStandardItem *v = c ? cap->child(filled, 1) : nullptr;
        if (!c) {
            c = new QStandardItem();
            v = new QStandardItem();
            c->setEditable(false);
            cap->appendRow({c, v});
        }
        c->setText(caption);
        c->setData(id, ROLE_ID);
        v->setText(value);
        v->setData(id, ROLE_ID);
        v->setData(note, ROLE_NOTE);
        v->setData(KIND_TEXT_BUTTON, ROLE_KIND);
        v->setEditable(!read_only_);
        ++filled;
    };
    // The count is text stored with the data and could be any number, so NOTES_MAX bounds the loop
    // and the ids as well.
    for (int i = 1; i <= count && i <= NOTES_MAX; ++i) {
        const std::string text = host_data_char(owner.c_str(), ("note" + std::to_string(i)).c_str());
        // A skipped note keeps its number; the rows after it are not renumbered, as a command
        // names a note by that number.
        if (text.empty())
            continue;
        put_row(base + i, QString::number(i), QString::fromStdString(text), i);
    }
    // This row carries note number 0 and an empty value; typing into it adds a note.
    if (allow_add)
        put_row(add_id, gui_text_ui_core("LBL_ADD_NOTE"), QString(), 0);
    if (cap->rowCount() > filled)
        cap->removeRows(filled, cap->rowCount() - filled);
    filling_ = was;
}

// Fills the dataset half of the grid and leaves the variables alone. As in FillVariables, the
// cells first follow the pane's lock, and then a busy session or an empty dataset closes some of
// them.
void CDataPropertyPane::Refresh()
{
    filling_ = true;
    SetReadOnly(PROP_DATA_NOTES, read_only_);
    SetReadOnly(PROP_DATA_LABEL, read_only_);
    SetReadOnly(PROP_DATA_SORTEDBY, read_only_);
    const bool busy = host_session_busy();
    if (busy) {
        SetReadOnly(PROP_DATA_NOTES, true);
        RemoveNotes(PROP_DATA_NOTES);
    }
    const int64_t nvars = host_data_nvars();
    // Without variables there is nothing to sort by.
    if (nvars == 0)
        SetReadOnly(PROP_DATA_SORTEDBY, true);
    const std::string fn = host_data_filename();
    if (fn.empty()) {
        SetValue(PROP_DATA_FILENAME, QString());
        SetValue(PROP_DATA_FULLPATH, QString());
    } else if (fn.size() >= 1 && fn.size() <= 5286) {
        SetValue(PROP_DATA_FILENAME, QFileInfo(QString::fromStdString(fn)).fileName());
        // The path the title shows: made absolute when the title took it
        // (a web address as it is), not against today's working folder.
        SetValue(PROP_DATA_FULLPATH, QString::fromStdString(gui_main_title_name()));
    }
    double size = 0, memory = 0;
    host_data_memory(&size, &memory);
    QString size_text;
    // Up to 1023 the size has no unit, 1536 becomes 1.50K and 1048576 becomes 1.00M. The wide
    // formats pad with blanks on the left, which the trimming takes off.
    if (size <= 1023)
        size_text = gui_format_value(size, "%20.0f");
    else if (size <= 1048575)
        size_text = gui_format_value(size / 1024.0, "%15.2f") + "K";
    else
        size_text = gui_format_value(size / 1048576.0, "%15.2f") + "M";
    SetValue(PROP_DATA_SIZE, size_text.trimmed());
    SetValue(PROP_DATA_MEMORY, (gui_format_value(memory / 1048576.0, "%15.0f") + "M").trimmed());
    SetValue(PROP_DATA_LABEL, QString::fromStdString(host_data_label()));
    // The "(e)" variable is left out of the count, as it is in gui_filter_delay_ms.
    int nvar = (int)nvars;
    if (nvar > 0 && host_data_var_find("(e)") > 0)
        --nvar;
    SetValue(PROP_DATA_VARS, gui_format_count(nvar));
    SetValue(PROP_DATA_OBS, gui_format_count((int64_t)host_data_nobs()));
    SetValue(PROP_DATA_SORTEDBY, gui_blank_list());
    if (!busy)
        FillNotes(PROP_DATA_NOTES, "_dta", !read_only_);
    filling_ = false;
    // Note rows came or went: the captions' width may have changed.
    ApplyDivider();
}

void CDataPropertyPane::Reload(bool read_only)
{
    // Has to be set before the two fills, because both derive the state of their cells from it.
    read_only_ = read_only;
    // FillVariables assigns to selection_ from the pointer it is given, and a vector must not be
    // assigned from its own elements, so the numbers are copied out first.
    const std::vector<int32_t> sel = selection_;
    FillVariables(model_, sel.data(), (int)sel.size());
    Refresh();
    gui_vlabel_manager_refresh(this);
    gui_notes_refresh_all();
}

void CDataPropertyPane::LoadState(CPrefManager *pm)
{
    if (!pm)
        return;
    auto expand = [this](int id, bool on) {
        if (QStandardItem *c = caption_of(items_, id))
            grid_->setExpanded(c->index(), on);
    };
    // The defaults repeat the state that Build leaves: both categories open, the file name and the
    // notes closed.
    expand(PROP_VARIABLES, pm->GetInt("PROPPANE_ExpandVariableNode", 1) != 0);
    expand(PROP_VAR_NOTES, pm->GetInt("PROPPANE_ExpandVariableNoteNode", 0) != 0);
    expand(PROP_DATA, pm->GetInt("PROPPANE_ExpandDataNode", 1) != 0);
    expand(PROP_DATA_FILENAME, pm->GetInt("PROPPANE_ExpandDataFilenameNode", 0) != 0);
    expand(PROP_DATA_NOTES, pm->GetInt("PROPPANE_ExpandDataNoteNode", 0) != 0);
    const int divider = pm->GetInt("PROPPANE_DividerPosition", 50);
    // A stored share outside 1 to 99 is ignored and the current one stays.
    if (divider > 0 && divider < 100)
        divider_ = divider;
    ApplyDivider();
}

void CDataPropertyPane::ApplyDivider()
{
    // The width can be 0 before the pane is laid out; the resize that follows comes back here
    // through eventFilter.
    const int w = grid_->viewport()->width();
    if (w <= 0)
        return;
    // The captions stay whole ("Observations", "Value label"), as long as
    // a third of the width is left for the values.
    const int captions = std::min(static_cast<QAbstractItemView *>(grid_)->sizeHintForColumn(0), w * 2 / 3);
    dividing_ = true;
    // In a width of 300 with divider_ at 30 the share is 90. Captions that need 120 make it 120,
    // and captions that need 250 get 200, the two-thirds limit. divider_ itself stays at 30, so
    // the user's share returns once the captions allow it.
    grid_->header()->resizeSection(0, std::max(w * divider_ / 100, captions));
    dividing_ = false;
}

bool CDataPropertyPane::eventFilter(QObject *watched, QEvent *e)
{
    // Only listens: the event goes on to the viewport through the base class's answer.
    if (watched == grid_->viewport() && e->type() == QEvent::Resize)
        ApplyDivider();
    return QWidget::eventFilter(watched, e);
}

// Writes the keys that LoadState reads, so a key or its meaning has to change in both. The divider
// is saved as a percentage, not in pixels, and so suits a window of another width.
void CDataPropertyPane::SaveState(CPrefManager *pm)
{
    if (!pm)
        return;
    auto expanded = [this](int id) {
        // A node that is not found is saved as closed.
        QStandardItem *c = caption_of(items_, id);
        return c && grid_->isExpanded(c->index()) ? 1 : 0;
    };
    pm->WriteInt("PROPPANE_ExpandVariableNode", expanded(PROP_VARIABLES));
    pm->WriteInt("PROPPANE_ExpandVariableNoteNode", expanded(PROP_VAR_NOTES));
    pm->WriteInt("PROPPANE_ExpandDataNode", expanded(PROP_DATA));
    pm->WriteInt("PROPPANE_ExpandDataFilenameNode", expanded(PROP_DATA_FILENAME));
    pm->WriteInt("PROPPANE_ExpandDataNoteNode", expanded(PROP_DATA_NOTES));
    pm->WriteInt("PROPPANE_DividerPosition", divider_);
}

// Does not look for an open editor. The answer is yes when the pane is unlocked and the current
// row has an editable value and no child rows, so a Notes row that lists notes does not count,
// while one of its note rows does.
bool CDataPropertyPane::IsEditing() const
{
    if (lock_ != 0)
        return false;
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid())
        return false;
    QStandardItem *v = items_->itemFromIndex(i.siblingAtColumn(1));
    QStandardItem *c = items_->itemFromIndex(i.siblingAtColumn(0));
    return v && v->isEditable() && c && c->rowCount() == 0;
}

// --- edits ---

std::string CDataPropertyPane::VarList(bool compact) const
{
    // A blank follows each name, the last one too, so two variables give "a b "; the command
    // builders trim the end.
    QString list;
    for (size_t k = 0; k < selection_.size(); ++k)
        list += QString::fromStdString(Name((int)k)) + ' ';
    if (compact)
        gui_varlist_compact(list);
    return list.toUtf8().toStdString();
}

void CDataPropertyPane::Submit(const std::string &command) { gui_submit_command(command, true); }

// Hears each change in items_, those made by the fills included. filling_ holds those back, and
// column 0 contains captions, which are not values.
void CDataPropertyPane::OnItemChanged(QStandardItem *item)
{
    if (filling_ || !item || item->column() != 1)
        return;
    OnValueChanged(item->data(ROLE_ID).toInt(), item->text());
}

// Returns 0 when the command was submitted or nothing had to change, and 1 when the value was
// refused. A refused property gets its old text back through SetValue, which does not call this
// method again. The kept_ values are not updated here; they follow with the next FillVariables, so
// until then a further edit is compared with the value before the command.
int CDataPropertyPane::OnValueChanged(int id, const QString &qtext)
{
    const std::string text = qtext.toUtf8().toStdString();
    std::string cmd;
    switch (id) {
    case PROP_VAR_NAME:
        // kept_name_ is both the value to compare with and the old name in the command, and it is
        // filled only for a single variable.
        if (text == kept_name_ || selection_.size() != 1)
            return 0;
        if (prop_cmd_rename(this, kept_name_, text, &cmd) != 0) {
            SetValue(id, QString::fromStdString(kept_name_));
            return 1;
        }
        Submit(cmd);
        return 0;
    case PROP_VAR_LABEL:
        if (text == kept_label_)
            return 0;
        // The command takes one variable, so three selected variables give three lines with the
        // same label.
        for (size_t k = 0; k < selection_.size(); ++k) {
            if (prop_cmd_label_variable(this, Name((int)k), text, &cmd) != 0) {
                SetValue(id, QString::fromStdString(kept_label_));
                return 1;
            }
            Submit(cmd);
        }
        return 0;
    case PROP_VAR_TYPE:
        if (text == kept_type_)
            return 0;
        // has_string_ chooses between the string and the numeric types. That is enough because
        // FillVariables closes this cell for a selection that holds both.
        if (prop_cmd_recast(this, VarList(host_pref_compact_varlist()), text, has_string_, &cmd) != 0) {
            SetValue(id, QString::fromStdString(kept_type_));
            return 1;
        }
        Submit(cmd);
        return 0;
    case PROP_VAR_FORMAT:
        if (text == kept_format_)
            return 0;
        if (prop_cmd_format(this, VarList(host_pref_compact_varlist()), text, has_string_, &cmd) != 0) {
            SetValue(id, QString::fromStdString(kept_format_));
            return 1;
        }
        Submit(cmd);
        return 0;
    case PROP_VAR_VALLAB: {
        const std::string name = text == PROP_NONE ? std::string() : text;
        if (name == kept_vallab_) {
            // Picking "<None>" for a variable without value labels changes nothing, but the cell
            // now shows that word; this puts the blank back.
            SetValue(id, QString::fromStdString(kept_vallab_));
            return 0;
        }
        if (prop_cmd_label_values(this, VarList(true), name, &cmd) != 0) {
            SetValue(id, QString::fromStdString(kept_vallab_));
            return 1;
        }
        Submit(cmd);
        return 0;
    }
    case PROP_DATA_LABEL: {
        // There is no kept value for the data label, so the edit is compared with the label the
        // dataset has now.
        const QString now = QString::fromStdString(host_data_label());
        if (now == qtext)
            return 0;
        if (prop_cmd_label_data(this, text, &cmd) != 0) {
            SetValue(id, now);
            return 1;
        }
        Submit(cmd);
        return 0;
    }
    default:
        break;
    }
    // An id of PROP_VAR_NOTE_BASE + 3 stands for note 3, and the id at the upper end is the row
    // that adds one, passed on as note 0.
    if (id > PROP_VAR_NOTE_BASE && id <= PROP_VAR_NOTE_ADD) {
        // Leaving the add row blank does nothing. An existing note that was emptied goes on, and
        // prop_cmd_note turns it into a drop.
        if (id == PROP_VAR_NOTE_ADD && text.empty())
            return 0;
        if (prop_cmd_note(this, kept_name_, id == PROP_VAR_NOTE_ADD ? 0 : id - PROP_VAR_NOTE_BASE, text, &cmd) != 0)
            return 1;
        Submit(cmd);
        return 0;
    }
    // Works like the variable notes above, with _dta as the owner in place of the selected
    // variable.
    if (id > PROP_DATA_NOTE_BASE && id <= PROP_DATA_NOTE_ADD) {
        if (id == PROP_DATA_NOTE_ADD && text.empty())
            return 0;
        if (prop_cmd_note(this, "_dta", id == PROP_DATA_NOTE_ADD ? 0 : id - PROP_DATA_NOTE_BASE, text, &cmd) != 0)
            return 1;
        Submit(cmd);
        return 0;
    }
    return 0;
}

// Opens the dialog that belongs to a row's "..." button. The result is 1 for the fixed rows and 0
// for a single note or an unknown id; the delegate's click handler ignores it.
int CDataPropertyPane::OnButton(int id)
{
    if (id == PROP_VAR_FORMAT) {
        OpenFormatDialog();
        return 1;
    }
    if (id == PROP_VAR_VALLAB) {
        // Checked here for the value-label manager; the notes go through OpenNotesDialog, which
        // makes the same check itself.
        if (host_session_busy())
            host_dialog_busy_box(this);
        else
            gui_vlabel_manager_open(this);
        return 1;
    }
    if (id == PROP_VAR_NOTES) {
        OpenNotesDialog(kept_name_, 0);
        return 1;
    }
    if (id > PROP_VAR_NOTE_BASE && id <= PROP_VAR_NOTE_ADD) {
        // The dialog counts notes from 0, so the row of note 3 passes 2, and the row for adding
        // passes -1.
        OpenNotesDialog(kept_name_, id == PROP_VAR_NOTE_ADD ? -1 : id - PROP_VAR_NOTE_BASE - 1);
        return 0;
    }
    if (id == PROP_DATA_NOTES) {
        OpenNotesDialog("_dta", 0);
        return 1;
    }
    if (id > PROP_DATA_NOTE_BASE && id <= PROP_DATA_NOTE_ADD) {
        OpenNotesDialog("_dta", id == PROP_DATA_NOTE_ADD ? -1 : id - PROP_DATA_NOTE_BASE - 1);
        return 0;
    }
    if (id == PROP_DATA_SORTEDBY) {
        // A dialog that does not open (its definition not installed) says
        // so, as the other items that open dialogs do.
        if (const int rc = host_dialog_open("sort", "sort_dta")) host_dialog_open_error_box(rc, "sort");
        return 1;
    }
    return 0;
}

void CDataPropertyPane::OpenFormatDialog()
{
    // Decided once and kept, so that the call after the dialog pairs with the one before it even
    // if the main frame changes in between.
    const bool bracket = gui_main_frame() != nullptr;
    if (bracket)
        gui_modal_windows(this, 1, 1);
    std::string result;
    bool ok = false;
    // With nothing selected both flags are false, no dialog opens and ok stays false.
    if (has_numeric_)
        ok = gui_numeric_format_dialog(this, kept_format_, &result);
    else if (has_string_)
        ok = gui_string_format_dialog(this, kept_format_, &result);
    if (ok) {
        // SetValue keeps its write from OnItemChanged, so the new format has to be handed to
        // OnValueChanged directly. If it is refused there, the cell goes back to kept_format_.
        SetValue(PROP_VAR_FORMAT, QString::fromStdString(result));
        OnValueChanged(PROP_VAR_FORMAT, QString::fromStdString(result));
    }
    if (bracket)
        gui_modal_windows(this, 0, 1);
}

void CDataPropertyPane::OpenNotesDialog(const std::string &owner, int index)
{
    if (host_session_busy()) {
        host_dialog_busy_box(this);
        return;
    }
    gui_open_notes_dialog(this, owner, index);
}
