// The do-file editor's view over the editing component.
#include "ui/doedit/doedit_view.h"
#include "ui/doedit/doedit_edit_cmds.h"
#include "ui/doedit/doedit_encoding_dialogs.h"
#include "ui/shell/gui_file_chooser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPalette>
#include <QPrintDialog>
#include <Qsci/qsciprinter.h>

#include "include/korva/host/doedit.h"
#include "ui/doedit/doedit_settings.h"
#include "platform/settings_store.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_find_dialog.h"
#include "ui/doedit/doedit_lexer_qsci.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_links.h"
#include "ui/viewer/viewer_record.h"

// Replacements for windows the view would otherwise open itself: when a member is set, the code
// below calls it in place of the file chooser or the print dialog, or asks it whether the kernel
// is busy. Go To Line has no built-in fallback here, so without its hook the command does nothing.
doedit_view_hooks_t doedit_view_hooks;
// While this is true, added or removed lines do not resize the line-number margin, which spares a
// recount on each change during a load. Code that sets it has to call UpdateLineNumberMargin
// afterwards, or the margin keeps its old width until the next change in the number of lines.
bool doedit_frame_loading = false;

namespace {

using SB = QsciScintillaBase;

// The list behind DoEditView::OpenViews. It holds plain pointers and owns nothing: the constructor
// adds a view and the destructor takes it out. As a function-local static it exists from the first
// call on, whatever the order in which other globals are set up.
std::vector<DoEditView *> &open_views()
{
    static std::vector<DoEditView *> list;
    return list;
}

// The system colours from the application's palette; a dark window colour
// stands for the dark high-contrast scheme.
doedit_system_colours_t palette_colours()
{
    doedit_system_colours_t c;
    const QPalette p = QApplication::palette();
    // Packs a colour with red in the lowest byte, the 0x00BBGGRR form of the settings: red 0x12,
    // green 0x34 and blue 0x56 give 0x563412.
    auto ref = [](const QColor &q) { return (uint32_t)q.red() | ((uint32_t)q.green() << 8) | ((uint32_t)q.blue() << 16); };
    c.window = ref(p.color(QPalette::Base));
    c.window_text = ref(p.color(QPalette::Text));
    c.button_text = ref(p.color(QPalette::ButtonText));
    c.highlight = ref(p.color(QPalette::Highlight));
    // Lightness runs from 0 to 255, so a background of grey 30 counts as dark and white (255) does
    // not.
    c.high_contrast = p.color(QPalette::Base).lightness() < 64;
    return c;
}

// Reads one page margin in whole millimetres. A key that cannot be read, an empty value or one
// with anything after the number gives dflt: "15" gives 15, while "15mm" leaves end on the "m" and
// gives the default.
int read_margin(const char *name, int dflt)
{
    std::string v;
    if (settings_get("PageSetup", name, v) != 0 || v.empty())
        return dflt;
    char *end = nullptr;
    const long x = std::strtol(v.c_str(), &end, 10);
    return end && !*end ? (int)x : dflt;
}

// The test for zero comes first because strchr also finds the closing NUL of its string, so a NUL
// byte in the text would otherwise count as a brace.
bool is_brace(int c) { return c && std::strchr("()[]{}", c) != nullptr; }

}  // namespace

DoEditView::DoEditView(QWidget *parent) : QsciScintilla(parent)
{
    // The palette function has to be in place before the first DoEditorSettings::Instance() call
    // below, since that call may make and load the record, whose default colours depend on it.
    // This and the two hooks after it are filled only when empty, so a function installed earlier
    // stays.
    if (!doedit_system_colours)
        doedit_system_colours = palette_colours;
    if (!gui_frame_ops.doedit_apply_settings)
        gui_frame_ops.doedit_apply_settings = doedit_views_apply_settings;
    if (!gui_frame_ops.doedit_reapply_all)
        gui_frame_ops.doedit_reapply_all = doedit_views_reapply_all;
    // From here on the component's text is UTF-8, and the positions and lengths in its messages
    // are byte offsets, not character counts.
    setUtf8(true);
    const DoEditorSettings &s = DoEditorSettings::Instance();
    // The copies remember the settings as this view last took them over. ApplyChangedSettings
    // compares them with the shared record to find what changed, so code that applies one of these
    // settings must also update its copy.
    copies.TabWidth = s.TabWidth;
    copies.AutoIndent = s.AutoIndent;
    copies.SyntaxColor = s.SyntaxColor;
    copies.ShowLineNo = s.ShowLineNo;
    copies.FoldCode = s.FoldCode;
    copies.Margin = s.Margin;
    copies.AutoSave = s.AutoSave;
    copies.CaretStyle = s.CaretStyle;
    copies.VGuild = s.VGuild;
    copies.VGuildCols = s.VGuildCols;
    page_margins = QMargins(read_margin("LeftMargin", 20), read_margin("TopMargin", 20),
                            read_margin("RightMargin", 20), read_margin("BottomMargin", 20));
    // From this point doedit_views_apply_settings and doedit_views_reapply_all reach the view.
    open_views().push_back(this);

    connect(this, &SB::SCN_CHARADDED, this, &DoEditView::onCharAdded);
    connect(this, &SB::SCN_SAVEPOINTLEFT, this, &DoEditView::onSavePointLeft);
    connect(this, &SB::SCN_SAVEPOINTREACHED, this, &DoEditView::onSavePointReached);
    connect(this, &SB::SCN_UPDATEUI, this, &DoEditView::onUpdateUi);
    connect(this, &SB::SCN_MODIFIED, this, &DoEditView::onModified);
    connect(this, &SB::SCN_MARGINCLICK, this, &DoEditView::onMarginClick);
    connect(this, &SB::SCN_NEEDSHOWN, this, &DoEditView::onNeedShown);
    connect(this, &SB::SCN_DWELLEND, this, [this](int, int, int) { cancelCallTip(); });
}

