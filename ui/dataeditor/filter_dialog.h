// The Data Editor's Filter Observations dialog: an if expression and an in
// range (typed, or as From and To observation numbers) that the grid shows
// its rows by. The dialog runs no command: it checks both texts with the
// kernel's syntax parser and hands them to the grid's observation filter,
// which keeps them, evaluates and redraws. Modeless; hidden by Close and
// shown again by the next opening. A 50 ms timer keeps Apply Filter,
// Remove Filter and the live-filtering box in step with the grid.
#pragma once
#include <cstdint>

#include <QDialog>
#include <QString>

#include "ui/shell/gui_ui_helpers.h"

class QCheckBox;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

// The most observations the dialog handles: the dataset's, at most
// 2,147,483,620.
int64_t de_filter_limit();
// Whether the text begins with the keyword as a word of its own: the
// keyword followed by a blank or by nothing (so "ifx>3" has no "if").
bool de_filter_has_keyword(const QString &text, const char *keyword);
// The text trimmed, with a leading keyword and the blanks after it taken off.
QString de_filter_strip_keyword(const QString &text, const char *keyword);
// The texts as the grid receives them: empty, or with the keyword.
QString de_filter_if_text(const QString &expression);
QString de_filter_in_text(const QString &range);

class CDataEditorFilterDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDataEditorFilterDlg(QWidget *frame);

    // Loads the dialog from the grid's if and in texts (keywords taken off);
    // "Use in-range qualifier" chosen; From and To keep their values.
    void SetFilter(const QString &if_text, const QString &in_text);
    QString GetIfExpression() const;
    QString GetInRange() const;
    // Checks both texts and hands them to the grid (Apply Filter, Enter).
    void Apply();
    void Remove();
    // The timer's step: the buttons and the live box follow the grid.
    void Poll();

    QLineEdit *expression = nullptr, *range = nullptr, *from = nullptr, *to = nullptr;
    QSpinBox *from_spin = nullptr, *to_spin = nullptr;
    QRadioButton *use_range = nullptr, *by_obs = nullptr;
    QPushButton *builder = nullptr, *apply = nullptr, *remove = nullptr, *close = nullptr;
    QCheckBox *live = nullptr;
    QLabel *expression_label = nullptr, *from_label = nullptr, *to_label = nullptr;
    QGroupBox *group = nullptr;

protected:
    // Enter applies (as OK would); Escape hides the dialog.
    void accept() override;
    void keyPressEvent(QKeyEvent *e) override;
    // Up and Down in the From and To boxes step the box's number.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void FollowRadios();
    void FromChanged();
    void ToChanged();
    void LiveClicked(bool on);
    void OpenBuilder();

    QTimer *timer_ = nullptr;
    gui_tooltip_slot tips_[4];
};

// Opens the dialog of the frame (made on first use, centred on the frame),
// loaded from the grid's filter, shown and focused; nothing without a grid.
CDataEditorFilterDlg *de_show_filter_dialog(QWidget *frame, CDataEditorFilterDlg **kept);
