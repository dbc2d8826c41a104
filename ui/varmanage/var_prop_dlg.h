// The Variables Manager's properties panel: the name, label, storage type,
// display format and value label of the variables selected in the list,
// and their notes count. Typing changes only the panel; Enter or Apply
// turns the edits into one batch of commands handed to the kernel like
// typed lines, and the refresh after them fills the panel again from the
// kernel's values.
//
// The command builders check one value each, explain a refusal in an error
// box owned by the window's frame and otherwise build the command; they
// never submit anything.
#pragma once
#include <string>

#include <QString>
#include <QWidget>

class CVariableEditorView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CVarPropDlg : public QWidget {
    Q_OBJECT
public:
    explicit CVarPropDlg(QWidget *parent);

    // Fills the panel from the rows selected in the list, and keeps the
    // list for Reset, stepping and re-enabling.
    void FillFromSelection(CVariableEditorView *list);
    // Enabled follows the kernel: disabled while it runs a command,
    // enabled and refilled when it is ready again.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }
    // True when an editable control holds a text other than the fill's.
    bool IsChanged() const;
    // Applies the edits; false when a check refused one (its message was
    // shown and nothing was submitted).
    bool Apply();
    // Before an action that would lose unapplied edits: Apply (goes on
    // only when applying succeeds), Don't apply (goes on, the edits stay)
    // or Cancel (stops). True to go on.
    bool ConfirmUnapplied();
    void UpdateButtons();
    void OnPrev();
    void OnNext();
    void OnManageValueLabels();
    void OnManageNotes();
    void OnCreateFormat();

    // The controls, for the window and for tests.
    QLineEdit *NameEdit() const { return name_; }
    QLineEdit *LabelEdit() const { return label_; }
    QComboBox *TypeCombo() const { return type_; }
    QLineEdit *FormatEdit() const { return format_; }
    QComboBox *ValueLabelCombo() const { return vallab_; }
    QLineEdit *NotesEdit() const { return notes_; }
    QPushButton *ApplyButton() const { return apply_; }
    QPushButton *ResetButton() const { return reset_; }
    QPushButton *PrevButton() const { return prev_; }
    QPushButton *NextButton() const { return next_; }
    QPushButton *CreateButton() const { return create_; }
    QPushButton *ManageLabelsButton() const { return manage_vl_; }
    QPushButton *ManageNotesButton() const { return manage_notes_; }
    int SelectedCount() const { return selected_count_; }

    // The builders (window: whose frame owns the message boxes). Each
    // returns 0 with the command in *out, or its code after a message.
    static int ApplyName(QWidget *w, const std::string &old_name, const std::string &new_name, std::string *out);
    static int ApplyLabel(const std::string &name, const std::string &label, std::string *out);
    static int ApplyType(QWidget *w, const std::string &list, const std::string &type, bool strings, std::string *out);
    static int ApplyFormat(QWidget *w, const std::string &list, const std::string &format, std::string *out);
    static int ApplyValueLabel(QWidget *w, const std::string &list, const std::string &name, std::string *out);
    // 0 when the listed variables are of one kind (*strings tells which),
    // 109 when strings and numbers are mixed, 909 without work memory.
    static int VarlistKind(const std::string &list, const std::string &format, bool *strings);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    int FocusedRow() const;
    // Moves the list's focus to the shown row (none when it is outside the
    // list) and fills the panel again.
    void StepTo(int row);
    void EnableControl(QWidget *w, bool on);
    void DisableAll();
    void SetComboText(QComboBox *c, const QString &text);

    QLabel *captions_[6] = {};
    QLineEdit *name_ = nullptr, *label_ = nullptr, *format_ = nullptr, *notes_ = nullptr;
    QComboBox *type_ = nullptr, *vallab_ = nullptr;
    QPushButton *create_ = nullptr, *manage_vl_ = nullptr, *manage_notes_ = nullptr, *apply_ = nullptr,
                *reset_ = nullptr, *prev_ = nullptr, *next_ = nullptr;
    CVariableEditorView *list_ = nullptr;
    int selected_count_ = 0;
    QString shown_name_, shown_type_, shown_label_, shown_format_, shown_vallab_;
    bool has_string_ = false, has_numeric_ = false;
    bool enabled_ = true;
    bool filling_ = false;
};