// Takes the view out of the shared list; a pointer left behind would be used by the next settings
// change, which walks all the listed views.
DoEditView::~DoEditView()
{
    auto &list = open_views();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<DoEditView *> &DoEditView::OpenViews() { return open_views(); }

long DoEditView::Send(unsigned int msg, unsigned long wparam, long lparam) const
{
    return SendScintilla(msg, wparam, lparam);
}

long DoEditView::SendText(unsigned int msg, unsigned long wparam, const char *lparam) const
{
    return SendScintilla(msg, wparam, lparam);
}

// Second stage of the set-up, after the constructor. The lexer is attached first and SetupEditor
// follows, because attaching a lexer replaces the component's styles and would wipe out the font
// and colours of the settings.
void DoEditView::OnInitialUpdate()
{
    // A lexer that is already there, from an earlier call or from SetLexerByName, is kept and just
    // gets its word lists again.
    if (!lexer_) {
        lexer_ = new DoEditLexer(this, "do");
        setLexer(lexer_);
    }
    lexer_->setWordList(0, host_doedit_command_words());
    lexer_->setWordList(1, host_doedit_function_words());
    // The classifiers are set on the class and not on this lexer object, which is why
    // SetLexerByName refills the word lists of a new lexer but does not repeat these calls.
    DoEditLexer::setClassifier(0, host_doedit_is_kavu_builtin);
    DoEditLexer::setClassifier(1, host_doedit_is_expr_function);
    DoEditLexer::setClassifier(2, host_doedit_is_expr_varargs);
    DoEditLexer::setClassifier(3, host_doedit_is_matrix_function);
    SetupEditor();
    const DoEditorSettings &s = DoEditorSettings::Instance();
    // A stored style of 1 gives the block caret; any other value gives the line caret, so an odd
    // value in the settings still leaves a visible caret.
    Send(SB::SCI_SETCARETSTYLE, s.CaretStyle == 1 ? 2 : 1);
    Send(SB::SCI_SETTABWIDTH, (unsigned long)doedit_sound_tab_width(s.TabWidth));
    if (s.VGuild) {
        Send(SB::SCI_SETEDGEMODE, 1);
        Send(SB::SCI_SETEDGECOLUMN, (unsigned long)s.VGuildCols);
    } else {
        Send(SB::SCI_SETEDGEMODE, 0);
    }
    Send(SB::SCI_SETINDENTATIONGUIDES, s.IndentGuide ? 3 : 0);
    Send(SB::SCI_SETCARETLINEVISIBLE, (unsigned long)s.HighlightLine);
    // Turns off the component's own context menu, so that contextMenuEvent shows the editor's.
    Send(SB::SCI_USEPOPUP, 0);
}

// Changes the language of the view. A name the host has no lexer module for returns false before
// anything is touched, so the old lexer stays in use.
bool DoEditView::SetLexerByName(const char *name)
{
    if (!host_doedit_lexer_module(name))
        return false;
    DoEditLexer *old = lexer_;
    lexer_ = new DoEditLexer(this, name);
    lexer_->setWordList(0, host_doedit_command_words());
    lexer_->setWordList(1, host_doedit_function_words());
    setLexer(lexer_);
    // Deleted only after setLexer has handed the component the new one, so that the component does
    // not hold a pointer to a destroyed lexer in between.
    delete old;
    // The component's lexer set-up replaced the styles: the settings' again.
    ApplyFont();
    ApplyColors();
    // Restyles the whole text, from 0 to the end (-1); otherwise text styled by the former lexer
    // would keep its old style numbers.
    Send(SB::SCI_COLOURISE, 0, -1);
    return true;
}

// Puts the shared settings on the component. Margin 0 shows line numbers, margin 1 the bookmarks
// and margin 2 the fold marks; onMarginClick relies on the same numbers. The font goes on before
// the line-number margin is sized, because that width is measured in the line-number style.
void DoEditView::SetupEditor()
{
    const DoEditorSettings &s = DoEditorSettings::Instance();
    ApplyFont();
    ApplyColors();
    UpdateLineNumberMargin();
    copies.Margin = s.Margin;
    Send(SB::SCI_SETMARGINWIDTHN, 1, s.Margin ? 16 : 0);
    // Lets the horizontal scroll range follow the widest line that has been shown, in place of a
    // fixed width.
    Send(SB::SCI_SETSCROLLWIDTHTRACKING, 1);
    SetWrap(s.WrapLine != 0);
    // Marker 0 is the bookmark. Markers 25 to 31 are the numbers the component reserves for
    // folding, and it picks among them itself by the state of each line; ApplyColors colours the
    // same eight markers.
    Send(SB::SCI_MARKERDEFINE, 0, SB::SC_MARK_SHORTARROW);
    Send(SB::SCI_MARKERDEFINE, 31, SB::SC_MARK_BOXMINUS);
    Send(SB::SCI_MARKERDEFINE, 30, SB::SC_MARK_BOXPLUS);
    Send(SB::SCI_MARKERDEFINE, 29, SB::SC_MARK_VLINE);
    Send(SB::SCI_MARKERDEFINE, 28, SB::SC_MARK_LCORNER);
    Send(SB::SCI_MARKERDEFINE, 25, SB::SC_MARK_BOXPLUSCONNECTED);
    Send(SB::SCI_MARKERDEFINE, 26, SB::SC_MARK_BOXMINUSCONNECTED);
    Send(SB::SCI_MARKERDEFINE, 27, SB::SC_MARK_TCORNER);
    if (s.SyntaxColor && copies.SyntaxColor)
        for (const auto &e : s.Styles) {
            Send(SB::SCI_STYLESETFORE, (unsigned long)e->style, (long)e->foreground);
            Send(SB::SCI_STYLESETBACK, (unsigned long)e->style, (long)s.BackgroundColor);
            Send(SB::SCI_STYLESETBOLD, (unsigned long)e->style, (long)e->bold);
            Send(SB::SCI_STYLESETITALIC, (unsigned long)e->style, (long)e->italic);
        }
    // Without this the component sends no click notice for margin 1, and a click there could not
    // toggle a bookmark.
    Send(SB::SCI_SETMARGINSENSITIVEN, 1, 1);
    if (s.FoldCode) {
        if (copies.FoldCode) {
            Send(SB::SCI_SETMARGINWIDTHN, 2, 16);
            Send(SB::SCI_SETMARGINSENSITIVEN, 2, 1);
            Send(SB::SCI_SETMARGINTYPEN, 2, SB::SC_MARGIN_SYMBOL);
            // Restricts margin 2 to the folding markers 25 to 31, so a bookmark, marker 0, is not
            // drawn there as well.
            Send(SB::SCI_SETMARGINMASKN, 2, (long)SB::SC_MASK_FOLDERS);
            SendText(SB::SCI_SETPROPERTY, (unsigned long)(uintptr_t) "fold", "1");
            SendText(SB::SCI_SETPROPERTY, (unsigned long)(uintptr_t) "fold.comment", "0");
            SendText(SB::SCI_SETPROPERTY, (unsigned long)(uintptr_t) "fold.compact", "0");
            SendText(SB::SCI_SETPROPERTY, (unsigned long)(uintptr_t) "fold.at.else", "1");
            Send(SB::SCI_SETFOLDFLAGS, 16);
        } else {
            Send(SB::SCI_SETMARGINWIDTHN, 2, 0);
        }
        Send(SB::SCI_AUTOCSETSEPARATOR, 10);
        Send(SB::SCI_SETMOUSEDWELLTIME, 1000);
    } else {
        Send(SB::SCI_SETMARGINWIDTHN, 2, 0);
    }
    copies.AutoIndent = s.AutoIndent;
    Send(SB::SCI_SETUSETABS, 1);
}

// Sets the parts of one style. A size of 0 or less and a null font leave what the style already
// has. This is how an unusable stored size is passed over: doedit_sound_font_points turns a height
// of -5 or 2000 into 0, and no size message is sent.
void DoEditView::DefineStyle(int style, uint32_t fore, uint32_t back, int size, const char *font)
{
    Send(SB::SCI_STYLESETFORE, (unsigned long)style, (long)fore);
    Send(SB::SCI_STYLESETBACK, (unsigned long)style, (long)back);
    if (size > 0)
        Send(SB::SCI_STYLESETSIZE, (unsigned long)style, (long)size);
    if (font)
        SendText(SB::SCI_STYLESETFONT, (unsigned long)style, font);
}

// Rebuilds the styles from the settings' font. The font is set on the default style alone; the
// forced ApplySyntaxColoring then clears the styles once more, which copies that default to the
// others, and puts the per-style colours on top. Setting the default after that step would leave
// the other styles with the old font.
void DoEditView::ApplyFont()
{
    const DoEditorSettings &s = DoEditorSettings::Instance();
    Send(SB::SCI_STYLECLEARALL);
    const SyntaxStyleEntry *d = s.DefaultStyleEntry;
    const std::string face = s.LogFont.FaceUtf8();
    // Without a default style entry the text is black, neither bold nor italic.
    DefineStyle(SB::STYLE_DEFAULT, d ? d->foreground : 0, s.BackgroundColor, doedit_sound_font_points(s.LogFont.height),
                face.c_str());
    Send(SB::SCI_STYLESETBOLD, SB::STYLE_DEFAULT, d ? d->bold : 0);
    Send(SB::SCI_STYLESETITALIC, SB::STYLE_DEFAULT, d ? d->italic : 0);
    ApplySyntaxColoring(true);
    // Allows several selections at once, with typed text going into all of them and not just the
    // main one.
    Send(SB::SCI_SETMULTIPLESELECTION, 1);
    Send(SB::SCI_SETADDITIONALSELECTIONTYPING, 1);
}

// Starts from the default style everywhere and, when syntax colouring is on, gives each table
// entry its own colour, bold and italic. With colouring off the loop is skipped and the text stays
// in the default style. Without force it returns early when the view already has the current
// state; ApplyFont must force it, as the font can change while the on/off setting does not.
void DoEditView::ApplySyntaxColoring(bool force)
{
    const DoEditorSettings &s = DoEditorSettings::Instance();
    if (!force && s.SyntaxColor == copies.SyntaxColor)
        return;
    copies.SyntaxColor = s.SyntaxColor;
    Send(SB::SCI_STYLECLEARALL);
    if (s.SyntaxColor)
        for (const auto &e : s.Styles) {
            Send(SB::SCI_STYLESETFORE, (unsigned long)e->style, (long)e->foreground);
            // The table has no background of its own, so all its styles take the editor's
            // background; a style left out would show as patches of another colour behind its
            // text.
            Send(SB::SCI_STYLESETBACK, (unsigned long)e->style, (long)s.BackgroundColor);
            Send(SB::SCI_STYLESETBOLD, (unsigned long)e->style, (long)e->bold);
            Send(SB::SCI_STYLESETITALIC, (unsigned long)e->style, (long)e->italic);
        }
    // Clearing the styles reset the line-number and indent-guide styles too.
    ApplyColors();
}

// Sends the display colours that are not part of the syntax table. It clears nothing, so it can
// run at any time, but it must run again after the styles are cleared, because the line-number and
// indent-guide colours are themselves styles.
void DoEditView::ApplyColors()
{
    const DoEditorSettings &s = DoEditorSettings::Instance();
    Send(SB::SCI_SETSELBACK, 1, (long)s.SelectionColor);
    Send(SB::SCI_SETCARETFORE, (unsigned long)s.CaretColor);
    Send(SB::SCI_SETWHITESPACEFORE, 1, (long)s.WhiteSpaceColor);
    Send(SB::SCI_SETEDGECOLOUR, (unsigned long)s.PageGuideColor);
    Send(SB::SCI_STYLESETFORE, SB::STYLE_INDENTGUIDE, (long)s.IndentGuideColor);
    Send(SB::SCI_SETCARETLINEBACK, (unsigned long)s.HilightLineColor);
    Send(SB::SCI_STYLESETFORE, SB::STYLE_LINENUMBER, (long)s.LineNumbersColor);
    Send(SB::SCI_STYLESETBACK, SB::STYLE_LINENUMBER, (long)s.LineNumbersBackgroundColor);
    Send(SB::SCI_MARKERSETFORE, 0, (long)s.BookmarksLineColor);
    Send(SB::SCI_MARKERSETBACK, 0, (long)s.BookmarksFillColor);
    // The fold marks are drawn with their outlines and connecting lines in the marker's back
    // colour and the inside of the box in its fore colour. That is why the fill colour goes to the
    // fore and the line colour to the back.
    for (int m : {31, 30, 29, 28, 25, 26, 27}) {
        Send(SB::SCI_MARKERSETFORE, (unsigned long)m, (long)s.CodeFoldingFillColor);
        Send(SB::SCI_MARKERSETBACK, (unsigned long)m, (long)s.CodeFoldingLineColor);
    }
    Send(SB::SCI_SETFOLDMARGINCOLOUR, 1, (long)s.CodeFoldingBackgroundColor);
    // The fold margin is painted as a pattern of two colours; giving both the same value makes it
    // plain.
    Send(SB::SCI_SETFOLDMARGINHICOLOUR, 1, (long)s.CodeFoldingBackgroundColor);
}

// Sizes margin 0 for the highest line number, or closes it when line numbers are off. The width
// moves in steps of digits, so it changes at 10, 100 or 1000 lines and not on each new line. From
// a million lines on, room for eight digits is kept, enough up to 99,999,999.
void DoEditView::UpdateLineNumberMargin()
{
    copies.ShowLineNo = DoEditorSettings::Instance().ShowLineNo;
    if (!copies.ShowLineNo) {
        Send(SB::SCI_SETMARGINWIDTHN, 0, 0);
        return;
    }
    const long lines = Send(SB::SCI_GETLINECOUNT);
    int digits;
    if (lines <= 9)
        digits = 1;
    else if (lines < 100)
        digits = 2;
    else if (lines < 1000)
        digits = 3;
    else if (lines <= 9999)
        digits = 4;
    else if (lines <= 99999)
        digits = 5;
    else if (lines < 1000000)
        digits = 6;
    else
        digits = 8;
    const long nine = SendText(SB::SCI_TEXTWIDTH, SB::STYLE_LINENUMBER, "9");
    // One "9" is measured in the line-number style and multiplied, with 4 pixels to spare: 250
    // lines need 3 digits, and with a 9 that is 8 pixels wide the margin becomes 3 * 8 + 4 = 28. A
    // change of font therefore needs a new call.
    Send(SB::SCI_SETMARGINWIDTHN, 0, digits * nine + 4);
}

// Switches wrapping for this view. The mark on wrapped lines comes from the shared setting and is
// sent even when wrapping is off, so it is right when wrapping is turned on later.
void DoEditView::SetWrap(bool on)
{
    Send(SB::SCI_SETWRAPMODE, on ? 1 : 0);
    Send(SB::SCI_SETWRAPVISUALFLAGS, DoEditorSettings::Instance().WrapLineVisual ? 4 : 0);
}

// Modes are the component's: 0 is CR LF, 1 is CR and 2 is LF; anything else is ignored. Two
// messages are needed because the first affects line ends typed from now on and the second
// rewrites those already in the text.
void DoEditView::ApplyEolMode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    Send(SB::SCI_SETEOLMODE, (unsigned long)mode);
    Send(SB::SCI_CONVERTEOLS, (unsigned long)mode);
}

