// The Variables Manager's list.
#include "ui/varmanage/var_list.h"

#include <QContextMenuEvent>
#include <QDataStream>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "include/korva/host/dataset.h"
#include "include/korva/host/session.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/notes/note_lines.h"
#include "ui/panes/var_pane_model.h"
#include "ui/panes/varlist_fill.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list_group.h"
#include "ui/varmanage/var_print.h"
#include "ui/varmanage/var_prop_dlg.h"
#include "ui/varmanage/ve_prefs.h"

namespace {

// An owned copy, for uses that need a null-terminated text: NotesOfPosition passes the name on
// through c_str(), which a string_view cannot offer.
std::string text_of(std::string_view v) { return std::string(v); }

// Case-folded comparison of two texts (A to Z folded), then bytewise.
int compare_text(std::string_view a, std::string_view b)
{
    // Only the common length is compared here; a text that is a prefix of the other is put first
    // by the size test further down, so "inc" comes before "income".
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'A' && x <= 'Z') x = (unsigned char)(x + 32);
        if (y >= 'A' && y <= 'Z') y = (unsigned char)(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Reached only when the texts are equal apart from case. The bytewise step gives them a fixed
    // order instead of a tie: "Price" comes before "price", as 'P' is 80 and 'p' is 112.
    return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

// The first code point at or after byte i of a UTF-8 text.
uint32_t code_point_at(std::string_view t, size_t i)
{
    // The caller must pass an i below t.size(), at a lead byte. The lead byte tells how many bytes
    // follow and how many of its own bits count: E2 82 AC starts with 2, then 2 << 6 | 02 gives 82
    // hex, and 82 << 6 | 2C gives U+20AC.
    const unsigned char c = (unsigned char)t[i];
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : extra == 1 ? c & 0x1Fu : c;
    // The size test ends the loop early when the text is cut inside a character, so nothing is
    // read past its end.
    for (size_t k = i + 1; extra > 0 && k < t.size(); ++k, --extra)
        cp = (cp << 6) | ((unsigned char)t[k] & 0x3Fu);
    return cp;
}

// A code point's first UTF-16 code unit.
uint32_t first_unit(uint32_t cp) { return cp >= 0x10000 ? 0xD800u + ((cp - 0x10000) >> 10) : cp; }

// The saved state: a mark and version, the header's state and the grouping.
constexpr quint32 STATE_MARK = 0x4B564C53;   // "KVLS"
// SaveState and RestoreState must agree on the fields and their order. Raise this when they
// change, or old bytes would be read as the new layout.
constexpr quint32 STATE_VERSION = 1;

}  // namespace

// All string types fall into one group: "str8" and "str20" both give "str", while another name
// stands for itself. In that second case the result is a view into the caller's text, which must
// outlive it. A text shorter than three characters, even an empty one, is passed back as it is.
std::string_view varmgr_type_group(std::string_view type)
{
    return type.substr(0, 3) == "str" ? std::string_view("str") : type;
}

// Orders two captions by their UTF-16 code units without converting them: -1, 0 or 1. U+10000
// starts with the unit D800 and so comes before U+FFFD, although its UTF-8 bytes (F0 against EF)
// would put it after.
int varmgr_caption_compare(std::string_view a, std::string_view b)
{
    // UTF-8 orders as code points; the two orders part only where one code
    // point lies above U+FFFF (a surrogate pair in UTF-16, D800 to DBFF
    // first) and the other from U+E000 to U+FFFF.
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    // One text is a prefix of the other, or they are equal. The decoding below must not run in
    // this case, because i may be the end of a text.
    if (i == n)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    // The first difference can lie inside a character, so step back to its lead byte. C3 A9 and C3
    // A8 differ at byte 1, a continuation byte; from byte 0 they decode to U+00E9 and U+00E8. The
    // bytes before i are equal in both texts, so one i serves both.
    while (i > 0 && ((unsigned char)a[i] & 0xC0) == 0x80)
        --i;
    const uint32_t x = first_unit(code_point_at(a, i)), y = first_unit(code_point_at(b, i));
    if (x != y)
        return x < y ? -1 : 1;
    // The same first unit: both above U+FFFF, ordered as code points.
    const uint32_t cx = code_point_at(a, i), cy = code_point_at(b, i);
    return cx < cy ? -1 : (cx > cy ? 1 : 0);
}

// --- the model ---

CVarListModel::CVarListModel(QObject *parent) : QAbstractTableModel(parent)
{
    // One slot for every variable the largest dataset can hold, so that a
    // refresh never allocates.
    listed_.reserve(VM_MAX_ROWS);
    shown_.reserve(VM_MAX_ROWS);
    scratch_.reserve(VM_MAX_ROWS);
    // Twice the rows, because each variable may form a group of its own and get a group row before
    // it: three variables with three different labels take six entries.
    grouped_.reserve(2 * (size_t)VM_MAX_ROWS);
}

// An entry of shown_ is an index into listed_ when it is zero or more. A negative entry is a group
// row and holds -(index) - 1 of the group's first variable, so index 0 becomes -1 and stays
// distinct from variable row 0.
bool CVarListModel::IsGroupRow(int row) const
{
    return row >= 0 && row < (int)shown_.size() && shown_[(size_t)row] < 0;
}

std::string CVarListModel::GroupText(int column, int32_t p) const
{
    // Positions are numbered from 1. The dataset can have shrunk since listed_ was read, so a
    // position past its end gives an empty text.
    if (p < 1 || p > host_data_nvars())
        return std::string();
    switch (column) {
    case VM_COL_LABEL: return text_of(varlist_label(p));
    case VM_COL_TYPE: return text_of(varmgr_type_group(varlist_type(p)));
    case VM_COL_FORMAT: return text_of(varlist_format(p));
    case VM_COL_VALLAB: return text_of(varlist_vallab(p));
    case VM_COL_NOTES: return NotesOfPosition(p) > 0 ? gui_text_ui_core("LBL_YES").toStdString() : std::string();
    default: return std::string();
    }
}

QString CVarListModel::GroupCaption(int row) const
{
    if (!IsGroupRow(row) || group_column_ < 0)
        return QString();
    // Undoes the coding from GroupRows: an entry of -5 gives index 4. The caption is taken from
    // that first variable, since all rows of the group share the same group text.
    const int32_t first = -shown_[(size_t)row] - 1;
    return headerData(group_column_, Qt::Horizontal, Qt::DisplayRole).toString() + QStringLiteral(": ") +
           QString::fromUtf8(GroupText(group_column_, listed_[(size_t)first]).c_str());
}

bool CVarListModel::SetGroupColumn(int column)
{
    // A negative column ends the grouping and is let through; a column that cannot be grouped
    // leaves the list as it was.
    if (column >= 0 && !Groupable(column))
        return false;
    group_column_ = column;
    Arrange(scratch_);
    Publish(scratch_);
    return true;
}

Qt::ItemFlags CVarListModel::flags(const QModelIndex &index) const
{
    // Group rows are neither variables nor selectable.
    if (index.isValid() && IsGroupRow(index.row()))
        return Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index);
}

