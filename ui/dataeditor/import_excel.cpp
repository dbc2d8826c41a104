// The Excel import dialog.
#include "include/korva/host/data_editor.h"
#include "include/korva/host/dataset.h"
#include "include/korva/host/dlg_host.h"
#include "include/korva/host/files.h"
#include "include/korva/host/format.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/quote.h"
#include "ui/dataeditor/import_excel.h"
#include "ui/dataeditor/frozen_column_view.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "ui/dataeditor/import_excel_range.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_regular_files.h"

namespace {

// Data columns on one page of the preview. The sheet-row column comes on top of these, so a full
// page has 251 grid columns, and col_offset moves in steps of this size.
constexpr int32_t PAGE_COLUMNS = 250;
constexpr size_t FILE_NAME_MAX = 5286;

QString ui_ex(const char *key) { return gui_text_ui_ex(key); }

// The file edit's text as the dialog uses it everywhere: UTF-8, cut to the
// longest name the dialog keeps, without leading and trailing blanks.
std::string file_name_of(const QLineEdit *edit)
{
    // The cut comes before the trim, so blanks that the cut leaves at the end go too. OpenWorkbook
    // compares this result with the name it last loaded, so callers must pass the name through
    // here to find the open workbook again.
    std::string s = edit->text().toStdString();
    host_de_xl_utf8_cut(&s, FILE_NAME_MAX);
    return host_de_xl_trim(s);
}

bool has_line_end(const std::string &s) { return s.find_first_of("\r\n") != std::string::npos; }

// Strips blanks only, not tabs or line ends. A text of nothing but blanks has to leave early,
// since substr throws when its start is npos.
std::string trimmed(const char *text)
{
    std::string s(text);
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return std::string();
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

bool is_text_type(storage_type t) { return storage_type_is_str(t) || t == ST_STRL; }

// Limits instead of wrapping: a typed row of 5,000,000,000 becomes INT32_MAX, which the used range
// then cuts down, where a plain cast would give some unrelated row.
int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void show_error(QWidget *over, const QString &text, const QString &detail = QString())
{
    // The two strings keep the UTF-8 bytes alive while the message box uses their pointers. An
    // empty detail is passed as a null pointer.
    const std::string t = text.toStdString(), d = detail.toStdString();
    gui_msgbox(GUI_MB_ERROR, over, t.c_str(), d.empty() ? nullptr : d.c_str(), nullptr);
}

}  // namespace

// The grid's cells: column 0 the sheet row, then up to 250 data columns
// from the dialog's column offset; every text comes from the dialog.
class CImportExcelPreviewModel : public QAbstractTableModel {
public:
    explicit CImportExcelPreviewModel(CImportExcelDlg *dlg) : QAbstractTableModel(dlg), dlg_(dlg) {}

    // The counts are kept here and change only between the begin and end calls, so the view never
    // sees them move unannounced. The store may already be emptied or refilled while the old
    // counts stand; CellText and headerData therefore check their own bounds.
    void Reset(int rows, int columns)
    {
        beginResetModel();
        rows_ = rows;
        columns_ = columns;
        endResetModel();
    }

    // A valid parent has no children, as Qt expects of a flat table.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : columns_;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        if (role == Qt::DisplayRole)
            return dlg_->CellText(index.row(), index.column());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Alignment(index.column()) | Qt::AlignVCenter));
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal)
            return QVariant();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Alignment(section) | Qt::AlignVCenter));
        // The row-number column has no title, and without a store there are no names to ask for.
        if (role != Qt::DisplayRole || section == 0 || !dlg_->store)
            return QVariant();
        const int64_t slot = int64_t(dlg_->col_offset) + section;   // "_n" is slot 0
        if (slot >= int64_t(host_de_preview_nvars(dlg_->store)))
            return QVariant();
        // Slots count from 0 and the store's variables from 1. With col_offset 250, section 1 is
        // slot 251 and so variable 252.
        return QString::fromUtf8(host_de_preview_var_name(dlg_->store, int(slot) + 1));
    }

    // Text columns to the left, the row numbers and numbers to the right.
    Qt::Alignment Alignment(int column) const
    {
        if (column == 0 || !dlg_->store)
            return Qt::AlignRight;
        const int64_t slot = int64_t(dlg_->col_offset) + column;
        // Slots past the last variable take the left side, so the type is never asked for a
        // variable that does not exist.
        if (slot >= int64_t(host_de_preview_nvars(dlg_->store)))
            return Qt::AlignLeft;
        return is_text_type(host_de_preview_var_type(dlg_->store, int(slot) + 1)) ? Qt::AlignLeft : Qt::AlignRight;
    }