std::string DoEditView::AllText() const
{
    const long n = Send(SB::SCI_GETLENGTH);
    // One byte more than the text, because the component closes what it copies with a NUL; the
    // resize below takes that byte off again. The length comes from the component and not from a
    // search for a NUL, so NUL bytes inside the text are kept.
    std::string out((size_t)n + 1, '\0');
    SendText(SB::SCI_GETTEXT, (unsigned long)n + 1, out.data());
    out.resize((size_t)n);
    return out;
}

bool DoEditView::CheckUtf8AfterOpen() { return doedit_check_utf8_after_open(this); }

// A plain caret has its start equal to its end and counts as no selection.
bool DoEditView::HasSelection() const { return Send(SB::SCI_GETSELECTIONSTART) < Send(SB::SCI_GETSELECTIONEND); }

void DoEditView::SetDocumentPath(const QString &path)
{
    if (doc_)
        doc_->SetPathName(path, true);
}

// Tells whether the text after the last line end is empty or white space. "a\n" has two lines, the
// second empty, and gives true; "a\nb" gives false. An empty document also gives true.
bool DoEditView::LastLineIsBlank() const
{
    const long lines = Send(SB::SCI_GETLINECOUNT);
    if (lines <= 0)
        return true;
    const long start = Send(SB::SCI_POSITIONFROMLINE, (unsigned long)(lines - 1));
    const long end = Send(SB::SCI_GETLENGTH);
    // This points straight into the component's buffer and holds only until the text changes, so
    // the line is copied into a QString at once.
    const char *p = (const char *)Send(SB::SCI_GETCHARACTERPOINTER);
    if (!p)
        return true;
    const QString last = QString::fromUtf8(p + start, (qsizetype)(end - start));
    return last.trimmed().isEmpty();
}