// The list is flat: Qt also asks for the children of a row, and any valid parent has none.
int CVarListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : (int)shown_.size(); }
int CVarListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : VM_COL_COUNT; }

// The dataset position behind a row, two steps away: shown_ gives the index, listed_ the position.
// Zero means no variable, for a group row or a row out of range, and callers test for p < 1.
int32_t CVarListModel::Position(int row) const
{
    if (row < 0 || row >= (int)shown_.size() || shown_[(size_t)row] < 0)
        return 0;
    return listed_[(size_t)shown_[(size_t)row]];
}

// The 1-based place in the list's own dataset order, whatever the sort or filter. It differs from
// Position once a variable is left out: with listed_ holding 1 and 3, the second entry has record
// 2 and position 3.
int32_t CVarListModel::Record(int row) const
{
    return row < 0 || row >= (int)shown_.size() || shown_[(size_t)row] < 0 ? 0 : shown_[(size_t)row] + 1;
}

int CVarListModel::NotesOfPosition(int32_t p)
{
    if (p < 1 || p > host_data_nvars())
        return 0;
    const std::string name = text_of(varlist_name(p));
    const std::string n0 = host_data_char(name.c_str(), "note0");
    if (n0.empty())
        return 0;
    // note0 holds how many note numbers are in use, not how many notes have text. With note0 at
    // "3" and note2 empty the result is 2. A text that is no number gives 0, and NOTES_MAX bounds
    // the loop whatever note0 says.
    const long total = std::strtol(n0.c_str(), nullptr, 10);
    int count = 0;
    char key[32];
    for (long j = 1; j <= total && j <= NOTES_MAX; ++j) {
        std::snprintf(key, sizeof key, "note%ld", j);
        if (!host_data_char(name.c_str(), key).empty())
            ++count;
    }
    return count;
}

int CVarListModel::NotesCount(int row) const { return NotesOfPosition(Position(row)); }

std::string CVarListModel::Text(int row, int column) const
{
    const int32_t p = Position(row);
    if (p < 1 || p > host_data_nvars())
        return std::string();
    switch (column) {
    case VM_COL_ORDER: return std::to_string(Record(row));
    case VM_COL_NAME: return text_of(varlist_name(p));
    case VM_COL_LABEL: return text_of(varlist_label(p));
    case VM_COL_TYPE: return text_of(varlist_type(p));
    case VM_COL_FORMAT: return text_of(varlist_format(p));
    case VM_COL_VALLAB: return text_of(varlist_vallab(p));
    case VM_COL_NOTES: return NotesCount(row) > 0 ? gui_text_ui_core("LBL_YES").toStdString() : std::string();
    default: return std::string();
    }
}

QVariant CVarListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Group rows answer first, so that no variable is looked up for them. Their cells show an
    // empty text; the caption travels under its own role.
    if (IsGroupRow(index.row())) {
        if (role == VM_ROLE_GROUP_CAPTION)
            return GroupCaption(index.row());
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    if (role == Qt::DisplayRole) {
        if (index.column() == VM_COL_ORDER)
            return Record(index.row());
        return QString::fromStdString(Text(index.row(), index.column()));
    }
    // The raw number behind a cell: the notes count in the notes column, the dataset position in
    // the others.
    if (role == Qt::UserRole)
        return index.column() == VM_COL_NOTES ? NotesCount(index.row()) : Position(index.row());
    return {};
}

QVariant CVarListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        // Indexed by column number, so the entries must follow the order of the VM_COL_ constants.
        // The mark and order columns have fixed texts and return before the lookup.
        static const char *const keys[VM_COL_COUNT] = {
            nullptr, nullptr, "VARMANAGER_LBL_VARIABLE", "VARMANAGER_LBL_LABEL", "VARMANAGER_LBL_TYPE",
            "VARMANAGER_LBL_FORMAT", "VARMANAGER_LBL_VALUE_LABEL", "VARMANAGER_LBL_NOTES"};
        if (section == VM_COL_MARK)
            return QStringLiteral("#");
        if (section == VM_COL_ORDER)
            return QStringLiteral("Order");
        if (section > 0 && section < VM_COL_COUNT)
            return gui_text_ui_core(keys[section]);
    }
    if (role == Qt::ToolTipRole && section == VM_COL_MARK)
        return gui_text_menu("POPUP_SHOW_VARIABLES_DATASET_ORDER");
    return {};
}

