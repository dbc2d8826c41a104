// The Excel import dialog: a workbook file, one of its sheets and a cell
// range, the first row as names, all data as strings and the names' case,
// with a live preview of the first 50 rows (250 columns a page). OK types
// an `import excel` line into the keyboard ring, as if typed; the dialog
// never changes the data in memory.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "include/korva/host/data_editor.h"
#include "ui/shell/gui_ui_helpers.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class CImportExcelPreviewModel;

// Frees the dialog's workbook through the door.
struct xl_book_free {
    void operator()(xl_book *b) const { host_de_xl_free(b); }
};

// The last load into the preview store; a refresh with the same key
// leaves the preview as it is.
struct preview_load_key {
    const xl_book *book = nullptr;
    const xl_sheet *sheet = nullptr;
    int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
    bool all_strings = false, first_row = false;
    bool operator==(const preview_load_key &) const = default;
};

class CImportExcelDlg : public QDialog {
    Q_OBJECT
public:
    explicit CImportExcelDlg(QWidget *owner);
    ~CImportExcelDlg() override;

    // The open workbook of that name (kept while the name stays the same),
    // or null with the reason in the load error.
    const xl_book *OpenWorkbook(const std::string &name);
    // Reloads the preview when its parameters changed; reset first brings
    // the column page back to the first.
    void UpdatePreview(bool reset);
    void FillPreviewColumns();
    void UpdateColumnPager();
    void SetRangeFromSheet();
    void OnFileNameChanged();
    void OnBrowse();
    void OnEditRange();
    // Checks, asks about the data in memory, types the line; false when
    // the dialog stays open.
    bool OnOK();
    // The text of a preview cell (column 0 the sheet row).
    QString CellText(int row, int column) const;

    QLineEdit *file_edit = nullptr, *range_edit = nullptr;
    QPushButton *browse = nullptr, *range_button = nullptr, *prev_cols = nullptr, *next_cols = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr;
    QComboBox *sheet_list = nullptr, *case_list = nullptr;
    QCheckBox *first_row = nullptr, *all_strings = nullptr;
    QLabel *file_label = nullptr, *sheet_label = nullptr, *range_label = nullptr, *case_label = nullptr;
    QLabel *preview_label = nullptr, *pager_label = nullptr;
    QTableView *grid = nullptr;
    QTimer *timer = nullptr;

    dsa_store *store = nullptr;            // the preview; null when it could not be made
    int32_t col_offset = 0;                // first data column shown, a multiple of 250
    std::string current_file;
    std::unique_ptr<xl_book, xl_book_free> book;
    int book_kind = 0;                     // 0 binary, 1 XML
    std::vector<xlb_sheet_entry> sheets;   // row k belongs to item k of the list
    xlb_load_error load_error;
    int load_rc = 1;                       // of the last load: 0 loaded, 1 no such file, 2 failed
    preview_load_key key;

protected:
    void accept() override;

private:
    const xlb_sheet_entry *Selected() const;
    void ReadRange(int64_t *c1, int64_t *r1, int64_t *c2, int64_t *r2) const;
    void EmptyPreview();
    void ResetGrid(int columns);
    void StartTimer(int ms);
    void OnSheetChanged();
    CImportExcelPreviewModel *model_ = nullptr;
    gui_tooltip_slot tips_[3];
    // A workbook is being read. The reader lets window messages run (its
    // Break polls), among them the preview's timer and keys typed into the
    // file edit; those wait for the read instead of starting another.
    bool loading_ = false;
    bool file_changed_ = false;   // the file edit changed during the read
};

// Runs the dialog modally over the main window (gui_import_excel_dialog).
void import_excel_dialog_run();
// Lets gui_import_excel_dialog and the dialog runtime's import_excel_dlg
// open the dialog.
void import_excel_install();