// Reads a whole file as raw bytes. An empty result can mean a refused file or an empty one; ok
// tells them apart.
std::string DoEditView::readFile(const std::string &path, bool *ok) const
{
    QFile f;
    *ok = gui_open_regular(window(), QString::fromStdString(path), &f) == GUI_OPEN_DONE;
    if (!*ok)
        return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), (size_t)b.size());
}

// Inserts the chosen files one after another at the caret. The document itself must be valid UTF-8
// first, since the inserted bytes are UTF-8 and mixing them with another encoding would leave a
// text that neither reading fits. Files that are not UTF-8 are converted from an encoding the user
// picks.
void DoEditView::InsertFile()
{
    {
        const std::string text = AllText();
        if (!host_doedit_is_valid_utf8(text.data(), (int64_t)text.size())) {
            gui_msgbox(GUI_MB_ERROR, this, gui_text_ui_ex("DOEDIT_MSGBOX_NOT_UTF8_ENCODING_1").toUtf8().constData(),
                       gui_text_ui_ex("DOEDIT_MSGBOX_INSERT_NOT_UTF8_ENCODING").toUtf8().constData(), nullptr);
            return;
        }
    }
    // Groups all the insertions so that one Undo removes them together. It is opened after the
    // early return above, and the paths below, a cancelled chooser included, all run on to the
    // matching end at the bottom.
    Send(SB::SCI_BEGINUNDOACTION);
    // Announces the modal stretch to the rest of the program; the call with 0 near the end closes
    // it. It spans the encoding questions too, so an added return in between would leave the
    // windows in the modal state.
    gui_modal_windows(this, 1, 1);
    std::vector<std::string> paths;
    bool chosen;
    if (doedit_view_hooks.insert_file_names) {
        chosen = doedit_view_hooks.insert_file_names(this, &paths);
    } else {
        const QString filter = QStringLiteral("%1 (*.do *.ado);;%2 (*.dct);;%3 (*.krhlp *.hlp);;%4 (*.kmcl);;"
                                              "%5 (*.kavu);;%6 (*.krbcal);;%7 (*.krpr);;%8 (*)")
                                   .arg(gui_text_ui_ex("FILE_TYPE_DO_FILES"), gui_text_ui_ex("FILE_TYPE_DICT_FILES"),
                                        gui_text_ui_ex("FILE_TYPE_KRHLP_FILES"), gui_text_ui_ex("FILE_TYPE_KMCL_FILES"),
                                        gui_text_ui_ex("FILE_TYPE_KAVU_FILES"), gui_text_ui_ex("FILE_TYPE_KRBCAL"),
                                        gui_text_ui_ex("FILE_TYPE_KRPR_FILES"), gui_text_ui_ex("FILE_TYPE_ALL_FILES"));
        const QStringList names = gui_choose_open_files(this, QString(), QString(), filter);
        chosen = !names.isEmpty();
        for (const QString &n : names)
            paths.push_back(n.toStdString());
    }
    if (chosen) {
        // A byte offset that moves forward with each insertion, so the files land in the order of
        // the list. With the caret at 100, files of 10 and 5 bytes go in at 100 and 110 and leave
        // the offset at 115.
        long at = Send(SB::SCI_GETCURRENTPOS);
        // Every byte of a file goes in, NUL bytes too, and the next file
        // follows it: the text is inserted with its length, not up to its
        // first NUL.
        const auto insert_at = [this, &at](const std::string &text) {
            // The target starts and ends at the same place, so replacing it inserts without
            // overwriting anything, a selection included.
            Send(SB::SCI_SETTARGETRANGE, (unsigned long)at, at);
            SendText(SB::SCI_REPLACETARGET, (unsigned long)text.size(), text.data());
            at += (long)text.size();
        };
        for (const std::string &path : paths) {
            bool ok = false;
            const std::string bytes = readFile(path, &ok);
            if (!ok || bytes.empty())
                continue;
            if (host_doedit_is_valid_utf8(bytes.data(), (int64_t)bytes.size())) {
                insert_at(bytes);
                continue;
            }
            const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
            const std::string message =
                gui_format_ui_ex("DOEDIT_MSGBOX_NOT_UTF8_ENCODING_FMT", "%s", name.c_str()).toStdString();
            std::string enc, out;
            // Cancelling the question ends the whole run, not just this file; files inserted
            // before it stay in the text.
            if (!doedit_ask_open_encoding(this, message, true, &enc))
                break;
            // When the conversion fails, the file is left out and the loop goes on with the next
            // one.
            if (host_doedit_convert_to_utf8(bytes.data(), (int64_t)bytes.size(), enc.c_str(), out))
                insert_at(out);
        }
    }
    gui_modal_windows(this, 0, 1);
    Send(SB::SCI_ENDUNDOACTION);
}

void DoEditView::ConvertToUtf8() { doedit_convert_view_to_utf8(this); }

// Finds the brace next to the caret and its partner; -1 stands for none. The brace before the
// caret wins over the one after it. In "(a)" with the caret at 3, the byte at 2 is ")" and the
// match is 0. A brace with no partner leaves match at -1, which onUpdateUi shows as a bad brace.
void DoEditView::FindBraceAtCaret(long *brace, long *match) const
{
    *brace = *match = -1;
    const long p = Send(SB::SCI_GETCURRENTPOS);
    const long n = Send(SB::SCI_GETLENGTH);
    // Comparing with p - 1 makes sure the character before the caret is one byte long; the last
    // byte of a longer UTF-8 character, or a CR LF pair, is not examined as a brace.
    if (n > 0 && p > 0 && Send(SB::SCI_POSITIONBEFORE, (unsigned long)p) == p - 1 &&
        is_brace((int)Send(SB::SCI_GETCHARAT, (unsigned long)(p - 1))))
        *brace = p - 1;
    else if (p < n && Send(SB::SCI_POSITIONAFTER, (unsigned long)p) == p + 1 &&
             is_brace((int)Send(SB::SCI_GETCHARAT, (unsigned long)p)))
        *brace = p;
    if (*brace >= 0)
        *match = Send(SB::SCI_BRACEMATCH, (unsigned long)*brace);
}

// Auto-indent: after a line end is typed, the new line takes the indentation of the nearest line
// above that is not empty.
void DoEditView::onCharAdded(int ch)
{
    if (!copies.AutoIndent)
        return;
    const long mode = Send(SB::SCI_GETEOLMODE);
    // With CR LF line ends two characters arrive, and acting on the "\n" means the line is
    // complete by then. With CR alone there is no "\n", so the "\r" has to serve.
    const int end_char = mode == 1 ? '\r' : '\n';
    if (ch != end_char)
        return;
    const long c = Send(SB::SCI_LINEFROMPOSITION, (unsigned long)Send(SB::SCI_GETCURRENTPOS));
    if (c <= 0)
        return;
    for (long l = c - 1; l >= 0; --l) {
        // Equal start and end mean a line with no characters, which is passed over. A line of
        // blanks alone is not empty in this sense, and its indentation is taken.
        if (Send(SB::SCI_GETLINEENDPOSITION, (unsigned long)l) == Send(SB::SCI_POSITIONFROMLINE, (unsigned long)l))
            continue;
        const long ind = Send(SB::SCI_GETLINEINDENTATION, (unsigned long)l);
        if (ind > 0) {
            Send(SB::SCI_SETLINEINDENTATION, (unsigned long)c, ind);
            // Changing the indentation does not put the caret behind it, so the caret is moved
            // there and typing continues in the indented column.
            Send(SB::SCI_GOTOPOS, (unsigned long)Send(SB::SCI_GETLINEINDENTPOSITION, (unsigned long)c));
        }
        // The first line with text decides, even when it is not indented; looking further up would
        // bring back the indentation of a block that has already ended.
        return;
    }
}

