// The Data Editor's Paste Special dialog: pastes the clipboard's text into
// the grid with explicit parsing options (the delimiter, whether a run of
// delimiters counts as one, whether double quotes bind a token and are
// stripped, whether the first row holds the variable names) and previews
// the first 50 rows as the options split them. The text is read once, when
// the dialog opens, and held for its whole life, so that the preview and
// the paste that OK starts read the same text. OK hands the options to the
// grid's text paste, which does the paste itself; the dialog types no
// command. Modal; main thread only.
#pragma once
#include <cstdint>

#include <QDialog>
#include <QFont>
#include <QString>

#include "ui/dataeditor/clip_paste.h"
#include "ui/shell/gui_ui_helpers.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class PastePreviewModel;
struct DataGrid;
struct dsa_store;

// Rows the preview shows at most, and columns on one page of the preview.
constexpr int PASTE_PREVIEW_ROWS = 50;
constexpr int PASTE_PREVIEW_PAGE = 250;

class CPasteSpecialDlg : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog over the owner for the grid, reads and holds the
    // clipboard's text, chooses the delimiter radio from the text's first
    // line and fills the preview.
    CPasteSpecialDlg(QWidget *owner, DataGrid *grid);
    ~CPasteSpecialDlg() override;

    // The reader's four delimiter bytes of the current controls, as one
    // code (ctr_delimiter_code).
    int32_t GetDelimiterCode() const;
    // Re-reads the held text with the current options and refills the
    // preview (first page of columns).
    void UpdatePreview();
    // The preview's font, its label and its row count.
    void ShowPreviewRows(int rows, int found);
    // The preview's columns and the column pager from the preview store.
    void FillPreviewColumns();
    // The pager's buttons.
    void PreviousColumns();
    void NextColumns();
    // The record OK would hand to the grid's text paste with the current
    // controls.
    dataed_paste_options Options() const;

    // The text shown in preview cell (row, column of the page), from 0.
    QString PreviewCell(int row, int column) const;
    // The preview variable's name of a column of the page.
    QString PreviewHeader(int column) const;
    int PreviewVariables() const;
    int ColumnOffset() const { return col_offset_; }

    QGroupBox *group = nullptr;
    QRadioButton *rad_tab = nullptr, *rad_comma = nullptr, *rad_space = nullptr, *rad_white = nullptr,
                 *rad_user = nullptr;
    QLineEdit *user_char = nullptr;
    QCheckBox *chk_names = nullptr, *chk_seq = nullptr, *chk_quotes = nullptr, *chk_strip = nullptr;
    QLabel *preview_label = nullptr, *page_label = nullptr;
    QTableView *preview = nullptr;
    QToolButton *prev_cols = nullptr, *next_cols = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr;

protected:
    // OK: checks the delimiter and the text, then hands the options to the
    // grid's paste and closes; a refusal keeps the dialog open.
    void accept() override;

private:
    void BuildControls();
    bool StartStore();
    void ChooseDelimiterRadio();

    DataGrid *grid_ = nullptr;
    QWidget *owner_ = nullptr;
    dsa_store *store_ = nullptr;        // the preview's variables and rows, owned
    PastePreviewModel *model_ = nullptr;
    int col_offset_ = 0;
    bool has_text_ = false;              // the clipboard held text at opening
    QFont preview_font_, grid_font_;
    gui_tooltip_slot tips_[6];
};

// The Data Editor's Paste Special command: runs the dialog modally over the
// grid's frame (nothing without a grid).
void dataed_paste_special(DataGrid *g);
