// The format builders: see the header.
#include "ui/formats/format_dlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <vector>

#include "include/korva/host/files.h"
#include "include/korva/host/format.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

constexpr int CALENDAR_MAX = 128;   // characters of the calendar name used
constexpr int WIDTH_READ_MAX = 7;   // characters of the string width used

// The builders' number fields (width, decimals): a number-only field with
// spin arrows. The arrows step within the range; what the user types, at
// most WIDTH_READ_MAX digits, stays as typed when it is empty or outside
// the range (a spin box would put its last number back on leaving the
// field or on Return), and the format follows the text: the builders do
// not check their result, whose user does.
class FormatNumberField : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // Makes the protected line edit reachable, so that the dialogs can connect to its textChanged
    // and set_field_number can write a number outside the range.
    QLineEdit *field() const { return lineEdit(); }

protected:
    // Invalid refuses the keystroke, Intermediate lets the text stand without making it the box's
    // value. With the range 1 to 100, "50" is Acceptable, "" and "500" are Intermediate, "-1" and
    // an eighth digit are Invalid. Seven digits fit an int, so toInt fails here only for empty
    // text.
    QValidator::State validate(QString &text, int &) const override
    {
        if (text.size() > WIDTH_READ_MAX)
            return QValidator::Invalid;
        for (QChar c : text)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QValidator::Invalid;
        bool ok = false;
        const int v = text.toInt(&ok);
        return ok && v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    // The base handler interprets the text on leaving and would replace an empty or outside
    // number, so it runs only for acceptable text.
    void focusOutEvent(QFocusEvent *e) override
    {
        if (hasAcceptableInput()) {
            QSpinBox::focusOutEvent(e);
            return;
        }
        // The spin box takes the focus for its line edit; with the base handler skipped, the event
        // has to be handed on here or the field would go on looking focused.
        QCoreApplication::sendEvent(lineEdit(), e);
        QWidget::focusOutEvent(e);
    }
    void showEvent(QShowEvent *e) override
    {
        // Showing would put the last value in the range back into the
        // field, over a number that was set outside it.
        const QString text = lineEdit()->text();
        QSpinBox::showEvent(e);
        // For %500s the value is still 12 while the text says 500: the base writes 12 and this
        // puts 500 back. Equal text is left alone.
        if (lineEdit()->text() != text)
            lineEdit()->setText(text);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Return goes on to the dialog's default button with the text kept.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !hasAcceptableInput()) {
            // An ignored key event travels up to the parent, which is how the dialog gets to see
            // Return and press its default button.
            e->ignore();
            return;
        }
        QSpinBox::keyPressEvent(e);
    }
};