// The text now differs from the saved one, and the title shows it: "a.do" becomes "a.do*". The
// test for an existing star keeps a repeated notice from adding a second one.
void DoEditView::onSavePointLeft()
{
    if (doc_ && !doc_->Title().endsWith(QLatin1Char('*')))
        doc_->SetTitle(doc_->Title() + QLatin1Char('*'));
}

// Called after a save, and also when Undo or Redo leads back to the saved state. Takes off the
// star added by onSavePointLeft; a title that is nothing but a star is left alone, so it cannot
// become empty.
void DoEditView::onSavePointReached()
{
    if (doc_ && doc_->Title().endsWith(QLatin1Char('*')) && doc_->Title().size() > 1)
        doc_->SetTitle(doc_->Title().chopped(1));
}

// Runs after caret moves and text changes, and marks the brace at the caret. With no brace both
// values are -1, and sending them to the highlight message removes the earlier highlight.
void DoEditView::onUpdateUi(int)
{
    long brace, match;
    FindBraceAtCaret(&brace, &match);
    if (brace >= 0 && match < 0) {
        Send(SB::SCI_BRACEBADLIGHT, (unsigned long)brace);
        Send(SB::SCI_SETHIGHLIGHTGUIDE, 0);
        return;
    }
    Send(SB::SCI_BRACEHIGHLIGHT, (unsigned long)brace, match);
    if (brace >= 0 && Send(SB::SCI_GETINDENTATIONGUIDES) != 0) {
        const long a = Send(SB::SCI_GETCOLUMN, (unsigned long)brace), b = Send(SB::SCI_GETCOLUMN, (unsigned long)match);
        // Lights the indentation guide at the smaller of the two columns: for an opening brace in
        // column 12 and its closing one in column 4, the guide at column 4.
        Send(SB::SCI_SETHIGHLIGHTGUIDE, (unsigned long)std::min(a, b));
    }
}

// Two kinds of change matter here: a different number of lines can call for a wider or narrower
// number margin, and a changed fold level may leave hidden lines without a fold mark to open them.
void DoEditView::onModified(int, int type, const char *, int, int added, int line, int now, int prev, int, int)
{
    if (added != 0 && !doedit_frame_loading)
        UpdateLineNumberMargin();
    if (type & SB::SC_MOD_CHANGEFOLD)
        OnFoldChanged(line, now, prev);
}

void DoEditView::onMarginClick(int position, int, int margin)
{
    const long line = Send(SB::SCI_LINEFROMPOSITION, (unsigned long)position);
    if (margin == 1) {
        // The component answers with one bit for each marker on the line, and bit 0 is marker 0,
        // the bookmark; a fold marker on the same line does not count.
        if (Send(SB::SCI_MARKERGET, (unsigned long)line) & 1)
            Send(SB::SCI_MARKERDELETE, (unsigned long)line, 0);
        else
            Send(SB::SCI_MARKERADD, (unsigned long)line, 0);
    } else if (margin == 2) {
        Send(SB::SCI_TOGGLEFOLD, (unsigned long)line);
    }
}

// The component asks for this when text in a folded part is about to be changed. The lines from
// the first to the last of the range are made visible, so that an edit does not happen out of
// sight.
void DoEditView::onNeedShown(int position, int length)
{
    const long first = Send(SB::SCI_LINEFROMPOSITION, (unsigned long)position);
    const long last = Send(SB::SCI_LINEFROMPOSITION, (unsigned long)(position + length));
    for (long l = first; l <= last; ++l)
        Send(SB::SCI_ENSUREVISIBLEENFORCEPOLICY, (unsigned long)l);
}

// Shows the lines below line and opens the folds among them, calling itself for nested headers. It
// is used when a fold mark has appeared or gone while lines are hidden.
void DoEditView::expandChildren(int line, int level)
{
    const long last = Send(SB::SCI_GETLASTCHILD, (unsigned long)line, level & SB::SC_FOLDLEVELNUMBERMASK);
    long l = line + 1;
    bool first = true;
    while (l <= last) {
        Send(SB::SCI_SHOWLINES, (unsigned long)l, l);
        const int lev = first ? level : (int)Send(SB::SCI_GETFOLDLEVEL, (unsigned long)l);
        first = false;
        if (lev & SB::SC_FOLDLEVELHEADERFLAG) {
            if (!Send(SB::SCI_GETFOLDEXPANDED, (unsigned long)l))
                Send(SB::SCI_SETFOLDEXPANDED, (unsigned long)l, 1);
            expandChildren((int)l, lev);
            // The recursive call has dealt with everything under this header, so the loop goes on
            // after its last child. The max guarantees a step of at least one line for a header
            // without children, where the last child is the header itself.
            l = std::max(l + 1, Send(SB::SCI_GETLASTCHILD, (unsigned long)l, lev & SB::SC_FOLDLEVELNUMBERMASK) + 1);
        } else {
            ++l;
        }
    }
}

// Keeps hidden lines reachable when editing changes the fold structure. The header flag of the new
// and the old level tells whether the line has gained or lost its fold mark, and the number part
// how deeply it is nested.
void DoEditView::OnFoldChanged(int line, int now, int prev)
{
    const int H = SB::SC_FOLDLEVELHEADERFLAG, W = SB::SC_FOLDLEVELWHITEFLAG, M = SB::SC_FOLDLEVELNUMBERMASK;
    if ((now & H) && !(prev & H)) {
        // A new header starts open, in agreement with the lines below it, which are made visible
        // next.
        Send(SB::SCI_SETFOLDEXPANDED, (unsigned long)line, 1);
        if (!Send(SB::SCI_GETALLLINESVISIBLE))
            expandChildren(line, prev);
    } else if (!(now & H) && (prev & H) && !Send(SB::SCI_GETFOLDEXPANDED, (unsigned long)line)) {
        // The line was a closed header and stops being one. Its mark disappears, so the lines it
        // was hiding are brought back now; afterwards there would be nothing to click to open
        // them.
        Send(SB::SCI_SETFOLDEXPANDED, (unsigned long)line, 1);
        if (!Send(SB::SCI_GETALLLINESVISIBLE))
            expandChildren(line, prev);
    }
    // The line has moved outwards, for example from nesting 3 to 2, and may still be hidden by the
    // inner fold it has left. It is shown when it has no parent any more or when its new parent is
    // both open and visible; under a closed parent it stays hidden. Blank lines are left out.
    if (!(now & W) && (prev & M) > (now & M) && !Send(SB::SCI_GETALLLINESVISIBLE)) {
        const long parent = Send(SB::SCI_GETFOLDPARENT, (unsigned long)line);
        if (parent < 0 || (Send(SB::SCI_GETFOLDEXPANDED, (unsigned long)parent) &&
                           Send(SB::SCI_GETLINEVISIBLE, (unsigned long)parent)))
            Send(SB::SCI_SHOWLINES, (unsigned long)line, line);
    }
}