// Builds the rows to show in three steps: filter, then sort, then group. The order matters,
// because grouping is stable and so keeps the sorted order inside each group. The result goes to
// scratch_ rather than shown_, since Publish must announce the change to the views before the
// shown rows are replaced.
void CVarListModel::Arrange(std::vector<int32_t> &out)
{
    out.clear();
    const int n = (int)listed_.size();
    if (list_filter_empty(filter_)) {
        for (int i = 0; i < n; ++i)
            out.push_back(i);
    } else {
        // The names and labels matched where the dataset keeps them.
        const bool labels = varlist_any_label();
        std::string_view fields[2];
        for (int i = 0; i < n; ++i) {
            const int32_t p = listed_[(size_t)i];
            fields[0] = varlist_name(p);
            fields[1] = labels ? varlist_label(p) : std::string_view();
            if (list_filter_contains_fields(filter_, fields, labels ? 2 : 1))
                out.push_back(i);
        }
    }
    // A smaller sort column means dataset order, which the filter step has already produced by
    // walking listed_ from the start.
    if (sort_column_ >= VM_COL_NAME)
        SortRows(out);
    if (group_column_ >= 0)
        GroupRows(out);
}

void CVarListModel::SortRows(std::vector<int32_t> &out) const
{
    const int col = sort_column_;
    const bool desc = sort_order_ == Qt::DescendingOrder;
    auto key_less = [&](int32_t a, int32_t b) {
        const int32_t pa = listed_[(size_t)a], pb = listed_[(size_t)b];
        int c = 0;
        switch (col) {
        case VM_COL_NAME: c = compare_text(varlist_name(pa), varlist_name(pb)); break;
        case VM_COL_LABEL: c = compare_text(varlist_label(pa), varlist_label(pb)); break;
        case VM_COL_TYPE: {
            // Types are compared by list_compare_type on the dataset's own type, not as text like
            // the other columns.
            c = list_compare_type(host_data_var_type(pa).c_str(), host_data_var_type(pb).c_str());
            break;
        }
        case VM_COL_FORMAT: c = compare_text(varlist_format(pa), varlist_format(pb)); break;
        case VM_COL_VALLAB: c = compare_text(varlist_vallab(pa), varlist_vallab(pb)); break;
        // What counts is whether a variable has notes, not how many. The difference of the two
        // truth values is -1, 0 or 1, so ascending order puts the variables without notes first.
        case VM_COL_NOTES: c = (NotesOfPosition(pa) > 0) - (NotesOfPosition(pb) > 0); break;
        default: break;
        }
        // Descending order reverses the comparison rather than the result, so rows with equal keys
        // stay in dataset order both ways. Equal keys must give false in both, as std::stable_sort
        // requires a strict ordering.
        return desc ? c > 0 : c < 0;
    };
    std::stable_sort(out.begin(), out.end(), key_less);
}

