// The Excel import's cell-range dialog.
#include "ui/dataeditor/import_excel_range.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

#include <string>

#include "include/korva/host/data_editor.h"
#include "ui/msgbox/gui_msgbox.h"

namespace {

QString ui_ex(const char *key) { return gui_text_ui_ex(key); }

// The checks and the messages both read a field in this form: UTF-8, passed through the host's cut
// with a limit of 32.
std::string utf8_cut(const QString &text)
{
    std::string s = text.toStdString();
    host_de_xl_utf8_cut(&s, 32);
    return s;
}

QString letters(int32_t column) { return QString::fromStdString(host_de_xl_col_letters(column)); }

// One group of the dialog: column letters and row of one corner.
QGroupBox *corner(QWidget *parent, QLabel **col_label, QLineEdit **col, QLabel **row_label, QLineEdit **row)
{
    // The labels and edits are children of the group and the group is a child of the parent, so Qt
    // deletes them with the dialog; the pointers handed back through the arguments own nothing.
    auto *g = new QGroupBox(parent);
    auto *grid = new QGridLayout(g);
    *col_label = new QLabel(g);
    *col = new QLineEdit(g);
    *row_label = new QLabel(g);
    *row = new QLineEdit(g);
    // The row fields take digits only, as typed; a pasted text may still
    // hold others, which the checks then refuse.
    (*row)->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), *row));
    grid->addWidget(*col_label, 0, 0);
    grid->addWidget(*col, 0, 1);
    grid->addWidget(*row_label, 1, 0);
    grid->addWidget(*row, 1, 1);
    return g;
}

}  // namespace

// The four texts are kept as references, so the caller's strings must outlive the dialog. They
// share one type and come as both columns, then both rows; two swapped by mistake would still
// compile. The bounds follow the same order, columns before rows.
CImportExcelRangeDlg::CImportExcelRangeDlg(QWidget *owner, QString &col1, QString &col2, QString &row1,
                                           QString &row2, int32_t col_min, int32_t col_max, int32_t row_min,
                                           int32_t row_max)
    : QDialog(owner), col1_(col1), col2_(col2), row1_(row1), row2_(row2), col_min_(col_min), col_max_(col_max),
      row_min_(row_min), row_max_(row_max)
{
    setObjectName(QStringLiteral("CImportExcelRangeDlg"));
    setWindowTitle(ui_ex("IMPORT_EXCEL_CELL_RANGE_TITLE_EDIT_CELL_RANGE"));
    setWindowIcon(QApplication::windowIcon());

    // These two calls fill the label and edit pointers, so they must come before the lines below
    // that set texts and object names through them.
    upper_group = corner(this, &col1_label, &col1_edit, &row1_label, &row1_edit);
    lower_group = corner(this, &col2_label, &col2_edit, &row2_label, &row2_edit);
    upper_group->setTitle(ui_ex("IMPORT_EXCEL_CELL_RANGE_LBL_UPPER_LEFT_CELL"));
    lower_group->setTitle(ui_ex("IMPORT_EXCEL_CELL_RANGE_LBL_LOWER_RIGHT_CELL"));
    col1_label->setText(ui_ex("IMPORT_EXCEL_CELL_RANGE_LBL_COLUMN"));
    col2_label->setText(ui_ex("IMPORT_EXCEL_CELL_RANGE_LBL_COLUMN"));
    row1_label->setText(ui_ex("IMPORT_EXCEL_CELL_RANGE_LBL_ROW"));
    row2_label->setText(ui_ex("IMPORT_EXCEL_CELL_RANGE_LBL_ROW"));
    col1_edit->setObjectName(QStringLiteral("col1"));
    row1_edit->setObjectName(QStringLiteral("row1"));
    col2_edit->setObjectName(QStringLiteral("col2"));
    row2_edit->setObjectName(QStringLiteral("row2"));

    reset = new QPushButton(this);
    reset->setObjectName(QStringLiteral("reset"));
    reset->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // The icon is 16 pixels at 96 dots per inch and grows with the screen: at 144 it is 16 * 144 /
    // 96 = 24.
    reset->setIconSize(QSize(16, 16) * logicalDpiX() / 96);
    gui_add_tooltip(this, reset, &tip_, ui_ex("PDIALOG_BTN_RESET_TIP"));
    ok = new QPushButton(ui_ex("BTN_OK"), this);
    cancel = new QPushButton(ui_ex("BTN_CANCEL"), this);
    // Enter pressed in one of the fields then acts as OK.
    ok->setDefault(true);

    auto *groups = new QHBoxLayout;
    groups->addWidget(upper_group);
    groups->addWidget(lower_group);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(groups);
    top->addLayout(buttons);

    connect(reset, &QPushButton::clicked, this, &CImportExcelRangeDlg::OnReset);
    // The virtual accept leads to OnOK, so this button closes the dialog only when the checks
    // pass; Cancel goes straight to reject, which writes nothing back.
    connect(ok, &QPushButton::clicked, this, &CImportExcelRangeDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CImportExcelRangeDlg::reject);

    // The caller's texts are shown as they come, with no check here: setText does not apply the
    // row fields' validator, so an unusable text stays visible until OK refuses it.
    col1_edit->setText(col1_);
    col2_edit->setText(col2_);
    row1_edit->setText(row1_);
    row2_edit->setText(row2_);
}

