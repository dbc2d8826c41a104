// Find and replace in the do-file editor: the one find dialog of the
// process (Find 57636 and Replace 57641 forms; Find Next 57640 repeats the
// last search), with whole-word and regular-expression options that
// exclude each other, wrapping and replace-all in the selection, and the
// search operations it hands its requests to.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QsciScintilla;

enum : int {
    DOEDIT_ID_FIND = 57636,
    DOEDIT_ID_FIND_NEXT = 57640,
    DOEDIT_ID_REPLACE = 57641,
};

// What a search asks for.
struct doedit_search_request {
    QString find;
    QString replace;
    bool forward = true;
    bool match_case = false;
    bool whole_word = false;
    bool regexp = false;
    bool wrap = true;
};

// The last search of the process: what Find Next repeats and what a new
// find dialog starts with.
struct doedit_last_search_t {
    QString find;
    QString replace;
    bool forward = true;
    bool match_case = false;
    bool whole_word = false;
    bool regexp = false;
    bool wrap = true;
    bool any = false;   // a search was made
};
extern doedit_last_search_t doedit_last_search;

// Selects the next match from the selection (forward from its end, backward
// from its start), wrapping to the other end when asked. True when one was
// found; else the selection stays and the caller reports it.
bool doedit_search_find(QsciScintilla *view, const doedit_search_request &r);
// Replaces the selection when it is the match the request finds there,
// then selects the next match. True when a next match was selected.
bool doedit_search_replace(QsciScintilla *view, const doedit_search_request &r);
// Replaces every match in the text, or in the selection only, as one edit
// that can be undone; the selection then covers what the replaced range
// became. The number of replacements.
int doedit_search_replace_all(QsciScintilla *view, const doedit_search_request &r, bool in_selection);

class CScintillaFindReplaceDlg : public QDialog {
    Q_OBJECT
public:
    CScintillaFindReplaceDlg(QsciScintilla *view, bool replace_form);
    ~CScintillaFindReplaceDlg() override;

    bool replaceForm() const { return replace_; }
    QsciScintilla *view() const { return view_; }

    // The switches of the dialog.
    int wholeWord = 0;
    int regularExpression = 0;
    int wrap = 1;
    int inSelection = 0;

    QLineEdit *findField() const { return find_; }
    QLineEdit *replaceField() const { return replaceText_; }
    QCheckBox *wholeWordBox() const { return wholeBox_; }
    QCheckBox *matchCaseBox() const { return caseBox_; }
    QCheckBox *regexBox() const { return regexBox_; }
    QCheckBox *wrapBox() const { return wrapBox_; }
    QCheckBox *inSelectionBox() const { return inSelBox_; }
    QRadioButton *upButton() const { return up_; }
    QRadioButton *downButton() const { return down_; }
    QPushButton *findNextButton() const { return findNext_; }
    QPushButton *replaceButton() const { return replaceBtn_; }
    QPushButton *replaceAllButton() const { return replaceAll_; }

    // The buttons' work.
    void findNext();
    void replaceOne();
    void replaceAll();

    // Sets the switches and boxes as a new dialog starts (the last search's
    // options and texts).
    void startFrom(const doedit_last_search_t &last, const QString &find_text);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void wholeWordToggled(bool on);
    void regexToggled(bool on);
    doedit_search_request request(bool with_replace) const;
    void remember(const doedit_search_request &r);
    void notFound(const QString &text);
    void moveAwayFromSelection();

    QPointer<QsciScintilla> view_;
    bool replace_;
    QLineEdit *find_;
    QLineEdit *replaceText_ = nullptr;
    QCheckBox *wholeBox_;
    QCheckBox *caseBox_;
    QCheckBox *regexBox_;
    QCheckBox *wrapBox_;
    QCheckBox *inSelBox_;
    QRadioButton *up_;
    QRadioButton *down_;
    QPushButton *findNext_;
    QPushButton *replaceBtn_ = nullptr;
    QPushButton *replaceAll_ = nullptr;
};

// Find (replace_form false) and Replace of a view: the open dialog of that
// form is brought forward, one of the other form is closed first, else a
// new one starts with the selection (when it holds no line end) or the
// last search's text.
CScintillaFindReplaceDlg *doedit_find_show(QsciScintilla *view, bool replace_form);
// Find Next: repeats the last search in the view (the dialog when there
// was none). True when a match was selected.
bool doedit_find_next(QsciScintilla *view);
// The view's handler of Find, Find Next and Replace; false for another id.
bool doedit_find_by_id(int id, QsciScintilla *view);
// The process's find dialog, or null.
CScintillaFindReplaceDlg *doedit_find_dialog();
// Closes the find dialog (the frame does before it closes).
void doedit_find_close();
