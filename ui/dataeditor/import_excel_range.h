// The Excel import's cell-range dialog: the upper-left and lower-right
// cells of the range as four fields (column letters and row of each),
// checked against each other and against the selected sheet's used range.
// It reads no workbook: the import dialog gives it the four texts and the
// bounds, and a successful OK writes the four texts back; Cancel leaves
// them as they were.
#pragma once
#include <cstdint>

#include <QDialog>
#include <QString>

#include "ui/shell/gui_ui_helpers.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CImportExcelRangeDlg : public QDialog {
    Q_OBJECT
public:
    // The four texts by reference (upper-left column, lower-right column,
    // upper-left row, lower-right row) and the used range, one-based
    // (smallest and largest column, smallest and largest row).
    CImportExcelRangeDlg(QWidget *owner, QString &col1, QString &col2, QString &row1, QString &row2,
                         int32_t col_min, int32_t col_max, int32_t row_min, int32_t row_max);

    // Puts the used range into the four fields; the caller's texts are
    // not touched.
    void OnReset();
    // Checks the fields; on the first failure shows its message and keeps
    // the dialog open (false); else writes the texts back and ends with OK.
    bool OnOK();

    QGroupBox *upper_group = nullptr, *lower_group = nullptr;
    QLabel *col1_label = nullptr, *row1_label = nullptr, *col2_label = nullptr, *row2_label = nullptr;
    QLineEdit *col1_edit = nullptr, *row1_edit = nullptr, *col2_edit = nullptr, *row2_edit = nullptr;
    QPushButton *reset = nullptr, *ok = nullptr, *cancel = nullptr;

protected:
    void accept() override;

private:
    QString &col1_, &col2_, &row1_, &row2_;
    int32_t col_min_, col_max_, row_min_, row_max_;
    gui_tooltip_slot tip_;
};
