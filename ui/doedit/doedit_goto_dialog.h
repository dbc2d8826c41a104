// The do-file editor view's Go To Line dialog (command 38771): a modeless
// dialog that moves the caret to a line, corrected into the text's lines,
// and that opens again where the user left it.
#pragma once
#include <QDialog>
#include <QPoint>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QsciScintilla;

enum : int { DOEDIT_ID_GO_TO_LINE = 38771 };

class CDoEditorGoToLineDlg : public QDialog {
    Q_OBJECT
public:
    // One object per view; its window is shown and hidden as needed.
    explicit CDoEditorGoToLineDlg(QsciScintilla *view);

    // Shows the dialog (algorithm of command 38771): brought forward when
    // already shown, else initialised from the view and placed, centred on
    // the view the first time, where it was left afterwards.
    void showForView();
    // Moves the caret to the line in the field, corrected into 1 .. the
    // line count (the corrected value is shown), then closes, reselects
    // the field or gives the editor the focus as the switches say.
    void go();

    int line() const { return line_; }
    int lineCount() const { return lineCount_; }
    QPoint rememberedPosition() const { return position_; }
    bool closeAfterGo = true;
    bool reselectAfterGo = false;

    QLineEdit *field() const { return field_; }
    QLabel *label() const { return label_; }
    QPushButton *goButton() const { return go_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void initialise();
    void fieldChanged(const QString &text);
    void remember();

    QPointer<QsciScintilla> view_;
    QLabel *label_;
    QLineEdit *field_;
    QPushButton *go_;
    QPushButton *cancel_;
    int line_ = 1;
    int lineCount_ = 1;
    QPoint position_{-1, -1};
};