// The number a field's text gives (its first WIDTH_READ_MAX characters),
// or -1 when the text is no number.
int field_number(const QSpinBox *box)
{
    // The text is read rather than value(), because value() keeps the last number inside the
    // range: with "500" typed over 12 in a field up to 244, this gives 500 and value() still 12.
    // Empty text gives -1, which the callers' comparisons treat as no number yet.
    bool ok = false;
    const int n = box->cleanText().left(WIDTH_READ_MAX).toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

// Puts a number into a field: the spin arrows keep to their range, but a
// number from the current format outside it (%200.0g, %500s) is shown as
// it is, so that the format composed from the field is the one it came
// from.
void set_field_number(QSpinBox *box, int n)
{
    // The cast below holds only because the boxes passed in are created as FormatNumberField in
    // the two constructors; a plain QSpinBox must not be passed here. Writing the text leaves
    // value() as it was, so code that needs the shown number has to go through field_number or
    // cleanText.
    if (n >= box->minimum() && n <= box->maximum())
        box->setValue(n);
    else
        static_cast<FormatNumberField *>(box)->field()->setText(QString::number(n));
}

// A sample: the text the list shows and the detail that follows the type
// letters in the format.
struct format_sample {
    const char *shown;
    const char *detail;
};

// The position in a table is also the row in the samples list: FillSamples adds the entries in
// order, and ComposeFormat and MatchSample index by row. The first entry has an empty detail, so
// the row selected by default composes the bare format, such as %tc.
const std::vector<format_sample> CLOCK_SAMPLES = {
    {"07apr2009 13:46:01", ""},
    {"Apr 07, 2009 13:46:01", "Mon_DD,_CCYY_HH:MM:SS"},
    {"April 07, 2009 13:46:01", "Month_DD,_CCYY_HH:MM:SS"},
    {"Apr 7, 2009 13:46", "Mon_dd,_CCYY_HH:MM"},
    {"April 7, 2009 13:46:01", "Month_dd,_CCYY_HH:MM:SS"},
    {"April 7, 2009 13:46:01.001", "Month_dd,_CCYY_HH:MM:SS.sss"},
    {"04/30/2009 13:46:01", "NN/DD/CCYY_HH:MM:SS"},
    {"2009-04-30 1:46 PM", "CCYY-NN-DD_hh:MM_AM"},
};
const std::vector<format_sample> DAILY_SAMPLES = {
    {"07apr2009", ""},
    {"Apr 07, 2009", "Mon_DD,_CCYY"},
    {"April 07, 2009", "Month_DD,_CCYY"},
    {"Apr 7, 2009", "Mon_dd,_CCYY"},
    {"April 7, 2009", "Month_dd,_CCYY"},
    {"04/30/2009", "NN/DD/CCYY"},
    {"30/04/2009", "DD/NN/CCYY"},
    {"2009-04-30", "CCYY-NN-DD"},
};
const std::vector<format_sample> WEEKLY_SAMPLES = {
    {"2009w18", ""}, {"2009-18", "CCYY-ww"}, {"18-2009", "ww-CCYY"}};
// In the details an underscore shows as a space and an exclamation mark keeps the next letter as
// it is: Month_CCYY shows "April 2009", CCYY!mNN shows "2009m04".
const std::vector<format_sample> MONTHLY_SAMPLES = {
    {"2009m4", ""},          {"April 2009", "Month_CCYY"}, {"Apr 2009", "Mon_CCYY"},
    {"04/2009", "NN/CCYY"}, {"2009-04", "CCYY-NN"},       {"2009m04", "CCYY!mNN"},
};
const std::vector<format_sample> QUARTERLY_SAMPLES = {
    {"2009q2", ""}, {"Q2-2009", "!Qq-CCYY"}, {"2009-Q2", "CCYY-!Qq"}, {"2009-2", "CCYY-q"}};
const std::vector<format_sample> HALFYEARLY_SAMPLES = {
    {"2009h1", ""}, {"2009-1", "CCYY-h"}, {"2009H1", "CCYY!Hh"}};
const std::vector<format_sample> YEARLY_SAMPLES = {{"2009", ""}, {"2009 AD", "CCYY_!A!D"}};
const std::vector<format_sample> NO_SAMPLES;

// Returns a reference to a table that lives as long as the program, so callers may hold on to it.
// Business dates share the daily table, which Init relies on when it matches a business format as
// a daily one. The numeric row gets the empty table.
const std::vector<format_sample> &samples_of(int row)
{
    switch (row) {
    case FORMAT_ROW_CLOCK: return CLOCK_SAMPLES;
    case FORMAT_ROW_DAILY:
    case FORMAT_ROW_BUSINESS: return DAILY_SAMPLES;
    case FORMAT_ROW_WEEKLY: return WEEKLY_SAMPLES;
    case FORMAT_ROW_MONTHLY: return MONTHLY_SAMPLES;
    case FORMAT_ROW_QUARTERLY: return QUARTERLY_SAMPLES;
    case FORMAT_ROW_HALFYEARLY: return HALFYEARLY_SAMPLES;
    case FORMAT_ROW_YEARLY: return YEARLY_SAMPLES;
    default: return NO_SAMPLES;
    }
}

// The format prefix of the date rows after "%" (and "-").
const char *date_prefix(int row)
{
    // Clock and business formats have no prefix here because ComposeFormat writes theirs itself:
    // the clock's depends on the leap-seconds box, the business one is followed by a calendar
    // name.
    switch (row) {
    case FORMAT_ROW_DAILY: return "td";
    case FORMAT_ROW_WEEKLY: return "tw";
    case FORMAT_ROW_MONTHLY: return "tm";
    case FORMAT_ROW_QUARTERLY: return "tq";
    case FORMAT_ROW_HALFYEARLY: return "th";
    case FORMAT_ROW_YEARLY: return "ty";
    default: return "";
    }
}

// True when the format parses in the mode.
bool parses(const std::string &format, int mode, fmt_spec *parsed = nullptr)
{
    // The host call reports success as 0, hence the comparison. Callers that only want the verdict
    // leave parsed null.
    return host_fmt_parse(format.c_str(), mode, parsed) == 0;
}

// The text after "%", the sign of a left-justified format, and the letters
// t and the date type ("%-tdCCYY-NN-DD" gives "CCYY-NN-DD").
std::string date_detail(const std::string &format)
{
    // Each step checks the length before it moves on, so p is at most the size and substr, which
    // throws beyond that, returns an empty string for "%" or "%td". The letter t is optional, but
    // the letter after it is skipped whatever it is, so tc and tC are treated alike.
    size_t p = format.find('%');
    if (p == std::string::npos)
        return std::string();
    ++p;
    if (p < format.size() && (format[p] == '-' || format[p] == '~'))
        ++p;
    if (p < format.size() && format[p] == 't')
        ++p;
    if (p < format.size())
        ++p;
    return format.substr(p);
}

bool left_justified(const std::string &format)
{
    const size_t p = format.find('%');
    return p != std::string::npos && p + 1 < format.size() && format[p + 1] == '-';
}

// The characters right after "%" (after "%-" when left-justified).
std::string after_percent(const std::string &format)
{
    // Lets Init look at the start of a format without minding the sign: "%-09.2f" gives "09.2f",
    // whose 0 means leading zeros, and "%-tC" gives "tC".
    size_t p = format.find('%');
    if (p == std::string::npos)
        return std::string();
    ++p;
    if (p < format.size() && format[p] == '-')
        ++p;
    return format.substr(p);
}

// The order of the items is fixed: index 0 is left and 1 is right, and both ComposeFormat methods
// and the code that loads a format use these numbers.
QComboBox *justification_list(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItem(gui_text_ui_ex("FORMAT_JUSTIFICATION_LEFT"));
    c->addItem(gui_text_ui_ex("FORMAT_JUSTIFICATION_RIGHT"));
    return c;
}

}  // namespace