private:
    CImportExcelDlg *dlg_;
    int rows_ = 0, columns_ = 0;
};

// Builds the widgets, then wires them so that a change of name, sheet, range or option ends in one
// single-shot timer, whose timeout calls UpdatePreview. That reads the chosen cells into the
// store, and the grid's model shows the store through CellText. The signals are connected before
// the first OnFileNameChanged, which brings the empty dialog into its starting state through the
// same path as a typed name.
CImportExcelDlg::CImportExcelDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("CImportExcelDlg"));
    setWindowTitle(ui_ex("IMPORT_EXCEL_TITLE_IMPORT_EXCEL"));
    setWindowIcon(QApplication::windowIcon());
    setSizeGripEnabled(true);

    file_label = new QLabel(ui_ex("IMPORT_EXCEL_LBL_EXCEL_FILE"), this);
    file_edit = new QLineEdit(this);
    file_edit->setObjectName(QStringLiteral("file"));
    browse = new QPushButton(ui_ex("BTN_BROWSE"), this);
    sheet_label = new QLabel(ui_ex("IMPORT_EXCEL_LBL_WORKSHEET"), this);
    sheet_list = new QComboBox(this);
    sheet_list->setObjectName(QStringLiteral("sheet"));
    range_label = new QLabel(ui_ex("IMPORT_EXCEL_LBL_CELL_RANGE"), this);
    range_edit = new QLineEdit(this);
    range_edit->setObjectName(QStringLiteral("range"));
    range_button = new QPushButton(QStringLiteral("..."), this);
    range_button->setEnabled(false);
    range_button->setFixedWidth(range_button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    gui_add_tooltip(this, range_button, &tips_[0], ui_ex("IMPORT_EXCEL_BTN_EDIT_CELL_RANGE_TIP"));
    first_row = new QCheckBox(this);
    all_strings = new QCheckBox(this);
    // The frame on both sides, the indicator and 3 pixels more: a frame of 1 and an indicator of
    // 13 give 18.
    const int check_min = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                          style()->pixelMetric(QStyle::PM_IndicatorWidth) + 3;
    gui_set_text_fit_width(first_row, ui_ex("IMPORT_EXCEL_CHK_IMPORT_FIRST_ROW_AS_VARNAMES"), check_min);
    gui_set_text_fit_width(all_strings, ui_ex("IMPORT_EXCEL_LBL_IMPORT_ALL_DATA_AS_STRINGS"), check_min);
    case_label = new QLabel(ui_ex("IMPORT_EXCEL_LBL_VARIABLE_CASE"), this);
    case_list = new QComboBox(this);
    case_list->setObjectName(QStringLiteral("case"));
    // The order of these three items matters: the list index is compared with the stored
    // preference below and goes into the import request as case_sel.
    case_list->addItem(ui_ex("IMPORT_EXCEL_CASE_PRESERVE"));
    case_list->addItem(ui_ex("IMPORT_EXCEL_CASE_LOWER"));
    case_list->addItem(ui_ex("IMPORT_EXCEL_CASE_UPPER"));
    const int32_t ic = host_pref_import_case();
    // A preference outside 0 to 2 falls back to the first item, so the list never starts without a
    // choice.
    case_list->setCurrentIndex(ic >= 0 && ic <= 2 ? ic : 0);
    // The case applies to names taken from the first row, so the list waits until that box is
    // ticked.
    case_list->setEnabled(false);

    preview_label = new QLabel(ui_ex("IMPORT_EXCEL_LBL_PREVIEW"), this);
    // The sheet-row numbers stay while the cells scroll sideways.
    auto *preview = new FrozenColumnTableView(this);
    preview->frozenView()->setObjectName(QStringLiteral("previewRows"));
    grid = preview;
    grid->setObjectName(QStringLiteral("preview"));
    model_ = new CImportExcelPreviewModel(this);
    grid->setModel(model_);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setShowGrid(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setStretchLastSection(false);
    // a selected row looks the same with and without the focus
    QPalette pal = grid->palette();
    pal.setBrush(QPalette::Inactive, QPalette::Highlight, pal.brush(QPalette::Active, QPalette::Highlight));
    pal.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                 pal.brush(QPalette::Active, QPalette::HighlightedText));
    grid->setPalette(pal);

    prev_cols = new QPushButton(this);
    prev_cols->setObjectName(QStringLiteral("prev"));
    prev_cols->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    prev_cols->setIconSize(QSize(16, 16));
    next_cols = new QPushButton(this);
    next_cols->setObjectName(QStringLiteral("next"));
    next_cols->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    next_cols->setIconSize(QSize(16, 16));
    gui_add_tooltip(this, prev_cols, &tips_[1], ui_ex("IMPORT_EXCEL_BTN_PREVIOUS_COL_TIP"));
    gui_add_tooltip(this, next_cols, &tips_[2], ui_ex("IMPORT_EXCEL_BTN_NEXT_COL_TIP"));
    pager_label = new QLabel(this);
    // The pager starts hidden; UpdateColumnPager shows it once the columns need more than one
    // page.
    prev_cols->hide();
    next_cols->hide();
    pager_label->hide();
    ok = new QPushButton(ui_ex("BTN_OK"), this);
    ok->setDefault(true);
    cancel = new QPushButton(ui_ex("BTN_CANCEL"), this);

    // The fields stretch with the window, the buttons beside them keep to
    // the right, the grid takes the rest and the pager the bottom left.
    auto *fields = new QGridLayout;
    fields->addWidget(file_label, 0, 0, 1, 2);
    fields->addWidget(file_edit, 1, 0);
    fields->addWidget(browse, 1, 1);
    fields->addWidget(sheet_label, 2, 0);
    fields->addWidget(range_label, 2, 1);
    fields->addWidget(sheet_list, 3, 0);
    auto *range_row = new QHBoxLayout;
    range_row->addWidget(range_edit);
    range_row->addWidget(range_button);
    fields->addLayout(range_row, 3, 1);
    fields->addWidget(first_row, 4, 0);
    fields->addWidget(case_label, 4, 1);
    fields->addWidget(all_strings, 5, 0);
    fields->addWidget(case_list, 5, 1);
    fields->setColumnStretch(0, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(prev_cols);
    bottom->addWidget(next_cols);
    bottom->addWidget(pager_label);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(fields);
    top->addWidget(preview_label);
    top->addWidget(grid, 1);
    top->addLayout(bottom);

    timer = new QTimer(this);
    // Starting a running timer begins its wait again, so a burst of keystrokes leads to one
    // preview after the last of them.
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this] { UpdatePreview(true); });
    connect(file_edit, &QLineEdit::textChanged, this, &CImportExcelDlg::OnFileNameChanged);
    connect(browse, &QPushButton::clicked, this, &CImportExcelDlg::OnBrowse);
    connect(sheet_list, &QComboBox::currentIndexChanged, this, &CImportExcelDlg::OnSheetChanged);
    connect(range_edit, &QLineEdit::textChanged, this, [this] { StartTimer(100); });
    connect(first_row, &QCheckBox::clicked, this, [this] {
        // Pending events, the repaint of the box among them, are handled before the preview is
        // scheduled.
        QCoreApplication::processEvents();
        StartTimer(100);
        case_list->setEnabled(first_row->isChecked());
    });
    connect(all_strings, &QCheckBox::clicked, this, [this] {
        QCoreApplication::processEvents();
        StartTimer(100);
    });
    // Paging only moves col_offset and refills the grid. The store already holds the columns of
    // the whole range, so the sheet is not read again.
    connect(prev_cols, &QPushButton::clicked, this, [this] {
        if (col_offset > 0) {
            col_offset = std::max(0, col_offset - PAGE_COLUMNS);
            FillPreviewColumns();
        }
    });
    connect(next_cols, &QPushButton::clicked, this, [this] {
        if (store && int64_t(col_offset) + PAGE_COLUMNS < int64_t(host_de_preview_nvars(store))) {
            col_offset += PAGE_COLUMNS;
            FillPreviewColumns();
        }
    });
    connect(range_button, &QPushButton::clicked, this, &CImportExcelDlg::OnEditRange);
    connect(ok, &QPushButton::clicked, this, &CImportExcelDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CImportExcelDlg::reject);

    // The preview's own store: up to 32,767 variables in small segments,
    // silent. Without it the dialog still types the command.
    store = host_de_preview_new();
    // A null store is allowed from here on: the methods that use it test it first, and the preview
    // simply stays empty.
    if (!store)
        gui_dialog_message_box(this, "Unable to allocate memory for preview.", "Unable to allocate memory", 0x10);

    file_edit->setText(QString());
    // Setting an empty text on an empty edit emits no textChanged, so the handler is called by
    // hand.
    OnFileNameChanged();
    resize(width() > 600 ? width() : 600, 450);
    if (owner) {
        const QRect r = owner->frameGeometry();
        // Puts the dialog's centre on the centre of its owner, after the resize because the
        // position depends on the final size.
        move(r.center() - rect().center());
    }
}