// Brings the shared record and this view in line with a new palette. The order matters: the
// contrast state comes first, because the defaults and DisplayKey depend on it, and the defaults
// come before the stored colours, which would otherwise be overwritten by them.
void DoEditView::OnThemeChanged()
{
    DoEditorSettings &s = DoEditorSettings::Instance();
    s.DetectHighContrast();
    s.BuildStyleTable(false);
    s.SetDefaultColors();
    s.ReadColors(s.DisplayKey());
    ApplyFont();
    ApplyColors();
}

// Brings the view up to date with the shared record. With all false, the settings that have a copy
// are sent only when they differ from it; with all true they are sent regardless, as after a
// change of font or colours, for which no copy is kept.
void DoEditView::ApplyChangedSettings(bool all)
{
    const DoEditorSettings &s = DoEditorSettings::Instance();
    if (all) {
        ApplyFont();
        ApplyColors();
    }
    if (all || s.SyntaxColor != copies.SyntaxColor)
        ApplySyntaxColoring(true);
    if (all || s.ShowLineNo != copies.ShowLineNo)
        UpdateLineNumberMargin();
    if (all || s.Margin != copies.Margin) {
        copies.Margin = s.Margin;
        Send(SB::SCI_SETMARGINWIDTHN, 1, s.Margin ? 16 : 0);
    }
    if (all || s.FoldCode != copies.FoldCode) {
        copies.FoldCode = s.FoldCode;
        if (s.FoldCode) {
            Send(SB::SCI_SETMARGINWIDTHN, 2, 16);
            Send(SB::SCI_SETMARGINSENSITIVEN, 2, 1);
            Send(SB::SCI_SETMARGINTYPEN, 2, SB::SC_MARGIN_SYMBOL);
            Send(SB::SCI_SETMARGINMASKN, 2, (long)SB::SC_MASK_FOLDERS);
            SendText(SB::SCI_SETPROPERTY, (unsigned long)(uintptr_t) "fold", "1");
            Send(SB::SCI_SETFOLDFLAGS, 16);
        } else {
            // Folded lines are opened before the margin goes.
            Send(SB::SCI_FOLDALL, 1);
            SendText(SB::SCI_SETPROPERTY, (unsigned long)(uintptr_t) "fold", "0");
            Send(SB::SCI_SETMARGINWIDTHN, 2, 0);
        }
    }
    // These two need no message: auto-indent, for one, is read from the copy each time onCharAdded
    // runs.
    copies.AutoIndent = s.AutoIndent;
    copies.AutoSave = s.AutoSave;
    if (all || s.TabWidth != copies.TabWidth) {
        copies.TabWidth = s.TabWidth;
        Send(SB::SCI_SETTABWIDTH, (unsigned long)doedit_sound_tab_width(s.TabWidth));
    }
    if (all || s.CaretStyle != copies.CaretStyle) {
        copies.CaretStyle = s.CaretStyle;
        Send(SB::SCI_SETCARETSTYLE, s.CaretStyle == 1 ? 2 : 1);
    }
    if (all || s.VGuild != copies.VGuild || s.VGuildCols != copies.VGuildCols) {
        copies.VGuild = s.VGuild;
        copies.VGuildCols = s.VGuildCols;
        Send(SB::SCI_SETEDGEMODE, s.VGuild ? 1 : 0);
        if (s.VGuild)
            Send(SB::SCI_SETEDGECOLUMN, (unsigned long)s.VGuildCols);
    }
    // These settings have no copy to compare with and are sent each time, so wrapping or
    // indentation guides toggled by a command in this view go back to the stored setting here.
    SetWrap(s.WrapLine != 0);
    Send(SB::SCI_SETINDENTATIONGUIDES, s.IndentGuide ? 3 : 0);
    Send(SB::SCI_SETCARETLINEVISIBLE, (unsigned long)s.HighlightLine);
    Send(SB::SCI_COLOURISE, 0, -1);
}

// Prints the document or the selected lines. It returns false when the dialog is cancelled or the
// printing fails.
bool DoEditView::Print()
{
    QsciPrinter printer;
    printer.setPageMargins(QMarginsF(page_margins), QPageLayout::Millimeter);
    // The Selection choice is offered and ticked when there is a selection.
    const bool selection = HasSelection();
    if (selection)
        printer.setPrintRange(QPrinter::Selection);
    bool ok;
    gui_modal_windows(this, 1, 1);
    if (doedit_view_hooks.print_dialog) {
        ok = doedit_view_hooks.print_dialog(this, &printer, selection);
    } else {
        QPrintDialog dlg(&printer, this);
        gui_print_dialog_guard(&dlg);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, selection);
        if (selection)
            dlg.setPrintRange(QAbstractPrintDialog::Selection);
        ok = dlg.exec() == QDialog::Accepted;
    }
    gui_modal_windows(this, 0, 1);
    if (!ok)
        return false;
    int from = -1, to = -1;
    // The QPrinter:: prefix is needed because QsciPrinter has a printRange of its own, the one
    // that prints, which hides the getter. A Selection choice without a selection prints the whole
    // document.
    if (printer.QPrinter::printRange() == QPrinter::Selection && selection) {
        // Printing works by whole lines: a selection from the middle of one line to the middle of
        // another prints both lines in full. The -1 values left otherwise stand for the whole
        // document.
        from = (int)Send(SB::SCI_LINEFROMPOSITION, (unsigned long)Send(SB::SCI_GETSELECTIONSTART));
        to = (int)Send(SB::SCI_LINEFROMPOSITION, (unsigned long)Send(SB::SCI_GETSELECTIONEND));
    }
    return printer.printRange(this, from, to) != 0;
}

void DoEditView::PrintPreview()
{
    // The pages a print of the whole document would give, on the kept
    // margins.
    QsciPrinter printer;
    printer.setPageMargins(QMarginsF(page_margins), QPageLayout::Millimeter);
    QPrintPreviewDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("doedit_preview"));
    gui_print_dialog_guard(&dlg);
    // The preview asks for its pages through this signal, possibly several times, for instance
    // after a change of paper. The printer captured by reference is declared before the dialog and
    // so outlives it.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this, &printer](QPrinter *) {
        if (!gui_print_file_refused(this, &printer))
            printer.printRange(this);
    });
    gui_modal_windows(&dlg, 1, 1);
    dlg.exec();
    gui_modal_windows(&dlg, 0, 1);
}

// Lets the user change the margins, keeps them for this view's later prints and stores them under
// "PageSetup", where the constructor of a later view reads them.
void DoEditView::PageSetup()
{
    QPrinter printer;
    printer.setPageMargins(QMarginsF(page_margins), QPageLayout::Millimeter);
    QPageSetupDialog dlg(&printer, this);
    gui_modal_windows(&dlg, 1, 1);
    const bool ok = dlg.exec() == QDialog::Accepted;
    gui_modal_windows(&dlg, 0, 1);
    if (!ok)
        return;
    const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
    // The fraction is cut off, as the margins are kept in whole millimetres: 12.7 becomes 12.
    page_margins = QMargins((int)m.left(), (int)m.top(), (int)m.right(), (int)m.bottom());
    // The four values are written as one batch, closed by settings_batch_end below.
    settings_batch_begin();
    settings_set("PageSetup", "LeftMargin", std::to_string(page_margins.left()).c_str());
    settings_set("PageSetup", "TopMargin", std::to_string(page_margins.top()).c_str());
    settings_set("PageSetup", "RightMargin", std::to_string(page_margins.right()).c_str());
    settings_set("PageSetup", "BottomMargin", std::to_string(page_margins.bottom()).c_str());
    settings_batch_end();
}

void doedit_views_apply_settings()
{
    for (DoEditView *v : DoEditView::OpenViews())
        v->ApplyChangedSettings(false);
}