// ---------------------------------------------------------------- numeric

CVarPropFormatDlg::CVarPropFormatDlg(int kind, const std::string &current, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CVarPropFormatDlg"));
    setWindowTitle(gui_text_ui_ex("FORMAT_TITLE"));

    auto *type_label = new QLabel(gui_text_ui_ex("FORMAT_LBL_TYPE_OF_DATA"), this);
    types_ = new QListWidget(this);
    // The order must stay that of the FORMAT_ROW_ constants, since the current row of this list is
    // compared with them directly.
    for (const char *key : {"FORMAT_TYPELIST_NUMERIC", "FORMAT_TYPELIST_CLOCK", "FORMAT_TYPELIST_DAILY",
                            "FORMAT_TYPELIST_WEEKLY", "FORMAT_TYPELIST_MONTHLY", "FORMAT_TYPELIST_QUARTERLY",
                            "FORMAT_TYPELIST_BIANNUAL", "FORMAT_TYPELIST_ANNUAL", "FORMAT_TYPELIST_BUSINESS_DATE"})
        types_->addItem(gui_text_ui_ex(key));
    samples_label_ = new QLabel(gui_text_ui_ex("FORMAT_LBL_SAMPLES"), this);
    samples_ = new QListWidget(this);

    numeric_group_ = new QGroupBox(gui_text_ui_ex("FORMAT_LBL_NUMERIC_TYPE"), this);
    general_ = new QRadioButton(gui_text_ui_ex("FORMAT_RAD_GENERAL_NUM"), numeric_group_);
    fixed_ = new QRadioButton(gui_text_ui_ex("FORMAT_RAD_FIXED_NUM"), numeric_group_);
    exponential_ = new QRadioButton(gui_text_ui_ex("FORMAT_RAD_EXPONENTIAL_NUM"), numeric_group_);
    auto *radios = new QVBoxLayout(numeric_group_);
    radios->addWidget(general_);
    radios->addWidget(fixed_);
    radios->addWidget(exponential_);

    auto *props = new QGroupBox(gui_text_ui_ex("FORMAT_LBL_FORMAT_PROPERTIES"), this);
    justify_label_ = new QLabel(gui_text_ui_ex("FORMAT_LBL_JUSTIFICATION"), props);
    justify_ = justification_list(props);
    calendar_label_ = new QLabel(gui_text_ui_ex("FORMAT_LBL_CALENDAR"), props);
    calendar_ = new QComboBox(props);
    calendar_->setEditable(true);
    calendar_->setInsertPolicy(QComboBox::InsertAlphabetically);
    width_label_ = new QLabel(gui_text_ui_ex("FORMAT_LBL_TOTAL_DIGITS"), props);
    // The local variable keeps the derived type, which the connections to field() further down
    // need.
    auto *width = new FormatNumberField(props);
    width_ = width;
    width_->setRange(1, 100);
    decimals_label_ = new QLabel(gui_text_ui_ex("FORMAT_LBL_DIGITS_RT_OF_DECIMAL"), props);
    auto *decimals = new FormatNumberField(props);
    decimals_ = decimals;
    // The upper limits differ by one so that the width can stay above the decimals: 99 decimals
    // push the width to 100, still in its range.
    decimals_->setRange(0, 99);
    leap_ = new QCheckBox(gui_text_ui_ex("FORMAT_CHK_ACCOUNT_LEAPSEC"), props);
    european_ = new QCheckBox(gui_text_ui_ex("FORMAT_CHK_USE_EUROPEAN_COMMAS"), props);
    commas_ = new QCheckBox(gui_text_ui_ex("FORMAT_CHK_USE_COMMAS_OUTPUT"), props);
    zeros_ = new QCheckBox(gui_text_ui_ex("FORMAT_CHK_PAD_W_ZEROS"), props);
    auto *grid = new QGridLayout(props);
    // The calendar shares the justification's place, the leap-seconds box
    // the width's.
    grid->addWidget(justify_label_, 0, 0);
    grid->addWidget(justify_, 0, 1);
    grid->addWidget(calendar_label_, 1, 0);
    grid->addWidget(calendar_, 1, 1);
    grid->addWidget(width_label_, 2, 0);
    grid->addWidget(width_, 2, 1);
    grid->addWidget(leap_, 3, 0, 1, 2);
    grid->addWidget(decimals_label_, 4, 0);
    grid->addWidget(decimals_, 4, 1);
    grid->addWidget(european_, 5, 0, 1, 2);
    grid->addWidget(commas_, 6, 0, 1, 2);
    grid->addWidget(zeros_, 7, 0, 1, 2);
    grid->setRowStretch(8, 1);

    customize_ = new QCheckBox(gui_text_ui_ex("FORMAT_CHK_CUSTOMIZE_FORMAT"), this);
    result_ = new QLineEdit(this);
    result_->setObjectName(QStringLiteral("formatText"));
    result_->setMaxLength(FORMAT_RESULT_MAX);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(gui_text_ui_ex("BTN_OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(gui_text_ui_ex("BTN_CANCEL"), QDialogButtonBox::RejectRole);

    auto *left = new QVBoxLayout;
    left->addWidget(type_label);
    left->addWidget(types_, 1);
    left->addWidget(samples_label_);
    left->addWidget(samples_, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(numeric_group_);
    right->addWidget(props, 1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(columns, 1);
    auto *custom = new QHBoxLayout;
    custom->addWidget(customize_);
    custom->addWidget(result_, 1);
    v->addLayout(custom);
    v->addWidget(buttons);

    connect(types_, &QListWidget::currentRowChanged, this, &CVarPropFormatDlg::OnTypeChanged);
    connect(samples_, &QListWidget::currentRowChanged, this, &CVarPropFormatDlg::ComposeFormat);
    // clicked comes from the user only, not from setChecked, so code that checks a radio button
    // has to call OnNumericType itself, as Init does.
    for (QRadioButton *r : {general_, fixed_, exponential_})
        connect(r, &QRadioButton::clicked, this, &CVarPropFormatDlg::OnNumericType);
    // The arrows change the value (and the field's text, silently); what
    // is typed changes the text, also to no number of the range (emptied,
    // say, or a wide format's width), which changes no value: the format
    // follows the text itself.
    connect(width_, &QSpinBox::valueChanged, this, &CVarPropFormatDlg::OnWidthChanged);
    connect(decimals_, &QSpinBox::valueChanged, this, &CVarPropFormatDlg::OnDecimalsChanged);
    // A typed number in the range reaches the slot twice, once through the value and once through
    // the text. That is harmless: after the first run width and decimals agree, and the second
    // composes the same text.
    connect(width->field(), &QLineEdit::textChanged, this, &CVarPropFormatDlg::OnWidthChanged);
    connect(decimals->field(), &QLineEdit::textChanged, this, &CVarPropFormatDlg::OnDecimalsChanged);
    for (QCheckBox *c : {european_, commas_, zeros_, leap_})
        connect(c, &QCheckBox::toggled, this, &CVarPropFormatDlg::ComposeFormat);
    connect(justify_, &QComboBox::currentIndexChanged, this, &CVarPropFormatDlg::ComposeFormat);
    connect(calendar_, &QComboBox::editTextChanged, this, &CVarPropFormatDlg::ComposeFormat);
    // Choosing the name already shown changes no text, so editTextChanged would stay silent; the
    // direct call composes the format in that case too.
    connect(calendar_, &QComboBox::activated, this, [this](int i) {
        calendar_->setEditText(calendar_->itemText(i));
        ComposeFormat();
    });
    // Only enables or disables the field: switching the box off does not recompose, so the text
    // stays until another control changes.
    connect(customize_, &QCheckBox::toggled, result_, &QLineEdit::setEnabled);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Comes last because Init relies on the connections: its row and value changes run the same
    // slots as the user's.
    Init(kind, current);
}

// The text field is the single source of the result, whether its text was composed, kept from the
// current format or typed by hand.
QString CVarPropFormatDlg::Result() const { return result_->text().left(FORMAT_RESULT_MAX); }

// Shows the separator and zeros boxes regardless of the number type, so for the numeric row
// OnNumericType has to run afterwards to hide those that do not apply.
void CVarPropFormatDlg::SetNumericVisible(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{numeric_group_, width_label_, width_, decimals_label_,
                                                       decimals_, european_, commas_, zeros_})
        w->setVisible(on);
}

void CVarPropFormatDlg::FillSamples(int row)
{
    // clear and setCurrentRow would otherwise emit currentRowChanged and compose from a list that
    // is only partly filled. OnTypeChanged composes once the list is complete.
    const QSignalBlocker block(samples_);
    samples_->clear();
    for (const format_sample &s : samples_of(row))
        samples_->addItem(QString::fromUtf8(s.shown));
    if (samples_->count() > 0)
        samples_->setCurrentRow(0);
}

void CVarPropFormatDlg::OnTypeChanged()
{
    const int row = types_->currentRow();
    // A row of -1, nothing selected, counts as numeric, and ComposeFormat makes the same choice.
    const bool numeric = row == FORMAT_ROW_NUMERIC || row < 0;
    samples_label_->setVisible(!numeric);
    samples_->setVisible(!numeric);
    leap_->setVisible(row == FORMAT_ROW_CLOCK);
    SetNumericVisible(numeric);
    if (numeric) {
        OnNumericType();
    } else {
        FillSamples(row);
    }
    // Business formats are composed without the minus sign, so the justification gives way to the
    // calendar.
    const bool business = row == FORMAT_ROW_BUSINESS;
    justify_label_->setVisible(!business);
    justify_->setVisible(!business);
    calendar_label_->setVisible(business);
    calendar_->setVisible(business);
    ComposeFormat();
}

void CVarPropFormatDlg::OnNumericType()
{
    // Thousands separators go with general and fixed formats, leading
    // zeros with fixed ones only.
    const bool exponential = exponential_->isChecked();
    const bool fixed = fixed_->isChecked();
    const bool numeric = types_->currentRow() <= FORMAT_ROW_NUMERIC;
    // The enabled state is what ComposeFormat reads, as isVisible is still false while Init
    // composes before the dialog is shown. A disabled box keeps its tick: leading zeros ticked for
    // fixed drop out under general and return with fixed.
    commas_->setEnabled(!exponential);
    commas_->setVisible(numeric && !exponential);
    zeros_->setEnabled(fixed);
    zeros_->setVisible(numeric && fixed);
    ComposeFormat();
}

// Keeps the decimals below the width by lowering the decimals: width 5 with 7 decimals gives 4. An
// empty or zero width is passed over, or the decimals would be set to a negative number. The
// change calls OnDecimalsChanged, which finds 4 below 5 and adjusts nothing more, so the two slots
// do not chase each other.
void CVarPropFormatDlg::OnWidthChanged()
{
    const int width = field_number(width_), decimals = field_number(decimals_);
    if (width >= 1 && decimals >= width)
        set_field_number(decimals_, width - 1);
    ComposeFormat();
}

// The counterpart of OnWidthChanged, where the edited field wins and the width gives way: 9
// decimals with width 9 raise the width to 10. An empty width stays empty, while a width of 0 with
// 0 decimals becomes 1.
void CVarPropFormatDlg::OnDecimalsChanged()
{
    const int width = field_number(width_), decimals = field_number(decimals_);
    if (width >= 0 && decimals >= width)
        set_field_number(width_, decimals + 1);
    ComposeFormat();
}

// Rebuilds the whole format from the controls and writes it over the text field, even when the
// customize box is on, so a later choice replaces text typed by hand. The parts go in a fixed
// order: sign, zero, width, point or comma, decimals, type letter, c. Left, zeros, 12, 2 and fixed
// give "%-012.2f"; right, commas and no zeros give "%12.2fc".
void CVarPropFormatDlg::ComposeFormat()
{
    const int row = types_->currentRow() < 0 ? FORMAT_ROW_NUMERIC : types_->currentRow();
    QString f = QStringLiteral("%");
    if (row != FORMAT_ROW_BUSINESS && justify_->currentIndex() == 0)
        f += QLatin1Char('-');
    const std::vector<format_sample> &table = samples_of(row);
    // The row is -1 when the list is empty, and may be left over from a date type while the
    // numeric table is empty; the bounds check below turns both into no detail.
    const int sample = samples_->currentRow();
    const QString detail =
        sample >= 0 && sample < (int)table.size() ? QString::fromUtf8(table[(size_t)sample].detail) : QString();
    switch (row) {
    case FORMAT_ROW_NUMERIC:
        if (zeros_->isEnabled() && zeros_->isChecked())
            f += QLatin1Char('0');
        // Takes the text and not value(), so an emptied width or one outside the range goes into
        // the format as shown.
        f += width_->cleanText();
        f += european_->isEnabled() && european_->isChecked() ? QLatin1Char(',') : QLatin1Char('.');
        f += decimals_->cleanText();
        f += fixed_->isChecked() ? QLatin1Char('f') : exponential_->isChecked() ? QLatin1Char('e') : QLatin1Char('g');
        if (commas_->isEnabled() && commas_->isChecked())
            f += QLatin1Char('c');
        break;
    case FORMAT_ROW_CLOCK:
        f += leap_->isEnabled() && leap_->isChecked() ? QStringLiteral("tC") : QStringLiteral("tc");
        f += detail;
        break;
    case FORMAT_ROW_BUSINESS:
        // The colon separates the calendar from the detail and is left out when there is none: a
        // calendar named cal gives "%tbcal" or "%tbcal:CCYY-NN-DD".
        f += QStringLiteral("tb") + calendar_->currentText().left(CALENDAR_MAX);
        if (!detail.isEmpty())
            f += QLatin1Char(':') + detail;
        break;
    default:
        f += QLatin1String(date_prefix(row)) + detail;
        break;
    }
    result_->setText(f);
}

// The type's row must be selected first, so that the samples list holds the table searched here.
// The comparison is exact: "%tdCCYY-NN-DD" has the detail "CCYY-NN-DD" and selects row 7 of the
// daily samples. On false the selection stays as it was, and Init decides what to do with the
// format.
bool CVarPropFormatDlg::MatchSample(int row, const std::string &format)
{
    if (!parses(format, 3))
        return false;
    const std::string detail = date_detail(format);
    const std::vector<format_sample> &table = samples_of(row);
    for (size_t i = 0; i < table.size(); ++i)
        if (detail == table[i].detail) {
            samples_->setCurrentRow((int)i);
            return true;
        }
    return false;
}

void CVarPropFormatDlg::Init(int kind, const std::string &current)
{
    // The start state composes to "%9.0g", right-justified, which is what remains when the current
    // format cannot be read.
    width_->setValue(9);
    decimals_->setValue(0);
    justify_->setCurrentIndex(1);
    std::vector<std::string> calendars;
    host_file_list_bcal(calendars);
    for (const std::string &name : calendars)
        calendar_->addItem(QString::fromStdString(name));
    calendar_->model()->sort(0);
    // Adding the first item to an editable combo box also selects it and fills in its text, so the
    // field is emptied again after the names are in.
    calendar_->setEditText(QString());
    general_->setChecked(true);
    types_->setCurrentRow(FORMAT_ROW_NUMERIC);
    // Called outright so that the visibility of the controls is set even if selecting the row
    // caused no change signal.
    OnTypeChanged();
    customize_->setChecked(false);
    types_->setFocus();

    bool matched = false;
    fmt_spec parsed{};
    switch (kind) {
    case FMT_KIND_FIXED:
    case FMT_KIND_GENERAL:
    case FMT_KIND_EXP: {
        QRadioButton *r = kind == FMT_KIND_FIXED ? fixed_ : kind == FMT_KIND_EXP ? exponential_ : general_;
        r->setChecked(true);
        OnNumericType();
        // "%12.2fc" fills in 12 and 2 and ticks the commas, as its last letter is c. The leading
        // zero is looked for in the text, after the sign. A format that does not parse leaves the
        // start values with the chosen radio button.
        if (parses(current, 3, &parsed)) {
            set_field_number(width_, parsed.width);
            set_field_number(decimals_, parsed.decimals);
            european_->setChecked(parsed.decimal_comma != 0);
            commas_->setChecked(!current.empty() && current.back() == 'c');
            if (left_justified(current))
                justify_->setCurrentIndex(0);
            const std::string rest = after_percent(current);
            zeros_->setChecked(!rest.empty() && rest[0] == '0');
        }
        customize_->setChecked(false);
        break;
    }
    case FMT_KIND_TC_LEAP:
    case FMT_KIND_TC:
        types_->setCurrentRow(FORMAT_ROW_CLOCK);
        matched = MatchSample(FORMAT_ROW_CLOCK, current);
        if (left_justified(current))
            justify_->setCurrentIndex(0);
        // Tests for the prefix tC with its capital letter, since MatchSample skips the type letter
        // and cannot tell the two clock formats apart.
        leap_->setChecked(after_percent(current).rfind("tC", 0) == 0);
        break;
    case FMT_KIND_TD:
    case FMT_KIND_TW:
    case FMT_KIND_TM:
    case FMT_KIND_TQ:
    case FMT_KIND_TH:
    case FMT_KIND_TY: {
        // Needs the kinds from FMT_KIND_TD to FMT_KIND_TY to be consecutive and in the order of
        // the rows: FMT_KIND_TW is one further, which gives the weekly row.
        const int row = FORMAT_ROW_DAILY + (kind - FMT_KIND_TD);
        types_->setCurrentRow(row);
        matched = MatchSample(row, current);
        if (left_justified(current))
            justify_->setCurrentIndex(0);
        break;
    }
    case FMT_KIND_TB: {
        types_->setCurrentRow(FORMAT_ROW_BUSINESS);
        char name[BCAL_NAME_BUF] = {};
        const char *got = host_fmt_bcal_name(name, current.c_str());
        calendar_->setEditText(got ? QString::fromUtf8(name) : QStringLiteral("null"));
        const size_t colon = current.find(':');
        // What follows the colon is matched as a daily format: "%tbcal:CCYY-NN-DD" is tried as
        // "%tdCCYY-NN-DD" and selects row 7. Without a colon it becomes "%td" and matches the
        // first sample.
        matched = MatchSample(FORMAT_ROW_DAILY, "%td" + (colon == std::string::npos ? std::string()
                                                                                  : current.substr(colon + 1)));
        if (left_justified(current))
            justify_->setCurrentIndex(0);
        break;
    }
    default:
        break;
    }

    // Decides whether the controls or the current format fill the text field. Numeric formats are
    // always rebuilt from the controls, date formats only when a sample matched, because otherwise
    // composing would replace their detail with the selected sample's. The range check needs the
    // date kinds to lie between FMT_KIND_TC_LEAP and FMT_KIND_TB.
    bool recompose = kind == FMT_KIND_FIXED || kind == FMT_KIND_GENERAL || kind == FMT_KIND_EXP;
    if (kind >= FMT_KIND_TC_LEAP && kind <= FMT_KIND_TB && matched)
        recompose = true;
    if (kind == FMT_KIND_NONE && !parses(current, 1))
        recompose = true;
    // Overrides the tests above: a format that does not parse is never kept, and the composed one
    // takes its place.
    if (!parses(current, 3))
        recompose = true;
    if (recompose) {
        ComposeFormat();
    } else {
        // A valid format the choices cannot express is kept as it is.
        customize_->setChecked(true);
        result_->setText(QString::fromStdString(current));
    }
    // toggled fires only on a change, so with the box still off nothing has disabled the field
    // yet; this sets its state in both cases.
    result_->setEnabled(customize_->isChecked());
}

// ----------------------------------------------------------------- string

CVarPropFormatStrDlg::CVarPropFormatStrDlg(const std::string &current, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CVarPropFormatStrDlg"));
    setWindowTitle(gui_text_ui_ex("FORMAT_TITLE"));
    auto *props = new QGroupBox(gui_text_ui_ex("STRING_FORMAT_LBL_FORMAT_PROPERTIES"), this);
    justify_ = justification_list(props);
    auto *width = new FormatNumberField(props);
    width_ = width;
    width_->setRange(1, 244);
    auto *form = new QFormLayout(props);
    form->addRow(gui_text_ui_ex("STRING_FORMAT_LBL_JUSTIFICATION"), justify_);
    form->addRow(gui_text_ui_ex("STRING_FORMAT_LBL_TOTAL_CHARACTERS"), width_);
    customize_ = new QCheckBox(gui_text_ui_ex("STRING_FORMAT_CHK_CUSTOMIZE_FORMAT"), this);
    result_ = new QLineEdit(this);
    result_->setObjectName(QStringLiteral("formatText"));
    result_->setMaxLength(FORMAT_RESULT_MAX);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(gui_text_ui_ex("BTN_OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(gui_text_ui_ex("BTN_CANCEL"), QDialogButtonBox::RejectRole);
    auto *v = new QVBoxLayout(this);
    v->addWidget(props);
    auto *custom = new QHBoxLayout;
    custom->addWidget(customize_);
    custom->addWidget(result_, 1);
    v->addLayout(custom);
    v->addWidget(buttons);

    // Left and 12 are the start values, so a current format that does not parse as a string format
    // gives "%-12s".
    justify_->setCurrentIndex(0);
    width_->setValue(12);
    fmt_spec parsed{};
    if (parses(current, 2, &parsed)) {
        // A centred format keeps the left justification.
        if (parsed.justification == -1)
            justify_->setCurrentIndex(0);
        else if (parsed.justification == 1)
            justify_->setCurrentIndex(1);
        // A width beyond 244 is shown as text only, so the composed format keeps it.
        set_field_number(width_, parsed.width);
    }
    result_->setEnabled(false);
    // Called by hand because the signals are connected only after this; the settings above
    // therefore composed nothing.
    ComposeFormat();

    connect(justify_, &QComboBox::currentIndexChanged, this, &CVarPropFormatStrDlg::ComposeFormat);
    connect(width_, &QSpinBox::valueChanged, this, &CVarPropFormatStrDlg::ComposeFormat);
    connect(width->field(), &QLineEdit::textChanged, this, &CVarPropFormatStrDlg::ComposeFormat);
    connect(customize_, &QCheckBox::toggled, result_, &QLineEdit::setEnabled);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    justify_->setFocus();
}

QString CVarPropFormatStrDlg::Result() const { return result_->text().left(FORMAT_RESULT_MAX); }

void CVarPropFormatStrDlg::ComposeFormat()
{
    // Left with 12 gives "%-12s", right gives "%12s". The width comes from the text, so an emptied
    // field gives "%-s".
    QString f = QStringLiteral("%");
    if (justify_->currentIndex() == 0)
        f += QLatin1Char('-');
    f += width_->cleanText().left(WIDTH_READ_MAX) + QLatin1Char('s');
    result_->setText(f);
}

// ---------------------------------------------------------------- running

bool gui_numeric_format_dialog(QWidget *parent, const std::string &current, std::string *out)
{
    // The kind tells the dialog which type to open with; Init then takes the details from the text
    // itself.
    CVarPropFormatDlg dlg(host_fmt_kind(current.c_str()), current, parent);
    // Cancel leaves out untouched, so the caller's string is still the old one. A null out is
    // allowed and only drops the text.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (out)
        *out = dlg.Result().toStdString();
    return true;
}

bool gui_string_format_dialog(QWidget *parent, const std::string &current, std::string *out)
{
    // No kind is needed here, as the constructor parses the format itself and falls back to its
    // start values.
    CVarPropFormatStrDlg dlg(current, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (out)
        *out = dlg.Result().toStdString();
    return true;
}
