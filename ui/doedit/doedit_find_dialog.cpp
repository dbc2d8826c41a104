// The do-file editor's find dialog and the searches it asks for.
#include "ui/doedit/doedit_find_dialog.h"

#include <Qsci/qsciscintilla.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <string>

#pragma push_macro("slots")
#undef slots
#include "include/korva/host/texts.h"
#pragma pop_macro("slots")
#include "ui/msgbox/gui_msgbox.h"

// Finds and replaces editor text through Scintilla's search target, driven by a modeless dialog or
// by a repeat of the last search. Each button handler builds a request from the controls, saves it
// in this global and passes it to a doedit_search function; doedit_find_next repeats from the
// saved values and a new dialog starts from them. search() leaves the match as the component's
// target and replace_target() rewrites that target, so no other search may come between the two.
// One dialog at a time is tracked in find_dialog.
doedit_last_search_t doedit_last_search;

namespace {

// A QPointer becomes null by itself when the dialog is destroyed, so it cannot dangle after the
// dialog deletes itself on close.
QPointer<CScintillaFindReplaceDlg> find_dialog;

QString ui_ex(const char *key) { return QString::fromStdString(gui_msgbox_text(key)); }

long sci(QsciScintilla *v, unsigned int msg, unsigned long w = 0, long l = 0) { return v->SendScintilla(msg, w, l); }

// A regular expression wins over whole word: with both set, only the expression flags are passed.
// SCFIND_CXX11REGEX has an effect only together with SCFIND_REGEXP.
int search_flags(const doedit_search_request &r)
{
    int f = 0;
    if (r.match_case)
        f |= QsciScintillaBase::SCFIND_MATCHCASE;
    if (r.regexp)
        f |= QsciScintillaBase::SCFIND_REGEXP | QsciScintillaBase::SCFIND_CXX11REGEX;
    else if (r.whole_word)
        f |= QsciScintillaBase::SCFIND_WHOLEWORD;
    return f;
}

// The first match between from and to (backward when from > to): its start,
// or -1; its end in *end.
long search(QsciScintilla *v, long from, long to, const QByteArray &pat, int flags, long *end)
{
    sci(v, QsciScintillaBase::SCI_SETSEARCHFLAGS, (unsigned long)flags);
    sci(v, QsciScintillaBase::SCI_SETTARGETSTART, (unsigned long)from);
    sci(v, QsciScintillaBase::SCI_SETTARGETEND, (unsigned long)to);
    // Searches within the target set above and, on a match, moves the target onto it. *end is
    // written only then, so callers must test the returned position first.
    const long pos = v->SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, (uintptr_t)pat.size(), pat.constData());
    if (pos >= 0)
        *end = sci(v, QsciScintillaBase::SCI_GETTARGETEND);
    return pos;
}

void select_match(QsciScintilla *v, long start, long end)
{
    const long line = sci(v, QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)start);
    // Unfolds the line of the match before selecting it, otherwise the selection could sit in a
    // folded block where nobody sees it.
    sci(v, QsciScintillaBase::SCI_ENSUREVISIBLEENFORCEPOLICY, (unsigned long)line);
    sci(v, QsciScintillaBase::SCI_SETSEL, (unsigned long)start, end);
    sci(v, QsciScintillaBase::SCI_SCROLLCARET);
}

// Replaces the current target with the replacement text: its length.
long replace_target(QsciScintilla *v, const doedit_search_request &r, const QByteArray &with)
{
    // The RE form expands \1 to \9 in the replacement from the groups of the last match; the plain
    // form inserts the text literally. The returned length can therefore differ from the size of
    // the replacement text, and callers must use it for their positions.
    const unsigned int msg = r.regexp ? QsciScintillaBase::SCI_REPLACETARGETRE : QsciScintillaBase::SCI_REPLACETARGET;
    return v->SendScintilla(msg, (uintptr_t)with.size(), with.constData());
}

} // namespace