void doedit_views_reapply_all()
{
    for (DoEditView *v : DoEditView::OpenViews())
        v->ApplyChangedSettings(true);
}

void DoEditView::cancelCallTip()
{
    if (Send(SB::SCI_CALLTIPACTIVE))
        Send(SB::SCI_CALLTIPCANCEL);
}

// The base class goes first, because its handling of the event can reset the styles, and what is
// applied here has to come last. Before OnInitialUpdate there is no lexer, and the settings are
// left for the set-up to apply.
void DoEditView::changeEvent(QEvent *e)
{
    QsciScintilla::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ThemeChange) {
        if (lexer_)
            OnThemeChanged();
    } else if (e->type() == QEvent::EnabledChange && lexer_) {
        // The component gives every style of a lexer the lexer's own colours
        // when the window is disabled or enabled again (another window's
        // mode, such as the graph editor's, disables it for a while): the
        // settings' font and colours go back on, so that the text keeps its
        // colours and text typed afterwards is coloured too.
        ApplyFont();
        ApplyColors();
        Send(SB::SCI_COLOURISE, 0, -1);
    }
}

// A call tip belongs to the place being typed at, so it goes when the keyboard focus does.
void DoEditView::focusOutEvent(QFocusEvent *e)
{
    cancelCallTip();
    QsciScintilla::focusOutEvent(e);
}

// Runs a command of the menu or toolbar. True means the id was handled, even if the command was
// cancelled or refused with a message; ids not listed go to doedit_edit_command, whose answer is
// passed on.
bool DoEditView::OnCommand(int id)
{
    switch (id) {
    case DOEDIT_CMD_INSERT_FILE:
        InsertFile();
        return true;
    case DOEDIT_CMD_CONVERT_UTF8:
        ConvertToUtf8();
        return true;
    case DOEDIT_CMD_EOL_UNIX:
    case DOEDIT_CMD_EOL_WIN: {
        const int mode = id == DOEDIT_CMD_EOL_UNIX ? 2 : 0;
        Send(SB::SCI_SETEOLMODE, (unsigned long)mode);
        Send(SB::SCI_CONVERTEOLS, (unsigned long)mode);
        // The document keeps its own record of the line ends, which has to follow the conversion
        // or the two would disagree.
        if (doc_)
            doc_->m_nEolMode = mode;
        return true;
    }
    case DOEDIT_CMD_SHOW_WHITESPACE:
        show_white_space = !show_white_space;
        Send(SB::SCI_SETVIEWWS, show_white_space ? 1 : 0);
        return true;
    case DOEDIT_CMD_SHOW_EOL:
        show_line_ends = !show_line_ends;
        Send(SB::SCI_SETVIEWEOL, show_line_ends ? 1 : 0);
        return true;
    case DOEDIT_CMD_INDENT_GUIDE:
        // Toggles from the state the component is in, not from the settings, so it affects this
        // view alone and the shared record keeps its value.
        Send(SB::SCI_SETINDENTATIONGUIDES, Send(SB::SCI_GETINDENTATIONGUIDES) == 3 ? 0 : 3);
        return true;
    case DOEDIT_CMD_WRAP_LINES:
        SetWrap(Send(SB::SCI_GETWRAPMODE) != 1);
        return true;
    case DOEDIT_CMD_ZOOM_IN:
        Send(SB::SCI_ZOOMIN);
        return true;
    case DOEDIT_CMD_ZOOM_OUT:
        Send(SB::SCI_ZOOMOUT);
        return true;
    case DOEDIT_CMD_ZOOM_RESET:
        Send(SB::SCI_SETZOOM, 0);
        return true;
    case DOEDIT_CMD_PRINT:
        Print();
        return true;
    case DOEDIT_CMD_PAGE_SETUP:
        PageSetup();
        return true;
    case DOEDIT_CMD_GOTO_LINE:
        if (doedit_view_hooks.goto_line)
            doedit_view_hooks.goto_line(this);
        return true;
    case DOEDIT_CMD_SHOW_IN_VIEWER: {
        // The Viewer opens the file by its path, so the text is saved first; a failed or cancelled
        // save stops here, since the Viewer would otherwise show an older text or none.
        if (!doc_ || !doc_->DoFileSave()) {
            gui_msgbox(GUI_MB_ERROR, this,
                       gui_text_ui_ex("DOEDIT_MSGBOX_UNABLE_TO_PREVIEW_DOCUMENT_1").toUtf8().constData(),
                       gui_text_ui_ex("DOEDIT_MSGBOX_UNABLE_TO_PREVIEW_DOCUMENT_2").toUtf8().constData(), nullptr);
            return true;
        }
        // The path as the quoting rule gives it to a view link; one that no
        // token carries whole is refused with the box that says why.
        std::string topic;
        if (!viewer_file_token(doc_->PathName().toStdString(), &topic, this))
            return true;
        ViewerFrame *f = viewer_find_frame();
        // A Viewer that is already open is reused through its active record; without a frame or a
        // record a new one is made.
        viewer_tw *w = f ? f->active_record() : nullptr;
        if (!w)
            w = textwin_new_viewer();
        if (w)
            viewer_open_topic(w, topic.c_str(), 19);
        // The Viewer that shows it comes to the front, restored when it
        // was minimised.
        if (ViewerFrame *shown = w ? viewer_find_frame() : nullptr) {
            if (shown->isMinimized())
                shown->showNormal();
            shown->raise();
            shown->activateWindow();
        }
        return true;
    }
    default:
        return doedit_edit_command(this, id);
    }
}

// Tells whether a command can be used now, from the text, the selection and the component's own
// state. Ids not listed are enabled.
bool DoEditView::IsCommandEnabled(int id) const
{
    const bool has_text = Send(SB::SCI_GETLENGTH) > 0;
    const bool sel = HasSelection();
    switch (id) {
    case DOEDIT_CMD_FIND:
    case DOEDIT_CMD_BOOKMARK:
    case DOEDIT_CMD_NEXT_BOOKMARK:
    case DOEDIT_CMD_PREV_BOOKMARK:
    case DOEDIT_CMD_SHOW_IN_VIEWER:
    case DOEDIT_CMD_SELECT_ALL:
    case DOEDIT_CMD_REPLACE:
    case DOEDIT_CMD_MATCH_BRACE: case DOEDIT_CMD_BALANCE_BRACES: case DOEDIT_CMD_SHIFT_LEFT:
    case DOEDIT_CMD_SHIFT_RIGHT: case DOEDIT_CMD_REINDENT: case DOEDIT_CMD_SELECT_LINE:
    case DOEDIT_CMD_DELETE_LINE: case DOEDIT_CMD_REMOVE_BLOCK_COMMENT:
    case DOEDIT_CMD_GOTO_LINE: case DOEDIT_CMD_ZOOM_IN: case DOEDIT_CMD_ZOOM_OUT: case DOEDIT_CMD_ZOOM_RESET:
        return has_text;
    case DOEDIT_CMD_CUT:
    case DOEDIT_CMD_COPY:
    case DOEDIT_CMD_ADD_BLOCK_COMMENT: case DOEDIT_CMD_UPPERCASE: case DOEDIT_CMD_LOWERCASE:
        return sel;
    case DOEDIT_CMD_FIND_NEXT:
        // Find Next repeats a search made earlier.
        return has_text && doedit_last_search.any && !doedit_last_search.find.isEmpty();
    case DOEDIT_CMD_PASTE:
        return Send(SB::SCI_CANPASTE) != 0;
    case DOEDIT_CMD_UNDO:
        return Send(SB::SCI_CANUNDO) != 0;
    case DOEDIT_CMD_REDO:
        return Send(SB::SCI_CANREDO) != 0;
    case DOEDIT_CMD_EXECUTE:
    case DOEDIT_CMD_EXECUTE_QUIETLY:
    case DOEDIT_CMD_INCLUDE:
    case DOEDIT_CMD_EXECUTE_TO_BOTTOM:
        // Running needs some text and a kernel that no window is holding; a hook, when set,
        // answers the second question in place of gui_kernel_held_by_window.
        return has_text && !(doedit_view_hooks.kernel_dialog_busy ? doedit_view_hooks.kernel_dialog_busy()
                                                                   : gui_kernel_held_by_window());
    case DOEDIT_CMD_CLEAR:
        // There must be something at or after the start of the selection: in a text of 10 bytes
        // the command is off with the caret at 10 and on with it at 9.
        return has_text && Send(SB::SCI_GETSELECTIONSTART) < Send(SB::SCI_GETLENGTH);
    case DOEDIT_CMD_TOGGLE_COMMENT:
    case DOEDIT_CMD_PRINT:
        return true;
    default:
        return true;
    }
}

