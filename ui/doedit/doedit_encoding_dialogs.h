// The two dialogs that name the encoding of a do-file editor text that is
// not UTF-8, and the two flows of the view that show them: the check right
// after a file is opened and the Convert to UTF-8 command (33416).
#pragma once
#include <QDialog>
#include <QString>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QsciScintilla;

enum : int { DOEDIT_ID_CONVERT_TO_UTF8 = 33416 };

// Comes up on its own after a file that is not UTF-8 was opened: the
// twelve common encodings in a drop-down list sorted by label, starting
// with the last one chosen, and a box that silences the check for good.
class CDoEditOpenEncodingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDoEditOpenEncodingDlg(QWidget *parent = nullptr);
    // After OK: the chosen converter name (empty when none was selected).
    QString encoding() const { return chosen_; }
    QComboBox *encodingList() const { return list_; }
    QCheckBox *silenceBox() const { return silence_; }

    void accept() override;

private:
    QComboBox *list_;
    QCheckBox *silence_;
    QString chosen_;
};

// The table of every encoding the editor converts from, filtered by what
// the user types; its one input and output is the current encoding.
class CEncodingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CEncodingsDlg(QWidget *parent = nullptr);
    // Set before the dialog runs: the row with this converter name (exact)
    // is focused. After OK: the focused row's converter name.
    void setEncoding(const QString &encoding);
    QString encoding() const { return current_; }

    QLineEdit *filterEdit() const { return filter_; }
    QTreeWidget *report() const { return report_; }
    QLabel *messageLine() const { return message_; }
    QPushButton *okButton() const { return ok_; }
    QLabel *emptyText() const { return empty_; }

    void accept() override;

private:
    void applyFilter(const QString &text);
    void updateMessage();

    QLineEdit *filter_;
    QTreeWidget *report_;
    QLabel *message_;
    QLabel *empty_;
    QPushButton *ok_;
    QString current_;
};

// The check after a file was opened: unless silenced by the window setting
// "DoNotPromptNoUTF8", text that is not valid UTF-8 brings up the open
// dialog; on OK the whole text is converted from the chosen encoding and
// replaces the editor's text. True when the user answered OK.
bool doedit_check_utf8_after_open(QsciScintilla *view);

// Convert to UTF-8: text that is not valid UTF-8 brings up the table of
// encodings; on OK the text is converted from the chosen one. Text that is
// UTF-8 already gets a warning that says so.
void doedit_convert_view_to_utf8(QsciScintilla *view);

// The open-encoding dialog over view with message (empty: its own) and its
// do-not-ask-again box hidden when hide_check, or the view hooks' stand-in;
// true on OK with the chosen encoding (empty when none was selected).
bool doedit_ask_open_encoding(QsciScintilla *view, const std::string &message, bool hide_check,
                              std::string *encoding);
// The encodings table over view with preselect focused, or the view hooks'
// stand-in; true on OK with the chosen encoding.
bool doedit_ask_encoding(QsciScintilla *view, const std::string &preselect, std::string *choice);

// Replaces the component's whole text with UTF-8 bytes as one edit that
// can be undone (zero bytes included); the caret goes to the start.
void doedit_replace_text(QsciScintilla *view, const std::string &text);
