// The format builders: two modal dialogs that compose a display format
// from choices, one for numeric variables (numeric, date-time and date
// formats) and one for string variables. Each starts from the variable's
// current format, shows the text its choices give, and on OK hands that
// text back. Neither checks the text nor submits anything: the caller puts
// it into its format field and checks it when the edits are applied.
#pragma once
#include <string>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

// The most characters handed back (the result buffer holds 80 with the
// terminator).
constexpr int FORMAT_RESULT_MAX = 79;

// Rows of the type-of-data list.
enum format_type_row : int {
    FORMAT_ROW_NUMERIC = 0,
    FORMAT_ROW_CLOCK,
    FORMAT_ROW_DAILY,
    FORMAT_ROW_WEEKLY,
    FORMAT_ROW_MONTHLY,
    FORMAT_ROW_QUARTERLY,
    FORMAT_ROW_HALFYEARLY,
    FORMAT_ROW_YEARLY,
    FORMAT_ROW_BUSINESS,
};

class CVarPropFormatDlg : public QDialog {
    Q_OBJECT
public:
    // kind: the current format's kind (host_fmt_kind).
    CVarPropFormatDlg(int kind, const std::string &current, QWidget *parent);

    // The format text shown (the result OK hands back, at most 79 characters).
    QString Result() const;

    QListWidget *TypeList() const { return types_; }
    QListWidget *SampleList() const { return samples_; }
    QRadioButton *General() const { return general_; }
    QRadioButton *Fixed() const { return fixed_; }
    QRadioButton *Exponential() const { return exponential_; }
    QComboBox *Justification() const { return justify_; }
    QComboBox *Calendar() const { return calendar_; }
    QSpinBox *Width() const { return width_; }
    QSpinBox *Decimals() const { return decimals_; }
    QCheckBox *LeapSeconds() const { return leap_; }
    QCheckBox *European() const { return european_; }
    QCheckBox *Commas() const { return commas_; }
    QCheckBox *LeadingZeros() const { return zeros_; }
    QCheckBox *Customize() const { return customize_; }
    QLineEdit *FormatText() const { return result_; }

    // Writes the format the controls give into the format text.
    void ComposeFormat();

private:
    void OnTypeChanged();
    void OnNumericType();
    void OnWidthChanged();
    void OnDecimalsChanged();
    void SetNumericVisible(bool on);
    void FillSamples(int row);
    bool MatchSample(int row, const std::string &format);
    void Init(int kind, const std::string &current);

    QListWidget *types_ = nullptr, *samples_ = nullptr;
    QLabel *samples_label_ = nullptr, *justify_label_ = nullptr, *calendar_label_ = nullptr;
    QLabel *width_label_ = nullptr, *decimals_label_ = nullptr;
    QGroupBox *numeric_group_ = nullptr;
    QRadioButton *general_ = nullptr, *fixed_ = nullptr, *exponential_ = nullptr;
    QComboBox *justify_ = nullptr, *calendar_ = nullptr;
    QSpinBox *width_ = nullptr, *decimals_ = nullptr;
    QCheckBox *leap_ = nullptr, *european_ = nullptr, *commas_ = nullptr, *zeros_ = nullptr;
    QCheckBox *customize_ = nullptr;
    QLineEdit *result_ = nullptr;
};

class CVarPropFormatStrDlg : public QDialog {
    Q_OBJECT
public:
    CVarPropFormatStrDlg(const std::string &current, QWidget *parent);

    QString Result() const;
    QComboBox *Justification() const { return justify_; }
    QSpinBox *Width() const { return width_; }
    QCheckBox *Customize() const { return customize_; }
    QLineEdit *FormatText() const { return result_; }

    void ComposeFormat();

private:
    QComboBox *justify_ = nullptr;
    QSpinBox *width_ = nullptr;
    QCheckBox *customize_ = nullptr;
    QLineEdit *result_ = nullptr;
};

// Runs the numeric builder (kind from the current format) or the string
// builder modally over parent: true with the format in *out on OK; false,
// *out untouched, on Cancel.
bool gui_numeric_format_dialog(QWidget *parent, const std::string &current, std::string *out);
bool gui_string_format_dialog(QWidget *parent, const std::string &current, std::string *out);