// The order matters: the timer is stopped so that no preview starts, and the view lets go of the
// model before the store it reads is freed. The child widgets and the model live on until the base
// class destroys them, and by then the null store makes the model answer with nothing.
CImportExcelDlg::~CImportExcelDlg()
{
    timer->stop();
    grid->setModel(nullptr);
    if (store)
        host_de_preview_free(store);
    store = nullptr;
}

// The list and the sheets vector are filled together in the same order, so the list row indexes
// both. Returns null when no sheet is chosen. The pointer goes into the vector and dies when
// OnFileNameChanged clears or refills it.
const xlb_sheet_entry *CImportExcelDlg::Selected() const
{
    const int i = sheet_list->currentIndex();
    return i >= 0 && size_t(i) < sheets.size() ? &sheets[size_t(i)] : nullptr;
}

void CImportExcelDlg::StartTimer(int ms) { timer->start(ms); }

void CImportExcelDlg::OnSheetChanged()
{
    // A changed range text starts the timer at 100 ms, which the next line replaces with 250. That
    // line is also needed when two sheets have the same used range: the text then stays equal and
    // emits no signal.
    SetRangeFromSheet();
    StartTimer(250);
}

// Returns the workbook for a name, reading the file only if it is not the one already open. On
// failure it returns null and load_rc tells why: 1 when the file cannot be read at all, otherwise
// the loader's own code. The dialog owns the result, and it lasts until another name is opened.
const xl_book *CImportExcelDlg::OpenWorkbook(const std::string &name)
{
    load_error = xlb_load_error();
    // current_file is cleared before each load and set again only after success, so a failed name
    // is never taken for the open workbook.
    if (book && name == current_file)
        return book.get();
    book_kind = 0;
    // The preview's key names the released objects; a new workbook could
    // be placed at the same address.
    book.reset();
    key = preview_load_key();
    current_file.clear();
    load_rc = 1;
    if (!host_de_xl_readable(name))
        return nullptr;
    preview_label->setText(ui_ex("IMPORT_EXCEL_LBL_PREVIEW_LOADING"));
    xl_book *loaded = nullptr;
    // While this is set, OnFileNameChanged only notes the change and UpdatePreview puts itself
    // off, so neither can replace the workbook in the middle of the read.
    loading_ = true;
    load_rc = host_de_xl_load(name, &loaded, &book_kind, &load_error);
    loading_ = false;
    // Ownership is taken before the result is checked, so anything handed back by a failed load is
    // released as well.
    book.reset(loaded);
    if (load_rc != 0) {
        book.reset();
        return nullptr;
    }
    current_file = name;
    host_de_xl_utf8_cut(&current_file, FILE_NAME_MAX);
    return book.get();
}