// Searches away from the selection: forward from its end, backward from its start, so the match
// already selected is not found again at once. When nothing is found the selection stays where it
// was.
bool doedit_search_find(QsciScintilla *v, const doedit_search_request &r)
{
    if (!v || r.find.isEmpty())
        return false;
    const QByteArray pat = r.find.toUtf8();
    const int flags = search_flags(r);
    const long len = sci(v, QsciScintillaBase::SCI_GETLENGTH);
    const long s = sci(v, QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long e = sci(v, QsciScintillaBase::SCI_GETSELECTIONEND);
    long end = 0, pos;
    if (r.forward) {
        pos = search(v, e, len, pat, flags, &end);
        // An empty match where the last one was: look one character on.
        if (pos >= 0 && end == pos && pos == e && s == e && e < len)
            pos = search(v, sci(v, QsciScintillaBase::SCI_POSITIONAFTER, (unsigned long)e), len, pat, flags, &end);
        // The rest of the text, up to and including the current selection. With "cat" selected in
        // "cat dog", the first search covers 3 to 7 and fails, then this one covers 0 to 3 and
        // finds the same "cat", which counts as found.
        if (pos < 0 && r.wrap)
            pos = search(v, 0, e, pat, flags, &end);
    } else {
        pos = search(v, s, 0, pat, flags, &end);
        if (pos < 0 && r.wrap)
            pos = search(v, len, s, pat, flags, &end);
    }
    if (pos < 0)
        return false;
    select_match(v, pos, end);
    return true;
}

// Replaces the selection if it is a match, then moves on to the next match. The result tells only
// whether a next match was found: it is false after replacing the last one, and true when nothing
// was replaced but a match was selected.
bool doedit_search_replace(QsciScintilla *v, const doedit_search_request &r)
{
    if (!v || r.find.isEmpty())
        return false;
    const QByteArray pat = r.find.toUtf8();
    const int flags = search_flags(r);
    const long s = sci(v, QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long e = sci(v, QsciScintillaBase::SCI_GETSELECTIONEND);
    long end = 0;
    // Only a selection that is itself a match is replaced.
    if (s != e && search(v, s, e, pat, flags, &end) == s && end == e) {
        sci(v, QsciScintillaBase::SCI_BEGINUNDOACTION);
        const long n = replace_target(v, r, r.replace.toUtf8());
        sci(v, QsciScintillaBase::SCI_ENDUNDOACTION);
        // Places the caret beyond the new text in the search direction, so the replacement is not
        // searched itself. Replacing "a" at 4 by "aa" puts it at 6 going forward and at 4 going
        // backward.
        const long caret = r.forward ? s + n : s;
        sci(v, QsciScintillaBase::SCI_SETSEL, (unsigned long)caret, caret);
    }
    return doedit_search_find(v, r);
}

// Works in one pass from the start of the range to its end, whatever direction and wrap say, and
// returns the number of replacements. An empty selection gives 0 when in_selection is set.
int doedit_search_replace_all(QsciScintilla *v, const doedit_search_request &r, bool in_selection)
{
    if (!v || r.find.isEmpty())
        return 0;
    const QByteArray pat = r.find.toUtf8();
    const QByteArray with = r.replace.toUtf8();
    const int flags = search_flags(r);
    long a = 0, b = sci(v, QsciScintillaBase::SCI_GETLENGTH);
    if (in_selection) {
        a = sci(v, QsciScintillaBase::SCI_GETSELECTIONSTART);
        b = sci(v, QsciScintillaBase::SCI_GETSELECTIONEND);
        if (a == b)
            return 0;
    }
    // Kept because a moves on, while the selection is restored from the original start.
    const long first = a;
    int count = 0;
    // Makes all replacements a single undo step; both ways out of the loop reach the matching end
    // call.
    sci(v, QsciScintillaBase::SCI_BEGINUNDOACTION);
    // Equality is allowed so that an empty match at the very end of the range can still be found.
    while (a <= b) {
        long end = 0;
        const long pos = search(v, a, b, pat, flags, &end);
        if (pos < 0)
            break;
        const long n = replace_target(v, r, with);
        ++count;
        // Keeps the range's end on the same text as its length changes. In a range of 0 to 10, a
        // match at 2 to 5 replaced by 5 bytes moves b to 12 and a to 7. Starting after the new
        // text also means that replacing "a" by "aa" comes to an end.
        b += n - (end - pos);
        a = pos + n;
        if (end == pos) {   // an empty match: step over one character
            if (a >= b)
                break;
            // Without this step the same empty match would be found again and the loop would not
            // end. POSITIONAFTER moves by a whole character, so a never lands inside a UTF-8
            // sequence.
            a = sci(v, QsciScintillaBase::SCI_POSITIONAFTER, (unsigned long)a);
        }
    }
    sci(v, QsciScintillaBase::SCI_ENDUNDOACTION);
    // Selects the range again with its new length, so a second Replace All works on the same
    // passage.
    if (in_selection)
        sci(v, QsciScintillaBase::SCI_SETSEL, (unsigned long)first, b);
    return count;
}

CScintillaFindReplaceDlg::CScintillaFindReplaceDlg(QsciScintilla *view, bool replace_form)
    : QDialog(view ? view->window() : nullptr), view_(view), replace_(replace_form)
{
    setObjectName(replace_form ? QStringLiteral("doeditReplaceDlg") : QStringLiteral("doeditFindDlg"));
    // Closing destroys the dialog, so a pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(ui_ex(replace_form ? "DOEDIT_FIND_TITLE_REPLACE" : "DOEDIT_FIND_TITLE_FIND"));

    auto *grid = new QGridLayout;
    auto *findLabel = new QLabel(ui_ex("DOEDIT_FIND_LBL_FINDWHAT"), this);
    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("findField"));
    findLabel->setBuddy(find_);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(find_, 0, 1);
    if (replace_form) {
        auto *replaceLabel = new QLabel(ui_ex("DOEDIT_FIND_LBL_REPLACEWHAT"), this);
        replaceText_ = new QLineEdit(this);
        replaceText_->setObjectName(QStringLiteral("replaceField"));
        replaceLabel->setBuddy(replaceText_);
        grid->addWidget(replaceLabel, 1, 0);
        grid->addWidget(replaceText_, 1, 1);
    }

    wholeBox_ = new QCheckBox(ui_ex("DOEDIT_FIND_CHK_MATCH_WHOLE_WORD"), this);
    wholeBox_->setObjectName(QStringLiteral("wholeWordBox"));
    caseBox_ = new QCheckBox(ui_ex("DOEDIT_FIND_CHK_MATCH_CASE"), this);
    caseBox_->setObjectName(QStringLiteral("matchCaseBox"));
    regexBox_ = new QCheckBox(ui_ex("DOEDIT_FIND_CHK_REGULAR_EXPRESSION"), this);
    regexBox_->setObjectName(QStringLiteral("regexBox"));
    wrapBox_ = new QCheckBox(ui_ex("DOEDIT_FIND_CHK_WRAP_SEARCHES"), this);
    wrapBox_->setObjectName(QStringLiteral("wrapBox"));
    inSelBox_ = new QCheckBox(ui_ex("DOEDIT_FIND_CHK_REPLACE_ALL_IN_SEL"), this);
    inSelBox_->setObjectName(QStringLiteral("inSelectionBox"));
    auto *checks = new QVBoxLayout;
    for (QCheckBox *b : {wholeBox_, caseBox_, regexBox_, wrapBox_, inSelBox_})
        checks->addWidget(b);
    // The Find form searches the whole text: its in-selection box is hidden.
    inSelBox_->setVisible(replace_form);

    auto *direction = new QGroupBox(ui_ex("DOEDIT_FIND_LBL_DIRECTION.WIN"), this);
    up_ = new QRadioButton(ui_ex("DOEDIT_FIND_RAD_UP.WIN"), direction);
    up_->setObjectName(QStringLiteral("upButton"));
    down_ = new QRadioButton(ui_ex("DOEDIT_FIND_RAD_DOWN.WIN"), direction);
    down_->setObjectName(QStringLiteral("downButton"));
    down_->setChecked(true);
    auto *dirLay = new QHBoxLayout(direction);
    dirLay->addWidget(up_);
    dirLay->addWidget(down_);
    // The Replace form has no visible direction choice; request() makes it search forward.
    direction->setVisible(!replace_form);

    findNext_ = new QPushButton(ui_ex("DOEDIT_FIND_BTN_FIND_NEXT"), this);
    findNext_->setObjectName(QStringLiteral("findNextButton"));
    findNext_->setDefault(true);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(findNext_);
    if (replace_form) {
        replaceBtn_ = new QPushButton(ui_ex("DOEDIT_FIND_BTN_REPLACE"), this);
        replaceBtn_->setObjectName(QStringLiteral("replaceButton"));
        replaceAll_ = new QPushButton(ui_ex("DOEDIT_FIND_BTN_REPLACE_ALL"), this);
        replaceAll_->setObjectName(QStringLiteral("replaceAllButton"));
        buttons->addWidget(replaceBtn_);
        buttons->addWidget(replaceAll_);
        connect(replaceBtn_, &QPushButton::clicked, this, &CScintillaFindReplaceDlg::replaceOne);
        connect(replaceAll_, &QPushButton::clicked, this, &CScintillaFindReplaceDlg::replaceAll);
    }
    auto *cancel = new QPushButton(ui_ex("BTN_CANCEL"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(cancel);
    buttons->addStretch(1);

    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    auto *opts = new QHBoxLayout;
    opts->addLayout(checks);
    opts->addWidget(direction, 0, Qt::AlignTop);
    left->addLayout(opts);
    auto *lay = new QHBoxLayout(this);
    lay->addLayout(left, 1);
    lay->addLayout(buttons);

    connect(findNext_, &QPushButton::clicked, this, &CScintillaFindReplaceDlg::findNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(wholeBox_, &QCheckBox::toggled, this, &CScintillaFindReplaceDlg::wholeWordToggled);
    connect(regexBox_, &QCheckBox::toggled, this, &CScintillaFindReplaceDlg::regexToggled);
    // The option fields mirror their boxes through signals, and request() reads the fields.
    connect(wrapBox_, &QCheckBox::toggled, this, [this](bool on) { wrap = on; });
    connect(inSelBox_, &QCheckBox::toggled, this, [this](bool on) { inSelection = on; });
    // Done after the connections, so that the toggled signal sets wrap as well.
    wrapBox_->setChecked(true);
}

CScintillaFindReplaceDlg::~CScintillaFindReplaceDlg() = default;

// Fills the controls from the last search, but with a search text of the caller's choice, which
// may come from the selection.
void CScintillaFindReplaceDlg::startFrom(const doedit_last_search_t &last, const QString &find_text)
{
    find_->setText(find_text);
    if (replaceText_)
        replaceText_->setText(last.replace);
    caseBox_->setChecked(last.match_case);
    (last.forward ? down_ : up_)->setChecked(true);
    regularExpression = last.regexp;
    // The two options exclude each other here as in the handlers, and the regular expression wins.
    wholeWord = last.regexp ? 0 : last.whole_word;
    // The toggled handlers would change fields and enabled states while the boxes are being set
    // one by one, so both boxes are silenced and their enabled states set by hand.
    QSignalBlocker b1(wholeBox_), b2(regexBox_);
    regexBox_->setChecked(regularExpression);
    wholeBox_->setChecked(wholeWord);
    wholeBox_->setEnabled(!regularExpression);
    regexBox_->setEnabled(!wholeWord);
    wrapBox_->setChecked(wrap);
    inSelBox_->setChecked(inSelection);
    // Typing then replaces the suggested text at once.
    find_->selectAll();
}

// Checking whole word switches regular expressions off and greys that box without unchecking it.
// On unchecking, the field is therefore read back from the box, and if that is checked, it greys
// whole word in turn. regexToggled() is the mirror image; the two must be changed together.
void CScintillaFindReplaceDlg::wholeWordToggled(bool on)
{
    if (on) {
        wholeWord = 1;
        regularExpression = 0;
        regexBox_->setEnabled(false);
    } else {
        wholeWord = 0;
        regexBox_->setEnabled(true);
        regularExpression = regexBox_->isChecked();
        if (regexBox_->isChecked())
            wholeBox_->setEnabled(false);
    }
}

void CScintillaFindReplaceDlg::regexToggled(bool on)
{
    if (on) {
        regularExpression = 1;
        wholeWord = 0;
        wholeBox_->setEnabled(false);
    } else {
        regularExpression = 0;
        wholeBox_->setEnabled(true);
        wholeWord = wholeBox_->isChecked();
        if (wholeBox_->isChecked())
            regexBox_->setEnabled(false);
    }
}

doedit_search_request CScintillaFindReplaceDlg::request(bool with_replace) const
{
    doedit_search_request r;
    r.find = find_->text();
    if (with_replace && replaceText_)
        r.replace = replaceText_->text();
    // The Replace form is always forward, whatever the hidden direction buttons hold.
    r.forward = replace_ || down_->isChecked();
    r.match_case = caseBox_->isChecked();
    // Taken from the fields and not from the boxes, so that a greyed box that is still checked
    // does not count.
    r.whole_word = wholeWord;
    r.regexp = regularExpression;
    r.wrap = wrap;
    return r;
}

// The handlers call this before they search, so a search that finds nothing is also kept and can
// be repeated.
void CScintillaFindReplaceDlg::remember(const doedit_search_request &r)
{
    doedit_last_search.find = r.find;
    if (replaceText_)
        doedit_last_search.replace = r.replace;
    doedit_last_search.forward = r.forward;
    doedit_last_search.match_case = r.match_case;
    doedit_last_search.whole_word = r.whole_word;
    doedit_last_search.regexp = r.regexp;
    doedit_last_search.wrap = r.wrap;
    doedit_last_search.any = true;
}

void CScintillaFindReplaceDlg::notFound(const QString &text)
{
    char buf[2048];
    const std::string t = text.toStdString();
    const char *msg = host_text_printf(buf, sizeof buf, "ui_ex", "DOEDIT_FIND_MSG_NOT_FOUND_FMT", "%s", t.c_str());
    // If the message cannot be formatted, the bare search text is shown.
    gui_msgbox_plain(GUI_MB_INFO, this, msg ? msg : t.c_str(), nullptr, (const char *)nullptr);
}

// Moves the dialog off the selected match when it lies under it: above
// the match when there is room, else below it.
void CScintillaFindReplaceDlg::moveAwayFromSelection()
{
    if (!view_ || !isVisible())
        return;
    const long pos = sci(view_, QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long line = sci(view_, QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)pos);
    const int x = (int)sci(view_, QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos);
    const int y = (int)sci(view_, QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos);
    const int h = (int)sci(view_, QsciScintillaBase::SCI_TEXTHEIGHT, (unsigned long)line);
    // The point is relative to the viewport, while the frame below is in screen coordinates.
    const QPoint at = view_->viewport()->mapToGlobal(QPoint(x, y));
    // A fixed width of 40 pixels from the start of the match; a longer match may still be partly
    // covered.
    const QRect match(at.x(), at.y(), 40, h);
    QRect frame = frameGeometry();
    if (!frame.intersects(match))
        return;
    const QScreen *screen = view_->screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect();
    // With a match at 500, a frame 200 high and the screen's top at 0, there is room and the frame
    // ends at 499. With a match at 150 the frame would start at -50, so it goes below instead.
    if (match.top() - frame.height() >= avail.top())
        frame.moveBottom(match.top() - 1);
    else
        frame.moveTop(match.bottom() + 1);
    // For a window, move() places the frame's corner, not the client area, which fits the frame
    // rectangle used here.
    move(frame.topLeft());
}

void CScintillaFindReplaceDlg::findNext()
{
    const doedit_search_request r = request(false);
    remember(r);
    // An empty search text also gives false, but is passed over without a message.
    if (doedit_search_find(view_, r))
        moveAwayFromSelection();
    else if (!r.find.isEmpty())
        notFound(r.find);
}

void CScintillaFindReplaceDlg::replaceOne()
{
    const doedit_search_request r = request(true);
    remember(r);
    if (doedit_search_replace(view_, r))
        moveAwayFromSelection();
    else if (!r.find.isEmpty())
        notFound(r.find);
}

void CScintillaFindReplaceDlg::replaceAll()
{
    const doedit_search_request r = request(true);
    remember(r);
    // A count of 0 is the only sign that nothing matched; a successful run shows no message.
    if (doedit_search_replace_all(view_, r, inSelection) == 0 && !r.find.isEmpty())
        notFound(r.find);
}

void CScintillaFindReplaceDlg::closeEvent(QCloseEvent *e)
{
    // Deletion on close is deferred to the event loop, so the QPointer would still hold the
    // closing dialog for a while. The comparison keeps a dialog from clearing the pointer to
    // another one.
    if (find_dialog == this)
        find_dialog = nullptr;
    QDialog::closeEvent(e);
}

// Returns the one open dialog. If it has the same form and view, it is only brought to the front
// with its fields unchanged; otherwise it is closed and a new one built.
CScintillaFindReplaceDlg *doedit_find_show(QsciScintilla *view, bool replace_form)
{
    if (!view)
        return nullptr;
    if (find_dialog) {
        if (find_dialog->replaceForm() == replace_form && find_dialog->view() == view) {
            find_dialog->show();
            find_dialog->raise();
            find_dialog->activateWindow();
            return find_dialog;
        }
        doedit_find_close();
    }
    QString text = view->selectedText();
    // The search field holds a single line, so a selection that spans lines is not used and the
    // last search text is offered instead.
    if (text.isEmpty() || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        text = doedit_last_search.find;
    auto *d = new CScintillaFindReplaceDlg(view, replace_form);
    d->startFrom(doedit_last_search, text);
    find_dialog = d;
    d->show();
    d->raise();
    d->activateWindow();
    return d;
}

// Repeats the last search with its own direction and options, without a dialog and without a
// message when nothing is found. If there is no search to repeat, it opens the Find form and
// returns false.
bool doedit_find_next(QsciScintilla *view)
{
    if (!view)
        return false;
    if (!doedit_last_search.any || doedit_last_search.find.isEmpty()) {
        doedit_find_show(view, false);
        return false;
    }
    doedit_search_request r;
    r.find = doedit_last_search.find;
    r.forward = doedit_last_search.forward;
    r.match_case = doedit_last_search.match_case;
    r.whole_word = doedit_last_search.whole_word;
    r.regexp = doedit_last_search.regexp;
    r.wrap = doedit_last_search.wrap;
    return doedit_search_find(view, r);
}

// True means that the id belongs to this group, not that a match was found.
bool doedit_find_by_id(int id, QsciScintilla *view)
{
    switch (id) {
    case DOEDIT_ID_FIND:
        doedit_find_show(view, false);
        return true;
    case DOEDIT_ID_REPLACE:
        doedit_find_show(view, true);
        return true;
    case DOEDIT_ID_FIND_NEXT:
        doedit_find_next(view);
        return true;
    default:
        return false;
    }
}

CScintillaFindReplaceDlg *doedit_find_dialog() { return find_dialog; }

void doedit_find_close()
{
    if (find_dialog)
        find_dialog->close();
    // closeEvent() has normally cleared the pointer already; this makes sure that no closing
    // dialog is handed out afterwards.
    find_dialog = nullptr;
}