void CImportExcelRangeDlg::OnReset()
{
    // The column bounds are numbers but the fields hold letters, hence the conversion; the rows go
    // in as plain decimals.
    col1_edit->setText(letters(col_min_));
    col2_edit->setText(letters(col_max_));
    row1_edit->setText(QString::number(row_min_));
    row2_edit->setText(QString::number(row_max_));
}

// Whatever accepts the dialog passes the checks this way. OnOK ends with the qualified
// QDialog::accept, since a plain accept there would come back here without end.
void CImportExcelRangeDlg::accept() { OnOK(); }

bool CImportExcelRangeDlg::OnOK()
{
    xlb_range_fields f;
    f.col1 = utf8_cut(col1_edit->text());
    f.col2 = utf8_cut(col2_edit->text());
    f.row1 = utf8_cut(row1_edit->text());
    f.row2 = utf8_cut(row2_edit->text());
    // The result is 0 when the range passes, else the number of the failed check. The code below
    // relies on it lying within 1 to 10, because it indexes the message tables.
    const int step = host_de_xl_range_check(f, {col_min_, col_max_, row_min_, row_max_});
    if (step == 0) {
        // All four texts are written together and only after every check has passed, so the caller
        // never gets a half-changed range. They are written before QDialog::accept, so a handler
        // of its accepted signal already finds the new values.
        col1_ = col1_edit->text();
        col2_ = col2_edit->text();
        row1_ = row1_edit->text();
        row2_ = row2_edit->text();
        QDialog::accept();
        return true;
    }
    // Steps 1 to 4 name the field in one text; 5 to 10 give a detail.
    static const char *const one_text[4] = {
        "IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_LEFT_NOT_VALID_COL_FMT",
        "IMPORT_EXCEL_CELL_RANGE_MSGBOX_LOWER_RIGHT_NOT_VALID_COL_FMT",
        "IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_LEFT_NOT_VALID_ROW_FMT",
        "IMPORT_EXCEL_CELL_RANGE_MSGBOX_LOWER_RIGHT_NOT_VALID_ROW_FMT",
    };
    // Each pair is the main text and the format of its detail, in the order of steps 5 to 10; a
    // new check needs its pair at the matching place.
    static const char *const with_detail[6][2] = {
        {"IMPORT_EXCEL_CELL_RANGE_MSGBOX_LEFT_GREATER_THAN_RIGHT",
         "IMPORT_EXCEL_CELL_RANGE_MSGBOX_LEFT_GREATER_THAN_RIGHT_FMT"},
        {"IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_GREATER_THAN_LOWER",
         "IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_GREATER_THAN_LOWER_FMT"},
        {"IMPORT_EXCEL_CELL_RANGE_MSGBOX_LEFT_COL_OUT_OF_RANGE",
         "IMPORT_EXCEL_CELL_RANGE_MSGBOX_LEFT_COL_OUT_OF_RANGE_FMT"},
        {"IMPORT_EXCEL_CELL_RANGE_MSGBOX_RIGHT_COL_OUT_OF_RANGE",
         "IMPORT_EXCEL_CELL_RANGE_MSGBOX_RIGHT_COL_OUT_OF_RANGE_FMT"},
        {"IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_ROW_OUT_OF_RANGE",
         "IMPORT_EXCEL_CELL_RANGE_MSGBOX_UPPER_ROW_OUT_OF_RANGE_FMT"},
        {"IMPORT_EXCEL_CELL_RANGE_MSGBOX_LOWER_ROW_OUT_OF_RANGE",
         "IMPORT_EXCEL_CELL_RANGE_MSGBOX_LOWER_ROW_OUT_OF_RANGE_FMT"},
    };
    QString text, detail;
    if (step <= 4) {
        // This order must match one_text: step 3 takes index 2 in both, the upper-left row with
        // its own message.
        const std::string *field[4] = {&f.col1, &f.col2, &f.row1, &f.row2};
        text = gui_format_ui_ex(one_text[step - 1], "%s", field[step - 1]->c_str());
    } else {
        // Step 9 gives index 4, the upper row out of range.
        const char *const *k = with_detail[step - 5];
        text = ui_ex(k[0]);
        // The two order checks quote the values typed; the four bounds checks quote the allowed
        // limits instead, columns as letters and rows as numbers.
        if (step == 5)
            detail = gui_format_ui_ex(k[1], "%s %s", f.col1.c_str(), f.col2.c_str());
        else if (step == 6)
            detail = gui_format_ui_ex(k[1], "%s %s", f.row1.c_str(), f.row2.c_str());
        else if (step <= 8)
            detail = gui_format_ui_ex(k[1], "%s %s", host_de_xl_col_letters(col_min_).c_str(),
                                      host_de_xl_col_letters(col_max_).c_str());
        else
            detail = gui_format_ui_ex(k[1], "%d %d", row_min_, row_max_);
    }
    // The named strings keep the bytes alive while the message box uses them. For steps 1 to 4 the
    // detail is empty and goes as null.
    const std::string t = text.toStdString(), d = detail.toStdString();
    gui_msgbox(3, this, t.c_str(), d.empty() ? nullptr : d.c_str(), nullptr);
    return false;
}