void CVarListModel::GroupRows(std::vector<int32_t> &out)
{
    // The groups in the order of their captions (ordinal, UTF-16), each
    // keeping the rows' order within it; then a group row before each.
    const int col = group_column_;
    // Counting notes means several dataset lookups for a variable, so the answer is worked out
    // once for each row and not during the sort. The array is indexed like listed_, not by row.
    if (col == VM_COL_NOTES) {
        notes_key_.assign(listed_.size(), 0);
        for (int32_t i : out)
            notes_key_[(size_t)i] = NotesOfPosition(listed_[(size_t)i]) > 0;
    }
    auto key = [&](int32_t i) -> std::string_view {
        const int32_t p = listed_[(size_t)i];
        switch (col) {
        case VM_COL_LABEL: return varlist_label(p);
        case VM_COL_TYPE: return varmgr_type_group(varlist_type(p));
        case VM_COL_FORMAT: return varlist_format(p);
        case VM_COL_VALLAB: return varlist_vallab(p);
        // An empty key sorts first, so the group without notes stands above the group with notes.
        case VM_COL_NOTES: return notes_key_[(size_t)i] ? std::string_view("1") : std::string_view();
        default: return std::string_view();
        }
    };
    if (col == VM_COL_TYPE) {
        // A few captions only ("str" and the numeric type names): each row
        // gets its caption's rank, and a counting sort keeps the order
        // within each group.
        std::vector<std::string_view> captions;
        // One slot for each value a 16-bit storage code can take, with -1 for a code not met yet.
        // The name of a type is thus looked up once for each distinct code and not once for each
        // row.
        type_rank_.assign(65536, -1);
        notes_key_.resize(listed_.size());
        for (int32_t i : out) {
            const uint16_t t = host_data_var_storage(listed_[(size_t)i]);
            if (type_rank_[t] < 0) {
                const std::string_view g = varmgr_type_group(host_data_type_name(t));
                // Different storage codes can share a caption: all names that begin with "str"
                // find the same k. The search is linear, which suits the few captions there are.
                size_t k = 0;
                while (k < captions.size() && captions[k] != g)
                    ++k;
                if (k == captions.size())
                    captions.push_back(g == "str" ? std::string_view("str") : g);
                type_rank_[t] = (int16_t)k;
            }
            // Here notes_key_ holds the caption's number in order of first appearance, not its
            // place in the sorted order; rank[] translates between them.
            notes_key_[(size_t)i] = (uint8_t)type_rank_[t];
        }
        // Ranks in caption order.
        std::vector<int> order(captions.size()), rank(captions.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = (int)k;
        std::sort(order.begin(), order.end(),
                  [&](int x, int y) { return varmgr_caption_compare(captions[(size_t)x], captions[(size_t)y]) < 0; });
        // Inverts order[]. If the captions were met as "str", "float", "byte", order is 2, 1, 0
        // and rank puts "str" at 2, "float" at 1 and "byte" at 0.
        for (size_t k = 0; k < order.size(); ++k)
            rank[(size_t)order[k]] = (int)k;
        // Counts are stored one slot up, so that the running sum turns them into start places.
        // With 1 byte, 3 float and 2 str rows, start goes from 0, 1, 3, 2 to 0, 1, 4, 6: float
        // begins at row 1 and str at row 4.
        std::vector<size_t> start(captions.size() + 1, 0);
        for (int32_t i : out)
            ++start[(size_t)rank[notes_key_[(size_t)i]] + 1];
        for (size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        grouped_.resize(out.size());
        // Walking the rows in their present order and advancing the group's start each time is
        // what keeps the sorted order within a group.
        for (int32_t i : out)
            grouped_[start[(size_t)rank[notes_key_[(size_t)i]]]++] = i;
        out.swap(grouped_);
    } else {
        // Each row's text read once; the views stay valid while the rows
        // are arranged.
        group_keys_.resize(listed_.size());
        for (int32_t i : out)
            group_keys_[(size_t)i] = key(i);
        std::stable_sort(out.begin(), out.end(), [&](int32_t a, int32_t b) {
            return varmgr_caption_compare(group_keys_[(size_t)a], group_keys_[(size_t)b]) < 0;
        });
    }
    grouped_.clear();
    std::string previous;
    for (size_t k = 0; k < out.size(); ++k) {
        // The first row must open a group by itself. An empty first caption would equal the still
        // empty previous text and get no group row, and the type branch would read out[k - 1]
        // before the start.
        bool starts = k == 0;
        if (col == VM_COL_TYPE) {
            starts = starts || notes_key_[(size_t)out[k]] != notes_key_[(size_t)out[k - 1]];
        } else {
            const std::string_view now = group_keys_[(size_t)out[k]];
            if (starts || now != previous) {
                starts = true;
                previous.assign(now.data(), now.size());
            }
        }
        if (starts)
            grouped_.push_back(-out[k] - 1);
        grouped_.push_back(out[k]);
    }
    out.swap(grouped_);
}

// Makes next the shown rows and tells the views. The vectors are swapped, so next holds the former
// rows afterwards; Arrange clears them at its next run.
void CVarListModel::Publish(std::vector<int32_t> &next)
{
    const int old = (int)shown_.size(), now = (int)next.size();
    // The second test catches the step from grouped to ungrouped: group_column_ is already
    // negative, but the rows still on show begin with a group row.
    if (group_column_ >= 0 || IsGroupRow(0)) {
        // Grouped, rows change between variables and group rows: the views
        // lay the rows out again, which costs less than walking a change of
        // every cell. Rows keep their numbers, and so does the selection.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
        shown_.swap(next);
        // Read after the swap, because index() checks its row against rowCount() and must see the
        // new rows. Kept indexes past the new end become invalid: when 12 rows become 10, those of
        // rows 10 and 11 are dropped.
        const QModelIndexList kept = persistentIndexList();
        QModelIndexList moved;
        moved.reserve(kept.size());
        for (const QModelIndex &i : kept)
            moved << (i.row() < now ? index(i.row(), i.column()) : QModelIndex());
        changePersistentIndexList(kept, moved);
        emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
        return;
    }
    // A change in number is reported at the end of the list, wherever the variables really came or
    // went: from 10 to 12 rows, rows 10 and 11 are inserted. The dataChanged below then covers the
    // cells whose contents moved. The swap has to lie between the begin and end calls, as Qt
    // expects the count to change there.
    if (now > old) {
        beginInsertRows(QModelIndex(), old, now - 1);
        shown_.swap(next);
        endInsertRows();
    } else if (now < old) {
        beginRemoveRows(QModelIndex(), now, old - 1);
        shown_.swap(next);
        endRemoveRows();
    } else {
        shown_.swap(next);
    }
    // An empty list has no last cell to name, so nothing is reported for it.
    if (now > 0)
        emit dataChanged(index(0, 0), index(now - 1, VM_COL_COUNT - 1));
}

void CVarListModel::Reread()
{
    // Every variable but "(e)", in dataset order.
    listed_.resize(VM_MAX_ROWS);
    // The vector is first made large enough to be written into, then cut to the number of
    // variables found; cutting keeps the memory. Filter, sort and grouping stay in force, as
    // Arrange applies them to the new variables.
    listed_.resize((size_t)varlist_numbers(listed_.data(), VM_MAX_ROWS));
    Arrange(scratch_);
    Publish(scratch_);
}

void CVarListModel::SetFilter(const QString &text)
{
    filter_text_ = text;
    // The UTF-8 bytes are a temporary that lives until the end of this call.
    list_filter_prepare(filter_, text.toUtf8().constData(), LM_CONTAINS, false, false);
    Arrange(scratch_);
    Publish(scratch_);
}

void CVarListModel::sort(int column, Qt::SortOrder order)
{
    // Any column before the variable name stands for dataset order and is stored as -1.
    sort_column_ = column >= VM_COL_NAME ? column : -1;
    sort_order_ = order;
    Arrange(scratch_);
    Publish(scratch_);
}

void CVarListModel::ClearSort() { sort(-1, Qt::AscendingOrder); }

// --- the view ---

CVariableEditorView::CVariableEditorView(QWidget *parent) : QTreeView(parent)
{
    saved_selection_.reserve(VM_MAX_ROWS);
    model_ = new CVarListModel(this);
    setModel(model_);
    setObjectName(QStringLiteral("varmanage_list"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView *h = header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(true);
    h->setSortIndicatorShown(true);
    h->setSortIndicator(-1, Qt::AscendingOrder);
    // Pixel widths by column number, in the order of the VM_COL_ constants.
    const int widths[VM_COL_COUNT] = {15, 40, 95, 160, 70, 80, 100, 80};
    for (int c = 0; c < VM_COL_COUNT; ++c)
        h->resizeSection(c, widths[c]);
    h->setSectionHidden(VM_COL_ORDER, true);
    // A header sends sectionClicked only when its sections are clickable, and OnHeaderClicked does
    // the sorting.
    h->setSectionsClickable(true);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QHeaderView::customContextMenuRequested, this, &CVariableEditorView::OnHeaderMenu);
    connect(h, &QHeaderView::sectionClicked, this, &CVariableEditorView::OnHeaderClicked);
    h->setSortIndicator(-1, Qt::AscendingOrder);
    setItemDelegate(new CVarGroupRowDelegate(this));

    // The group-by box above the list (the window lays it out), the header
    // dragged into it, and the first columns kept in place.
    group_box_ = new CVarGroupBox(this, parent);
    new CVarHeaderDrag(this, h);
    frozen_ = new CFrozenColumnsView(this);
    new CVarHeaderDrag(this, frozen_->header());
    connect(h, &QHeaderView::sectionResized, this, [this] { PlaceFrozen(); });
    connect(h, &QHeaderView::sectionMoved, this, [this] { PlaceFrozen(); });
    connect(h, &QHeaderView::sortIndicatorChanged, this, [this] { PlaceFrozen(); });

    model_->Reread();
    // The columns as built are the state to go back to.
    CVePrefManager::Instance().SaveReportDefaultsBytes(CVePrefManager::LIST_DEFAULTS, SaveState());
    // RestoreState leads to GroupBy, which uses group_box_ and frozen_, so both have to exist by
    // now.
    LoadListState();
    // The list opens in dataset order whatever order was saved.
    model_->ClearSort();
    h->setSortIndicator(-1, Qt::AscendingOrder);

    // setModel() installs a new selection model, so this connection can only be made after it.
    // GroupBy and Refresh block these signals and call FillPanel themselves, once.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { FillPanel(); });

    // An empty list says so, whether the dataset has no variables or the
    // filter matches none.
    empty_text_ = new QLabel(gui_text_ui_core("LBL_REPORT_EMPTY"), viewport());
    empty_text_->setObjectName(QStringLiteral("emptyText"));
    // Clicks and the wheel over the text go to the list beneath it.
    empty_text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *empty_layout = new QVBoxLayout(viewport());
    empty_layout->setContentsMargins(0, 6, 0, 0);
    empty_layout->addWidget(empty_text_, 0, Qt::AlignHCenter | Qt::AlignTop);
    auto show_empty = [this] { empty_text_->setVisible(model_->rowCount() == 0); };
    connect(model_, &QAbstractItemModel::modelReset, this, show_empty);
    connect(model_, &QAbstractItemModel::rowsInserted, this, show_empty);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, show_empty);
    connect(model_, &QAbstractItemModel::layoutChanged, this, show_empty);
    // Sets the first state, since the rows were read before these connections existed.
    show_empty();
}

void CVariableEditorView::OnHeaderClicked(int section)
{
    // The "#" header returns to dataset order; another header sorts by its
    // column, a second click reversing the order.
    if (section <= VM_COL_ORDER) {
        HeaderCommand(1);
        return;
    }
    Qt::SortOrder order = Qt::AscendingOrder;
    // A first click on a column sorts ascending and each further click on it flips the order;
    // moving to another column starts ascending again.
    if (model_->SortColumn() == section)
        order = model_->SortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    header()->setSortIndicator(section, order);
    model_->sort(section, order);
    // Sorting leaves the selection at its row numbers while other variables move into those rows.
    // No selection signal comes from that, so the panel is filled by hand.
    FillPanel();
}

bool CVariableEditorView::GroupBy(int column)
{
    if (column >= 0 && !CVarListModel::Groupable(column))
        return false;
    // The rows are arranged again and the selection goes: unapplied panel
    // edits are offered first, as when the user moves to another row.
    ConfirmBeforeSelectionChange();
    {
        // Clearing would otherwise fill the panel halfway through the change. The block ends with
        // this scope, and as the views hear nothing of the cleared selection either, they are
        // repainted below.
        const QSignalBlocker block(selectionModel());
        selectionModel()->clear();
        model_->SetGroupColumn(column);
    }
    group_box_->Update();
    viewport()->update();
    frozen_->viewport()->update();
    FillPanel();
    return true;
}

QByteArray CVariableEditorView::SaveState() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The header's bytes carry the widths, order, hidden columns and sort mark; the grouping
    // belongs to the model and is added after them.
    s << STATE_MARK << STATE_VERSION << header()->saveState() << (qint32)model_->GroupColumn();
    return out;
}

bool CVariableEditorView::RestoreState(const QByteArray &bytes)
{
    QDataStream s(bytes);
    quint32 mark = 0, version = 0;
    s >> mark >> version;
    if (mark != STATE_MARK || version != STATE_VERSION) {
        // A state of the header alone, as earlier versions kept it.
        const bool ok = header()->restoreState(bytes);
        if (ok)
            GroupBy(-1);
        return ok;
    }
    QByteArray columns;
    qint32 group = -1;
    s >> columns >> group;
    // Bytes that end too early fail the status test first, so the header is left untouched.
    if (s.status() != QDataStream::Ok || !header()->restoreState(columns))
        return false;
    // A stored column number that cannot be grouped turns into no grouping instead of failing the
    // whole restore.
    GroupBy(CVarListModel::Groupable(group) ? group : -1);
    // The header's sort mark is the list's order.
    const int sorted = header()->sortIndicatorSection();
    if (sorted >= VM_COL_NAME && sorted < VM_COL_COUNT)
        model_->sort(sorted, header()->sortIndicatorOrder());
    else
        model_->ClearSort();
    return true;
}

void CVariableEditorView::FreezeColumns()
{
    // The first three columns of the header's order, hidden ones counted.
    QHeaderView *h = header();
    // Logical numbers are kept, so the chosen columns stay the same when the user drags sections
    // about, until this runs again. In the order as built they include the hidden order column,
    // which leaves two to be seen.
    frozen_columns_.clear();
    for (int visual = 0; visual < h->count() && (int)frozen_columns_.size() < VM_FROZEN_COLUMNS; ++visual)
        frozen_columns_.push_back(h->logicalIndex(visual));
    PlaceFrozen();
}

void CVariableEditorView::PlaceFrozen()
{
    // Layout calls can arrive while the constructor is still at work, before the frozen view is
    // made.
    if (!frozen_)
        return;
    // Kept within the viewport, so wide frozen columns do not reach over the frame or the scroll
    // bar. The view starts inside the frame and spans the header as well as the rows.
    const int width = std::min(frozen_->Sync(frozen_columns_), viewport()->width());
    const int f = frameWidth();
    frozen_->setGeometry(f, f, width, header()->height() + viewport()->height());
    frozen_->setVisible(width > 0);
}

void CVariableEditorView::resizeEvent(QResizeEvent *e)
{
    QTreeView::resizeEvent(e);
    PlaceFrozen();
}

void CVariableEditorView::updateGeometries()
{
    // The viewport can change without a resize of the list, for example when a scroll bar appears,
    // so the frozen columns are placed again here too.
    QTreeView::updateGeometries();
    PlaceFrozen();
}

void CVariableEditorView::FillPanel()
{
    if (panel_)
        panel_->FillFromSelection(this);
}

std::vector<int> CVariableEditorView::SelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    const QModelIndexList list = selectionModel()->selectedRows();
    rows.reserve((size_t)list.size());
    for (const QModelIndex &i : list)
        if (!model_->IsGroupRow(i.row()))
            rows.push_back(i.row());
    // selectedRows() follows the way the selection was made, not the screen; sorting gives names
    // and copied rows in list order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CVariableEditorView::SelectRows(const std::vector<int> &rows)
{
    QItemSelection sel;
    int first = -1;
    for (int r : rows)
        if (r >= 0 && r < model_->Shown() && !model_->IsGroupRow(r)) {
            sel.select(model_->index(r, 0), model_->index(r, VM_COL_COUNT - 1));
            if (first < 0)
                first = r;
        }
    // Replaces the selection; an empty list, or one with only group rows and rows out of range,
    // clears it.
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The focused row follows: the first of them.
    if (first >= 0)
        selectionModel()->setCurrentIndex(model_->index(first, VM_COL_NAME), QItemSelectionModel::NoUpdate);
}

std::string CVariableEditorView::SelectedNames() const
{
    std::string out;
    for (int r : SelectedRows()) {
        // Each name is followed by a blank, the last one too, so callers that need a bare text
        // strip it.
        out += model_->Text(r, VM_COL_NAME);
        out += ' ';
    }
    return out;
}

void CVariableEditorView::Refresh()
{
    // The selected row positions, kept across the reread.
    saved_selection_.clear();
    for (int r : SelectedRows())
        saved_selection_.push_back(r);
    // The steps below would each report a selection change; blocked, they lead to a single
    // FillPanel at the end, when list and selection agree again.
    const QSignalBlocker block(selectionModel());
    model_->Reread();
    selectionModel()->clearSelection();
    // A nonzero value, which KeepOrDrop sets, leaves the selection empty for one refresh and is
    // then cleared.
    if (restore_selection_ == 0) {
        QItemSelection sel;
        for (int32_t r : saved_selection_)
            if (r < model_->Shown() && !model_->IsGroupRow(r))
                sel.select(model_->index(r, 0), model_->index(r, VM_COL_COUNT - 1));
        selectionModel()->select(sel, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    restore_selection_ = 0;
    viewport()->update();
    FillPanel();
}

void CVariableEditorView::SetFilter(const QString &text)
{
    model_->SetFilter(text);
    FillPanel();
}

void CVariableEditorView::LoadListState()
{
    CVePrefManager &pm = CVePrefManager::Instance();
    QByteArray bytes;
    // The user's saved state comes first and the defaults serve when there is none; with neither,
    // the columns stay as they are.
    if (pm.GetBinary(CVePrefManager::LIST_STATE, &bytes))
        RestoreState(bytes);
    else if (pm.LoadReportDefaultsBytes(CVePrefManager::LIST_DEFAULTS, &bytes))
        RestoreState(bytes);
    FreezeColumns();
    viewport()->update();
}

void CVariableEditorView::HeaderCommand(int id)
{
    // Command 1 returns to dataset order, command 2 to the default columns; any other number does
    // nothing.
    if (id == 1) {
        model_->ClearSort();
        header()->setSortIndicator(-1, Qt::AscendingOrder);
        Refresh();
    } else if (id == 2) {
        QByteArray bytes;
        if (CVePrefManager::Instance().LoadReportDefaultsBytes(CVePrefManager::LIST_DEFAULTS, &bytes))
            RestoreState(bytes);
        model_->ClearSort();
        header()->setSortIndicator(-1, Qt::AscendingOrder);
        // The restored header may have another column order, so the frozen columns are chosen
        // anew.
        FreezeColumns();
    }
}

void CVariableEditorView::OnHeaderMenu(const QPoint &pos)
{
    QMenu menu(this);
    QAction *defaults = menu.addAction(gui_text_menu("POPUP_RESTORE_COLUMN_DEFAULT"));
    QAction *order = menu.addAction(gui_text_menu("POPUP_SHOW_VARIABLES_DATASET_ORDER"));
    order->setEnabled(model_->Sorted());
    // Closing the menu without a choice gives null, which matches neither action.
    QAction *chosen = menu.exec(header()->viewport()->mapToGlobal(pos));
    if (chosen == order)
        HeaderCommand(1);
    else if (chosen == defaults)
        HeaderCommand(2);
}

void CVariableEditorView::SelectAll()
{
    selectAll();
    FillPanel();
}

void CVariableEditorView::CopyVarlist()
{
    QString text = gui_cstring_from_utf8(SelectedNames().c_str());
    gui_clipboard_set_text(text.trimmed());
}

void CVariableEditorView::CopyRows()
{
    // The selected rows as the list shows them: the shown columns from
    // Variable on, in their order on screen, separated by tabs, a line each.
    std::vector<int> columns;
    // Walks the places on screen and turns each into a column number, so columns the user has
    // moved are copied where they appear.
    for (int v = 0; v < header()->count(); ++v) {
        const int c = header()->logicalIndex(v);
        if (c >= VM_COL_NAME && c < VM_COL_COUNT && !isColumnHidden(c)) columns.push_back(c);
    }
    std::string text;
    for (int r : SelectedRows()) {
        for (size_t k = 0; k < columns.size(); ++k) {
            if (k) text += '\t';
            text += model_->Text(r, columns[k]);
        }
        text += '\n';
    }
    // With nothing selected the clipboard keeps what it had.
    if (!text.empty()) gui_clipboard_set_text(gui_cstring_from_utf8(text.c_str()));
}

void CVariableEditorView::SendVarlistToCommandWindow()
{
    std::string text;
    for (int r : SelectedRows()) {
        // The blank goes before each name, so the list can follow a word already typed:
        // "summarize" becomes "summarize price mpg".
        text += ' ';
        text += model_->Text(r, VM_COL_NAME);
    }
    // The command window gets the first chance to take the text; it is pushed to the session only
    // when that returns false.
    if (gui_command_replace_selection(QString::fromUtf8(text.c_str())))
        return;
    host_session_push_text(text.c_str());
}

void CVariableEditorView::KeepOrDrop(bool keep)
{
    std::string list = SelectedNames();
    const int n = (int)SelectedRows().size();
    if (n == 0)
        return;
    QWidget *owner = window();
    std::string text, detail;
    if (n == 1) {
        // Removes the trailing blank, so that the question shows the bare name: for "mpg " b is 0
        // and e is 2, and three characters remain.
        const size_t b = list.find_first_not_of(" \t"), e = list.find_last_not_of(" \t");
        list = list.substr(b, e - b + 1);
        text = gui_format_ui_ex(keep ? "VARIABLES_MSGBOX_CONFIRM_KEEP_VAR_MSGFMT" : "VARIABLES_MSGBOX_CONFIRM_DROP_VAR_MSGFMT",
                                "%s", list.c_str()).toStdString();
    } else {
        text = gui_format_ui_ex(keep ? "VARIABLES_MSGBOX_CONFIRM_KEEP_VARS_MSGFMT" : "VARIABLES_MSGBOX_CONFIRM_DROP_VARS_MSGFMT",
                                "%d", n).toStdString();
    }
    if (keep)
        detail = gui_text_ui_ex("VARIABLES_MSGBOX_OTHER_VARS_DROPPED").toStdString();
    // Answer 0 is the go-ahead; with another answer no command is submitted. The extra line about
    // the other variables is passed only for keep.
    const int answer = gui_msgbox(GUI_MB_QUESTION, owner, text.c_str(), keep ? detail.c_str() : nullptr, nullptr);
    if (answer == 0)
        gui_submit_command((keep ? "keep " : "drop ") + list, true);
    restore_selection_ = 1;
}

void CVariableEditorView::OnNotesForVariable()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const int32_t p = model_->Position(rows[0]);
    // The list may be older than the dataset, so the position is checked again before the name is
    // read.
    if (p < 1 || p > host_data_nvars())
        return;
    if (CVariableEditor *w = qobject_cast<CVariableEditor *>(window()))
        w->OpenNotesDialog(text_of(varlist_name(p)));
}

void CVariableEditorView::OnNotesForData()
{
    if (CVariableEditor *w = qobject_cast<CVariableEditor *>(window()))
        w->OpenNotesDialog("");
}

void CVariableEditorView::ShowProperties()
{
    if (CVariableEditor *w = qobject_cast<CVariableEditor *>(window()))
        w->ShowPropertiesPane();
}

std::vector<std::pair<int, bool>> CVariableEditorView::ContextItems() const
{
    const CVariableEditor *w = qobject_cast<const CVariableEditor *>(window());
    // While the kernel runs a command, the entries that lead to edits, notes or the properties are
    // off; copying, selecting and sending stay on.
    const bool busy = w && w->Busy();
    const int n = (int)SelectedRows().size();
    return {
        {VM_CMD_PROPERTIES, !busy}, {VM_CMD_KEEP, !busy},     {VM_CMD_DROP, !busy},
        {VM_CMD_NOTES_VAR, !busy && n <= 1}, {VM_CMD_NOTES_DATA, !busy}, {VM_CMD_COPY, true},
        {VM_CMD_SELECT_ALL, true}, {VM_CMD_SEND, true},         {VM_CMD_PRINT, n > 0},
        {VM_CMD_PAGE_SETUP, true},
    };
}

void CVariableEditorView::RunCommand(int id)
{
    switch (id) {
    case VM_CMD_PROPERTIES: ShowProperties(); break;
    case VM_CMD_KEEP: KeepOrDrop(true); break;
    case VM_CMD_DROP: KeepOrDrop(false); break;
    case VM_CMD_NOTES_VAR: OnNotesForVariable(); break;
    case VM_CMD_NOTES_DATA: OnNotesForData(); break;
    case VM_CMD_COPY: CopyVarlist(); break;
    case VM_CMD_SELECT_ALL: SelectAll(); break;
    case VM_CMD_SEND: SendVarlistToCommandWindow(); break;
    case VM_CMD_PRINT:
    case VM_CMD_FILE_PRINT:
        // In a window of another class the cast gives null and nothing is printed.
        if (CVariableEditor *w = qobject_cast<CVariableEditor *>(window()))
            w->Print();
        break;
    case VM_CMD_PRINT_PREVIEW:
        if (CVariableEditor *w = qobject_cast<CVariableEditor *>(window()))
            w->PrintPreview();
        break;
    case VM_CMD_PAGE_SETUP: varmgr_page_setup(window()); break;
    default: break;
    }
}

void CVariableEditorView::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu acts on the selection and shows only over a selected row.
    const QModelIndex at = indexAt(viewport()->mapFromGlobal(e->globalPos()));
    if (!at.isValid() || !selectionModel()->isRowSelected(at.row(), QModelIndex()))
        return;
    static const struct {
        int id;
        const char *key;
        const char *suffix;
        bool separator_before;
    } items[] = {
        {VM_CMD_PROPERTIES, "POPUP_EDITVARIABLEPROPERTIES", "", false},
        {VM_CMD_KEEP, "POPUP_KEEP_ONLY_SELECTED_VARS", "", true},
        {VM_CMD_DROP, "POPUP_DROP_SELECTED_VARS", "", false},
        {VM_CMD_NOTES_VAR, "POPUP_MANAGE_NOTES_FOR_VAR", "", true},
        {VM_CMD_NOTES_DATA, "POPUP_MANAGE_NOTES_FOR_DATA", "", false},
        {VM_CMD_COPY, "POPUP_COPY_VARLIST", "\tCtrl+C", true},
        {VM_CMD_SELECT_ALL, "POPUP_SELECT_ALL", "\tCtrl+A", false},
        {VM_CMD_SEND, "POPOP_SEND_VARLIST_TO_COMMAND_WINDOW", "", true},
        {VM_CMD_PRINT, "POPUP_PRINT", "\tCtrl+P", true},
        {VM_CMD_PAGE_SETUP, "FILE_PRINT_SETUP", "", false},
    };
    const auto enabled = ContextItems();
    QMenu menu(this);
    for (const auto &it : items) {
        if (it.separator_before)
            menu.addSeparator();
        // The part after the tab is only shown as the shortcut; the keys themselves are handled in
        // keyPressEvent.
        QAction *a = menu.addAction(gui_text_menu(it.key) + QString::fromLatin1(it.suffix));
        a->setData(it.id);
        for (const auto &[id, on] : enabled)
            if (id == it.id)
                a->setEnabled(on);
    }
    if (QAction *chosen = menu.exec(e->globalPos()))
        RunCommand(chosen->data().toInt());
}

void CVariableEditorView::keyPressEvent(QKeyEvent *e)
{
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    // Shift decides between the two copies: Ctrl+C takes the names, Ctrl+Shift+C the rows with
    // their columns.
    if (ctrl && !shift && e->key() == Qt::Key_C) {
        CopyVarlist();
        return;
    }
    if (ctrl && shift && e->key() == Qt::Key_C) {
        CopyRows();
        return;
    }
    if (ctrl && e->key() == Qt::Key_A) {
        SelectAll();
        return;
    }
    if (ctrl && e->key() == Qt::Key_P) {
        RunCommand(VM_CMD_PRINT);
        return;
    }
    // These keys move the selection in the base class, which refills the panel. The question has
    // to come first, while the edits and the variables they belong to are still there.
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
        e->key() == Qt::Key_PageDown || e->key() == Qt::Key_Home || e->key() == Qt::Key_End)
        ConfirmBeforeSelectionChange();
    QTreeView::keyPressEvent(e);
}

void CVariableEditorView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && indexAt(e->pos()).isValid())
        ConfirmBeforeSelectionChange();
    QTreeView::mousePressEvent(e);
}

void CVariableEditorView::ConfirmBeforeSelectionChange()
{
    // Unapplied edits are offered for the variables still selected; the
    // focus change goes ahead whatever the answer.
    if (!panel_ || !panel_->IsChanged())
        return;
    const int answer = gui_msgbox(GUI_MB_WARNING, window(),
                                  gui_text_ui_ex("VARMANAGER_MSGBOX_ONE_OR_MORE_VARS_MODIFIED").toUtf8().constData(),
                                  gui_text_ui_ex("VARMANAGER_MSGBOX_APPLY_CHANGE_BEFORE_CHANGING_SELECTION").toUtf8().constData(),
                                  gui_text_ui_ex("BTN_APPLY").toUtf8().constData(),
                                  gui_text_ui_ex("BTN_DONT_APPLY").toUtf8().constData(), nullptr);
    // Answer 0 is the first button, Apply. Apply must finish before the caller changes the
    // selection.
    if (answer == 0)
        panel_->Apply();
}