// The ticks show the state of this view as OnCommand toggles it. Guides and wrapping are read back
// from the component with the same values the toggles compare, 3 and 1, so tick and toggle agree.
bool DoEditView::IsCommandChecked(int id) const
{
    switch (id) {
    case DOEDIT_CMD_SHOW_WHITESPACE: return show_white_space;
    case DOEDIT_CMD_SHOW_EOL: return show_line_ends;
    case DOEDIT_CMD_INDENT_GUIDE: return Send(SB::SCI_GETINDENTATIONGUIDES) == 3;
    case DOEDIT_CMD_WRAP_LINES: return Send(SB::SCI_GETWRAPMODE) == 1;
    default: return false;
    }
}

// The text for a command that has one here; the run commands name the selection when there is one.
// An empty string means that this function has no text for the id.
QString DoEditView::CommandText(int id) const
{
    const bool sel = HasSelection();
    switch (id) {
    case DOEDIT_CMD_FIND: return gui_text_menu("EDIT_FIND");
    case DOEDIT_CMD_CUT: return gui_text_ui_core("TB_EDIT_CUT");
    case DOEDIT_CMD_COPY: return gui_text_ui_core("TB_EDIT_COPY");
    case DOEDIT_CMD_PASTE: return gui_text_ui_core("TB_EDIT_PASTE");
    case DOEDIT_CMD_UNDO: return gui_text_ui_core("TB_EDIT_UNDO");
    case DOEDIT_CMD_REDO: return gui_text_ui_core("TB_EDIT_REDO");
    case DOEDIT_CMD_BOOKMARK: return gui_text_ui_core("TB_DOEDIT_BOOKMARK");
    case DOEDIT_CMD_NEXT_BOOKMARK: return gui_text_ui_core("TB_DOEDIT_NEXT_BOOKMARK");
    case DOEDIT_CMD_PREV_BOOKMARK: return gui_text_ui_core("TB_DOEDIT_PREVIOUS_BOOKMARK");
    case DOEDIT_CMD_SHOW_IN_VIEWER: return gui_text_ui_core("TB_DOEDIT_SHOW_IN_VIEWER");
    case DOEDIT_CMD_PRINT: return gui_text_ui_core("TB_DOEDIT_PRINT");
    case DOEDIT_CMD_EXECUTE: return gui_text_ui_core(sel ? "TB_DOEDIT_EXECUTE_SEL_DO" : "TB_DOEDIT_EXECUTE_DO");
    case DOEDIT_CMD_EXECUTE_QUIETLY:
        return gui_text_ui_core(sel ? "TB_DOEDIT_EXECUTE_SEL_QUIETLY_RUN" : "TB_DOEDIT_EXECUTE_QUIETLY_RUN");
    case DOEDIT_CMD_INCLUDE: return gui_text_menu(sel ? "TOOLS_EXECUTE_SEL_INCLUDE" : "TOOLS_EXECUTE_INCLUDE");
    default: return QString();
    }
}

// The component counts lines and columns from 0 and the status line from 1. Columns take tabs at
// their width: after one leading tab of width 4 the column is 4 and is shown as 5.
QString DoEditView::StatusLineText() const
{
    const long pos = Send(SB::SCI_GETCURRENTPOS);
    const unsigned long long line = (unsigned long long)Send(SB::SCI_LINEFROMPOSITION, (unsigned long)pos) + 1;
    const unsigned long long col = (unsigned long long)Send(SB::SCI_GETCOLUMN, (unsigned long)pos) + 1;
    return gui_format_ui_core("STATUS_DOEDIT_LINE_FMT", "%llu %llu", line, col);
}

// The context menu as plain data, worked out afresh on each call so that the enabled states fit
// the moment. An entry with id 0 is a separator.
std::vector<DoEditView::MenuEntry> DoEditView::ContextMenuEntries() const
{
    const bool sel = HasSelection();
    return {
        {0, QString(), true},
        {DOEDIT_CMD_UNDO, gui_text_menu("EDIT_UNDO"), Send(SB::SCI_CANUNDO) != 0},
        {DOEDIT_CMD_REDO, gui_text_menu("EDIT_REDO"), Send(SB::SCI_CANREDO) != 0},
        {0, QString(), true},
        {DOEDIT_CMD_CUT, gui_text_menu("EDIT_CUT"), sel},
        {DOEDIT_CMD_COPY, gui_text_menu("EDIT_COPY"), sel},
        {DOEDIT_CMD_PASTE, gui_text_menu("EDIT_PASTE"), Send(SB::SCI_CANPASTE) != 0},
        {DOEDIT_CMD_DELETE, gui_text_menu("EDIT_DELETE"), sel},
        {0, QString(), true},
        {DOEDIT_CMD_SELECT_ALL, gui_text_menu("EDIT_SELECT_ALL"), Send(SB::SCI_GETTEXTLENGTH) != 0},
    };
}

// Runs an entry of the context menu directly on the component, without going through OnCommand. An
// id added to ContextMenuEntries needs a case here too, or choosing it does nothing.
void DoEditView::RunContextCommand(int id)
{
    switch (id) {
    case DOEDIT_CMD_UNDO: Send(SB::SCI_UNDO); break;
    case DOEDIT_CMD_REDO: Send(SB::SCI_REDO); break;
    case DOEDIT_CMD_CUT: Send(SB::SCI_CUT); break;
    case DOEDIT_CMD_COPY: Send(SB::SCI_COPY); break;
    case DOEDIT_CMD_PASTE: Send(SB::SCI_PASTE); break;
    // With a selection this message removes the selected text. With a bare caret it would delete
    // the character before it, which is why the menu entry is enabled only when there is a
    // selection.
    case DOEDIT_CMD_DELETE: Send(SB::SCI_DELETEBACK); break;
    case DOEDIT_CMD_SELECT_ALL: Send(SB::SCI_SELECTALL); break;
    default: break;
    }
}

void DoEditView::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu menu(this);
    for (const MenuEntry &m : ContextMenuEntries()) {
        if (!m.id) {
            menu.addSeparator();
            continue;
        }
        QAction *a = menu.addAction(m.text);
        a->setData(m.id);
        a->setEnabled(m.enabled);
    }
    // exec waits until the menu closes and gives null when it is dismissed without a choice;
    // otherwise the id stored with the action picks the command.
    if (QAction *chosen = menu.exec(e->globalPos()))
        RunContextCommand(chosen->data().toInt());
}
