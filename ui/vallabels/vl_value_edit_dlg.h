// The single value editor: adds one value to a value-label set, or changes
// the text of one value, and submits the matching label define command on
// OK (, add for a new value, , modify for one the set has). Edit mode (a
// value or a text given) keeps the value fixed; add mode (both empty) lets
// the user type it.
#pragma once
#include <string>

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CVLabelValueEditDlg : public QDialog {
    Q_OBJECT
public:
    CVLabelValueEditDlg(const std::string &label_name, const std::string &value, const std::string &text,
                        QWidget *owner);

    bool Adding() const { return adding_; }
    QLineEdit *ValueBox() const { return value_; }
    QPlainTextEdit *TextBox() const { return text_; }
    QPushButton *OkButton() const { return ok_; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    std::string name_;
    bool adding_ = false;
    bool bracketed_ = false;
    QLineEdit *value_ = nullptr;
    QPlainTextEdit *text_ = nullptr;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr;
};
