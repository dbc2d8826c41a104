// The options dialog of the "Import Haver" dialog: see haver_options_dialog.h.
#include "ui/importdlg/haver_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "include/korva/host/prefs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

QString ui_ex(const char *key) { return gui_text_ui_ex(key); }

QLineEdit *edit(const char *name, int max)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(max);
    return e;
}

// The case item that reset selects: the one whose index is importcase's
// value, the first for values without an item.
int reset_case_item() { return host_pref_import_case() == 1 ? 1 : 0; }

}  // namespace

HaverOptionsDialog::HaverOptionsDialog(QWidget *parent, haver_options *values) : QDialog(parent), values_(values)
{
    setObjectName(QStringLiteral("ImportHaverOptionsDlg"));
    setWindowTitle(ui_ex("IMPORT_HAVER_OPTIONS_TITLE.WIN"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *lay = new QGridLayout(this);
    auto *range = new QGroupBox(ui_ex("IMPORT_HAVER_OPTIONS_LBL_DATE_RANGE.WIN"));
    auto *rl = new QGridLayout(range);
    start_ = edit("start", 19);
    end_ = edit("end", 19);
    within_ = new QCheckBox(ui_ex("IMPORT_HAVER_OPTIONS_CHK_WITHIN_DATE.WIN"));
    within_->setObjectName(QStringLiteral("within"));
    rl->addWidget(new QLabel(ui_ex("IMPORT_HAVER_OPTIONS_LBL_START_DATE.WIN")), 0, 0);
    rl->addWidget(start_, 0, 1);
    rl->addWidget(new QLabel(ui_ex("IMPORT_HAVER_OPTIONS_LBL_END_DATE.WIN")), 1, 0);
    rl->addWidget(end_, 1, 1);
    rl->addWidget(within_, 2, 0, 1, 2);
    lay->addWidget(range, 0, 0, 1, 2);
    tvar_ = edit("tvar", 31);
    missing_ = edit("missing", 2);
    case_ = new QComboBox;
    case_->setObjectName(QStringLiteral("case"));
    case_->addItem(ui_ex("IMPORT_HAVER_CASE_LOWER.WIN"));
    case_->addItem(ui_ex("IMPORT_HAVER_CASE_UPPER.WIN"));
    agg_ = new QComboBox;
    agg_->setObjectName(QStringLiteral("aggregation"));
    agg_->addItem(ui_ex("IMPORT_HAVER_AGGREGATION_FORCE.WIN"));
    agg_->addItem(ui_ex("IMPORT_HAVER_AGGREGATION_RELAX.WIN"));
    agg_->addItem(ui_ex("IMPORT_HAVER_AGGREGATION_STRICT.WIN"));
    agg_->setCurrentIndex(2);
    lay->addWidget(new QLabel(ui_ex("IMPORT_HAVER_OPTIONS_LBL_TIME_VAR.WIN")), 1, 0);
    lay->addWidget(tvar_, 1, 1);
    lay->addWidget(new QLabel(ui_ex("IMPORT_HAVER_OPTIONS_LBL_MISSING_VALUES.WIN")), 2, 0);
    lay->addWidget(missing_, 2, 1);
    lay->addWidget(new QLabel(ui_ex("IMPORT_HAVER_OPTIONS_LBL_VARIABLE_CASE.WIN")), 3, 0);
    lay->addWidget(case_, 3, 1);
    lay->addWidget(new QLabel(ui_ex("IMPORT_HAVER_OPTIONS_LBL_AGGREGATION.WIN")), 4, 0);
    lay->addWidget(agg_, 4, 1);
    auto *row = new QHBoxLayout;
    auto *reset = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QString());
    reset->setObjectName(QStringLiteral("reset"));
    reset->setToolTip(gui_text_ui_ex("PDIALOG_BTN_RESET_TIP"));
    auto *ok = new QPushButton(gui_text_ui_ex("BTN_OK"));
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(gui_text_ui_ex("BTN_CANCEL"));
    cancel->setObjectName(QStringLiteral("cancel"));
    row->addWidget(reset);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row, 5, 0, 1, 2);

    // The stored values.
    if (!values_->start.empty()) start_->setText(QString::fromStdString(values_->start));
    if (!values_->end.empty()) end_->setText(QString::fromStdString(values_->end));
    within_->setEnabled(!values_->start.empty() || !values_->end.empty());
    if (!values_->tvar.empty()) tvar_->setText(QString::fromStdString(values_->tvar));
    if (!values_->missing.empty()) missing_->setText(QString::fromStdString(values_->missing));
    case_->setCurrentIndex(values_->case_opt == " case(upper)" ? 1 : 0);
    within_->setChecked(values_->within != 0);

    connect(start_, &QLineEdit::textChanged, this, [this] { OnDateChange(); });
    connect(end_, &QLineEdit::textChanged, this, [this] { OnDateChange(); });
    connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void HaverOptionsDialog::OnDateChange()
{
    within_->setEnabled(!host_haver_trim(start_->text().toStdString()).empty() ||
                        !host_haver_trim(end_->text().toStdString()).empty());
}

void HaverOptionsDialog::OnReset()
{
    start_->clear();
    end_->clear();
    values_->start.clear();
    values_->end.clear();
    within_->setEnabled(false);
    tvar_->clear();
    missing_->clear();
    values_->tvar.clear();
    values_->missing.clear();
    case_->setCurrentIndex(reset_case_item());
    within_->setChecked(false);
}

void HaverOptionsDialog::accept()
{
    haver_options_form f;
    f.start = start_->text().toUtf8().toStdString();
    f.end = end_->text().toUtf8().toStdString();
    f.within = within_->isChecked();
    f.tvar = tvar_->text().toUtf8().toStdString();
    f.missing = missing_->text().toUtf8().toStdString();
    f.case_item = case_->currentIndex();
    f.agg_item = agg_->currentIndex();
    const char *key = nullptr, *detail = nullptr;
    switch (host_haver_options_accept(values_, f, host_pref_import_case())) {
    case HAVER_OPT_OK: QDialog::accept(); return;
    case HAVER_OPT_BAD_DATE: key = "IMPORT_HAVER_MSGBOX_INVALID_START_DATE.WIN"; break;
    case HAVER_OPT_RANGE_FREQ: key = "IMPORT_HAVER_MSGBOX_INVALID_DATE_RANGE_FREQ.WIN"; break;
    case HAVER_OPT_RANGE_ORDER: key = "IMPORT_HAVER_MSGBOX_INVALID_DATE_RANGE_END_START.WIN"; break;
    case HAVER_OPT_TVAR: key = "IMPORT_HAVER_MSGBOX_INVALID_TIME_VAR_1.WIN"; break;
    case HAVER_OPT_TVAR_RESERVED:
        key = "IMPORT_HAVER_MSGBOX_INVALID_TIME_VAR_1.WIN";
        detail = "IMPORT_HAVER_MSGBOX_INVALID_TIME_VAR_2.WIN";
        break;
    case HAVER_OPT_MISSING: key = "IMPORT_HAVER_MSGBOX_INVALID_MISSING_VALUE.WIN"; break;
    }
    const QByteArray text = ui_ex(key).toUtf8();
    const QByteArray more = detail ? ui_ex(detail).toUtf8() : QByteArray();
    gui_msgbox(GUI_MB_ERROR, this, text.constData(), detail ? more.constData() : nullptr, nullptr);
}