void CImportExcelDlg::OnFileNameChanged()
{
    // The handler that is reading a workbook opens the name now typed once
    // the read is over.
    if (loading_) {
        file_changed_ = true;
        return;
    }
    const xl_book *b = nullptr;
    // Each round clears the sheets and range of the former workbook before opening the next. If
    // the name changed during the read, file_changed_ is set and the round repeats with the text
    // now in the edit.
    do {
        file_changed_ = false;
        sheets.clear();
        {
            // Without the blocker, clearing the list would call OnSheetChanged in the middle of
            // the change.
            const QSignalBlocker quiet(sheet_list);
            sheet_list->clear();
        }
        range_edit->setText(QString());
        range_button->setEnabled(false);
        range_button->setFixedWidth(range_button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
        b = OpenWorkbook(file_name_of(file_edit));
    } while (file_changed_);
    if (b) {
        sheets = host_de_xl_sheets(b);
        {
            const QSignalBlocker quiet(sheet_list);
            // Each item carries the sheet's index in the workbook, which OnOK reads back; the row
            // in the list is not used for that.
            for (const xlb_sheet_entry &e : sheets)
                sheet_list->addItem(QString::fromStdString(host_de_xl_item_text(e)), e.index);
            sheet_list->setCurrentIndex(sheets.empty() ? -1 : 0);
        }
        // The list was filled with its signals blocked, so the first sheet's range and preview are
        // started here by hand.
        if (!sheets.empty())
            OnSheetChanged();
        else
            StartTimer(100);
        return;
    }
    // Only code 2 is reported. With other failures, such as a name still being typed, the timer
    // just empties the preview.
    if (load_rc == 2) {
        if (load_error.too_large)
            show_error(this, ui_ex("IMPORT_EXCEL_MSGBOX_FILE_TOO_LARGE"),
                       gui_format_ui_ex("IMPORT_EXCEL_MSGBOX_FILE_TOO_LARGE_FMT", "%d", 40));
        else if (load_error.out_of_memory)
            show_error(this, QStringLiteral("Unable to load Excel file."),
                       QStringLiteral("Insufficient memory is available for reading the Excel file."));
        else if (!load_error.message.empty())
            show_error(this, QStringLiteral("Unable to load Excel file.\n\nError: \"%1\"")
                                 .arg(QString::fromStdString(load_error.message)));
        else
            show_error(this, QStringLiteral("Unable to load Excel file."),
                       QStringLiteral("An unknown error occurred while reading the Excel file."));
        load_rc = 1;
        // Clearing the edit emits textChanged, which runs this handler again for the empty name
        // and starts the timer there, so this call has nothing left to do.
        file_edit->setText(QString());
        return;
    }
    StartTimer(100);
}

void CImportExcelDlg::SetRangeFromSheet()
{
    const xlb_sheet_entry *e = Selected();
    if (!e)
        return;
    // Sheet entries count from 0 and cell references from 1: columns 0 to 3 and rows 0 to 9 give
    // A1:D10. Widening before the addition keeps the largest 32-bit index from overflowing.
    range_edit->setText(QString::fromStdString(host_de_xl_cell_ref(int64_t(e->c0) + 1, int64_t(e->r0) + 1) + ":" +
                                               host_de_xl_cell_ref(int64_t(e->c1) + 1, int64_t(e->r1) + 1)));
}

// Turns the range text into columns and rows counted from 1, with the chosen sheet's used range,
// counted from 0, passed along. Without a sheet a default used range goes in, so the four results
// are still requested.
void CImportExcelDlg::ReadRange(int64_t *c1, int64_t *r1, int64_t *c2, int64_t *r2) const
{
    const xlb_sheet_entry *e = Selected();
    xlb_used_range used;
    if (e)
        used = {e->c0, e->r0, e->c1, e->r1};
    host_de_xl_range_read(range_edit->text().toStdString(), used, c1, r1, c2, r2);
}

void CImportExcelDlg::ResetGrid(int columns)
{
    // Qt counts rows in int, so a larger number of observations is capped.
    model_->Reset(store ? int(std::min<uint64_t>(host_de_preview_nobs(store), INT32_MAX)) : 0, columns);
}

void CImportExcelDlg::EmptyPreview()
{
    if (store)
        host_de_preview_truncate(store, false);
    // An empty key matches no loaded preview, so choosing the same cells again loads them afresh.
    key = preview_load_key();
    UpdateColumnPager();
    preview_label->setText(ui_ex("IMPORT_EXCEL_LBL_PREVIEW"));
    ResetGrid(0);
}

// Brings the store and grid in line with the dialog: opens the workbook, cuts the typed range to
// the used range, and reloads only if the resulting key differs from the last one. Without a sheet
// or a store it empties the preview instead.
void CImportExcelDlg::UpdatePreview(bool reset)
{
    // A preview asked for while a workbook is read comes after the read.
    if (loading_) {
        StartTimer(100);
        return;
    }
    if (reset)
        col_offset = 0;
    const xl_book *b = OpenWorkbook(file_name_of(file_edit));
    // The name changed while the workbook was being read. The handler only noted it then, so it
    // runs now, and it starts its own timer for the new preview.
    if (file_changed_) {
        OnFileNameChanged();
        return;
    }
    const xlb_sheet_entry *e = Selected();
    const xl_sheet *s = nullptr;
    // The entry's index is checked against the workbook's count before it is used to fetch the
    // sheet.
    if (b && e && e->index >= 0 && e->index < host_de_xl_sheet_count(b))
        s = host_de_xl_sheet(b, e->index);
    if (!s || !store) {
        EmptyPreview();
        return;
    }
    range_button->setEnabled(true);
    int64_t c1, r1, c2, r2;
    ReadRange(&c1, &r1, &c2, &r2);
    // Converts to counting from 0 and keeps only the part inside the used range. With rows 0 to 9
    // in use, typed rows 5 to 50 become 4 to 9.
    int32_t row0 = std::max(clamp32(r1 - 1), e->r0), col0 = std::max(clamp32(c1 - 1), e->c0);
    int32_t row1 = std::min(clamp32(r2 - 1), e->r1), col1 = std::min(clamp32(c2 - 1), e->c1);
    // A range wholly outside the used one becomes an empty range of length 0. Typed rows 20 to 30
    // with 0 to 9 in use give row0 19 and row1 9; row0 is then set to 10, so row1 - row0 + 1 is 0.
    if (row1 < row0)
        row0 = row1 + 1;
    if (col1 < col0)
        col0 = col1 + 1;
    // The key holds everything the store's contents depend on. If it is equal, the store is
    // already right and the costly reading is skipped.
    const preview_load_key k{b, s, row0, row1, col0, col1, all_strings->isChecked(), first_row->isChecked()};
    if (k == key)
        return;
    host_de_preview_truncate(store, true);
    key = k;
    // This must come before names is worked out below: the box can stay ticked while disabled, and
    // then the row is read as data.
    first_row->setEnabled(host_de_xl_row_as_varnames(b, s, row0, col0, col1) != 0);
    preview_label->setText(ui_ex("IMPORT_EXCEL_LBL_PREVIEW_LOADING_PREVIEW"));
    const bool names = first_row->isEnabled() && first_row->isChecked();
    if (host_de_xl_preview(b, s, row0, row1, col0, col1, store, all_strings->isChecked(), names) != 0) {
        show_error(this, QStringLiteral("Unable to allocate memory for preview."));
        host_de_preview_truncate(store, false);
        UpdateColumnPager();
        preview_label->setText(ui_ex("IMPORT_EXCEL_LBL_PREVIEW"));
        ResetGrid(0);
        return;
    }
    const uint64_t n = host_de_preview_nobs(store);
    // A range of one row that only names the columns has no rows to show.
    if (row1 >= row0 && n > 0)
        preview_label->setText(gui_format_ui_ex("IMPORT_EXCEL_LBL_PREVIEW_SHOWING_ROWS_FMT", "%d %d %d",
                                                int(host_de_preview_number(store, 1, 1)),
                                                int(host_de_preview_number(store, 1, n)),
                                                int(int64_t(row1) - row0 + 1)));
    else
        preview_label->setText(ui_ex("IMPORT_EXCEL_LBL_PREVIEW"));
    FillPreviewColumns();
}

void CImportExcelDlg::FillPreviewColumns()
{
    UpdateColumnPager();
    const int64_t nvars = store ? host_de_preview_nvars(store) : 0;
    const int64_t data_vars = nvars > 0 ? nvars - 1 : 0;
    // Variable 1 holds the row numbers and is not a data column. With 301 variables and col_offset
    // 250 there are 300 data columns, 50 are shown, and the grid gets 51 columns.
    const int64_t shown = std::clamp<int64_t>(data_vars - col_offset, 0, PAGE_COLUMNS);
    ResetGrid(nvars > 0 ? int(shown) + 1 : 0);
    if (model_->columnCount() == 0)
        return;
    // The widths below are meant for 96 dpi; at 144 dpi the scale is 1.5 and the limits of 40 and
    // 180 become 60 and 270.
    const double scale = logicalDpiX() / 96.0;
    grid->resizeColumnToContents(0);
    if (grid->columnWidth(0) <= int(24 * scale))
        grid->setColumnWidth(0, int(25 * scale));
    for (int j = 1; j <= int(shown); ++j) {
        grid->resizeColumnToContents(j);
        // The upper limit keeps one long text from filling the grid, and the lower one keeps
        // narrow columns readable.
        grid->setColumnWidth(j, std::clamp(grid->columnWidth(j), int(40 * scale), int(180 * scale)));
    }
}

void CImportExcelDlg::UpdateColumnPager()
{
    const int64_t k = store ? int64_t(host_de_preview_nvars(store)) : 0;
    // 251 variables are the row numbers and 250 data columns, which fit on one page; the 252nd
    // makes a second page.
    if (k < 252) {
        prev_cols->hide();
        next_cols->hide();
        pager_label->hide();
        return;
    }
    prev_cols->show();
    next_cols->show();
    pager_label->show();
    // Slot col_offset + 251 is the first data column of the next page, so the button works only if
    // that column exists.
    next_cols->setEnabled(int64_t(col_offset) + 251 < k);
    prev_cols->setEnabled(col_offset > 0);
    // First column, last column and total, without the row numbers: 301 variables at col_offset
    // 250 give 251, 300 and 300.
    pager_label->setText(gui_format_ui_ex("IMPORT_EXCEL_LBL_PREVIEW_SHOWING_COLS_FMT", "%d %d %d", col_offset + 1,
                                          int(std::min<int64_t>(k - 1, int64_t(col_offset) + PAGE_COLUMNS)),
                                          int(k - 1)));
}

QString CImportExcelDlg::CellText(int row, int column) const
{
    // The view may still ask for rows it knew before the store was emptied or refilled, so a row
    // out of range gives an empty text.
    if (!store || host_de_preview_nvars(store) == 0 || row < 0 || uint64_t(row) >= host_de_preview_nobs(store))
        return QString();
    const uint64_t obs = uint64_t(row) + 1;
    char buf[512];
    if (column == 0) {
        const double x = host_de_preview_number(store, 1, obs);
        host_fmt_number_to(buf, host_de_preview_var_format(store, 1), x);
        // The added blank keeps the right-aligned row number off the edge of its column.
        return QString::fromStdString(trimmed(buf) + " ");
    }
    const int64_t slot = int64_t(col_offset) + column;
    if (slot >= int64_t(host_de_preview_nvars(store)))
        return QString();
    const int v = int(slot) + 1;
    const storage_type t = host_de_preview_var_type(store, v);
    if (is_text_type(t)) {
        int64_t len = 0;
        bool binary = false;
        const char *p = host_de_preview_str_cell(store, v, obs, &len, &binary);
        // The length is passed on, so exactly that many bytes are read and an embedded zero does
        // not end the text.
        return QString::fromUtf8(p, qsizetype(len));
    }
    const double x = host_de_preview_number(store, v, obs);
    host_fmt_number_to(buf, host_de_preview_var_format(store, v), x);
    return QString::fromStdString(trimmed(buf));
}

void CImportExcelDlg::OnBrowse()
{
    char cwd[5312];
    if (!host_file_getcwd(cwd))
        return;
    file_dialog_request r;
    r.owner = this;
    r.title = ui_ex("DLG_TITLE_OPEN").toStdString();
    r.filters = file_dialog_filters("%s (*.xlsx;*.xls)|*.xlsx; *.xls|%s (*.*)|*.*||",
                                    {"FILE_TYPE_EXCEL_FILES", "FILE_TYPE_ALL_FILES"});
    r.must_exist = true;
    file_dialog_answer a;
    file_dialog_show(r, &a);
    if (!a.accepted)
        return;
    // Trimmed before the checks, so they see the name as file_name_of will later read it from the
    // edit.
    const std::string name = host_de_xl_trim(a.path);
    if (gui_refuse_irregular(this, QString::fromStdString(name)))
        return;
    // No command line can carry a name that holds a line end.
    if (has_line_end(name)) {
        show_error(this, ui_ex("IMPORT_EXCEL_MSGBOX_VALID_FILE_NOT_SELECTED"));
        return;
    }
    // Setting a different name emits textChanged, so the workbook is opened before this returns,
    // by the same path as a typed name.
    file_edit->setText(QString::fromStdString(name));
}

void CImportExcelDlg::OnEditRange()
{
    const xlb_sheet_entry *e = Selected();
    if (!e)
        return;
    int64_t c1, r1, c2, r2;
    ReadRange(&c1, &r1, &c2, &r2);
    QString col1 = QString::fromStdString(host_de_xl_col_letters(c1)), col2 = QString::fromStdString(host_de_xl_col_letters(c2));
    QString row1 = QString::number(r1), row2 = QString::number(r2);
    {
        // The limits are the used range counted from 1, the same way as the four texts. The inner
        // block destroys the dialog before the range text is set.
        CImportExcelRangeDlg dlg(this, col1, col2, row1, row2, e->c0 + 1, e->c1 + 1, e->r0 + 1, e->r1 + 1);
        dlg.exec();
    }
    // The range is put together again from the four strings however the dialog was closed: B, 2, D
    // and 10 give B2:D10. Only a text that differs starts a new preview.
    range_edit->setText(col1 + row1 + QStringLiteral(":") + col2 + row2);
}

// OnOK closes the dialog itself once everything is accepted, so a refused input leaves it open
// with its fields intact.
void CImportExcelDlg::accept() { OnOK(); }

// Checks the input, builds the import command and submits it; returns false with the dialog still
// open when something is refused or the user declines. Refusals come before the questions about
// the data in memory, so nobody confirms losing data for a command that cannot be built.
bool CImportExcelDlg::OnOK()
{
    const xlb_sheet_entry *e = Selected();
    // Without a chosen sheet the index is -1 and the check below returns, so e is not null where
    // its used range is copied.
    const int index = e ? sheet_list->currentData().toInt() : -1;
    int64_t c1, r1, c2, r2;
    ReadRange(&c1, &r1, &c2, &r2);
    const std::string name = file_name_of(file_edit);
    if (name.empty()) {
        show_error(this, ui_ex("IMPORT_EXCEL_MSGBOX_FILE_NOT_SELECTED"));
        return false;
    }
    if (!book || has_line_end(name)) {
        show_error(this, ui_ex("IMPORT_EXCEL_MSGBOX_VALID_FILE_NOT_SELECTED"));
        return false;
    }
    if (index < 0) {
        show_error(this, ui_ex("IMPORT_EXCEL_MSGBOX_WORKBOOK_NOT_SELECTED"));
        return false;
    }
    xlb_import_request q;
    q.file = name;
    q.has_sheet = index < host_de_xl_sheet_count(book.get());
    if (q.has_sheet)
        q.sheet = host_de_xl_sheet_name(book.get(), index);
    q.col1 = c1, q.row1 = r1, q.col2 = c2, q.row2 = r2;
    q.used = {e->c0, e->r0, e->c1, e->r1};
    // A disabled box may still be ticked; testing both gives the same answer as UpdatePreview, so
    // the command treats the first row as the preview did.
    q.firstrow = first_row->isEnabled() && first_row->isChecked();
    q.case_sel = case_list->currentIndex();
    q.importcase = host_pref_import_case();
    q.allstring = all_strings->isEnabled() && all_strings->isChecked();
    std::string cmd;
    // A name the quoting cannot carry whole is refused before any question.
    if (host_de_xl_command(q, &cmd) != 0) {
        // The file name is tested on its own to choose the message; if it can be quoted, the
        // general refusal is shown with the sheet name as its detail.
        if (host_quote_path_unquotable(host_de_xl_trim(q.file)))
            show_error(this, ui_ex("IMPORT_EXCEL_MSGBOX_VALID_FILE_NOT_SELECTED"));
        else
            show_error(this, QString::fromUtf8(host_quote_refusal()), QString::fromStdString(q.sheet));
        return false;
    }
    // Unsaved changes get the stronger question. Unchanged data still needs consent to be
    // replaced, and with neither observations nor variables nothing is asked and clear is not set
    // here.
    if (host_data_changed() != 0) {
        if (!gui_confirm_lose_changed_data(this))
            return false;
        q.clear = true;
    } else if (host_data_shown_nobs() > 0 || host_data_var_count() > 0) {
        if (!gui_confirm_replace_data(this))
            return false;
        q.clear = true;
    }
    // Built a second time because clear may have been set since the first call, which served as
    // the check.
    host_de_xl_command(q, &cmd);
    // The line goes in whole or not at all, so that no half command waits
    // in front of the next one typed.
    gui_submit_command_text(cmd);
    // The base class is named because a plain accept() would come back to OnOK.
    QDialog::accept();
    return true;
}

// Runs the dialog to its end. The two gui_modal_windows calls must stay paired around exec, and
// the dialog is deleted by hand because closing it only hides it; its parent would otherwise keep
// it as long as the main frame lives.
void import_excel_dialog_run()
{
    QWidget *owner = gui_main_frame();
    auto *dlg = new CImportExcelDlg(owner);
    gui_modal_windows(dlg, 1, 0);
    dlg->exec();
    gui_modal_windows(dlg, 0, 0);
    delete dlg;
}

void import_excel_install()
{
    // The frame's entry runs the dialog directly, while the host's hook goes through
    // gui_import_excel_dialog.
    gui_frame_ops.import_excel_dialog = import_excel_dialog_run;
    host_dlg_hooks().import_excel = gui_import_excel_dialog;
}
