// The do-file editor's view and document over the real editing component:
// the lexer's styles and fold levels as the component holds them, the
// set-up from the settings, the notifications, the line ends of open and
// save, the final line end, a failed save and the save-changes question.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QtTest>

#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "include/korva/host/quote.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/winhost/doedit/doedit_lexer.h"
#include "ui/doedit/doedit_settings.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_lexer_qsci.h"
#include "ui/doedit/doedit_prefs.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/settings_store.h"
#include "ui/services/gui_windows.h"
#include "ui/doedit/doedit_view.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"

namespace {

using SB = QsciScintillaBase;

QStringList box_texts;
QString answer_label;   // the button the next box gets; empty: closed
void box(QMessageBox *b)
{
    box_texts << b->text();
    for (QAbstractButton *btn : b->buttons())
        if (btn->text() == answer_label) {
            // The box shows and its button is clicked, as a user answers.
            if (ui_show(b) && ui_click_button(btn))
                return;
            break;
        }
    b->reject();
}

QString dialog_path;
bool dialog_accepts = true;
int dialogs = 0;
void choose(const file_dialog_request &, file_dialog_answer *a)
{
    ++dialogs;
    a->accepted = dialog_accepts;
    a->path = dialog_path.toStdString();
    a->filter_index = 1;
}

QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void write_all(const QString &path, const QByteArray &b)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(b);
}

}  // namespace

class DoEditViewTest : public QObject {
    Q_OBJECT

    // A view as the frame makes it, with its document. Its tests call the
    // document's OnNewDocument and OnOpenDocument as the frame does for
    // File > New and File > Open: the document's reading and writing of
    // line ends is under test here, the window's menus in Win below and in
    // the frame's tests.
    struct Tab {
        DoEditView view;
        DoEditDocument doc{&view};
        Tab()
        {
            view.resize(700, 400);
            view.OnInitialUpdate();
        }
        void styleAll() { view.Send(SB::SCI_COLOURISE, 0, -1); }
        int styleAt(long pos) { return (int)view.Send(SB::SCI_GETSTYLEAT, (unsigned long)pos); }
        int level(long line) { return (int)view.Send(SB::SCI_GETFOLDLEVEL, (unsigned long)line); }
    };

    // An editor window as a user opens it, with one new document; its
    // commands given by their items of the menu bar or their keys.
    struct Win {
        CDoEditor *frame = new CDoEditor;
        Win()
        {
            if (!frame->LoadFrame())
                return;
            frame->resize(900, 600);
            frame->show();
            frame->activateWindow();
            frame->NewDocument();
            if (view())
                view()->setFocus();
        }
        ~Win()
        {
            for (int i = 0; i < frame->ChildCount(); ++i)
                if (frame->Child(i)->Document())
                    frame->Child(i)->Document()->SetModifiedFlag(false);
            delete frame;
        }
        DoEditView *view() const { return frame->ActiveView(); }
        DoEditDocument *doc() const { return frame->ActiveDocument(); }
        bool menu(int id)
        {
            QAction *item = frame->MenuAction(id);
            return item && ui_click_menu_item(frame->menuBar(), item);
        }
    };

    // The desktop's theme changing, as the window system tells a window.
    static void theme_changed(QWidget *w)
    {
        QEvent e(QEvent::ThemeChange);
        QApplication::sendEvent(w, &e);
    }

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        gui_msgbox_hooks.run = box;
        file_dialog_hooks.choose = choose;
        QVERIFY(dir.isValid());
    }
    void init()
    {
        box_texts.clear();
        answer_label.clear();
        dialogs = 0;
        dialog_accepts = true;
        DoEditorSettings &s = DoEditorSettings::Instance();
        s.NormEOLOldFile = 1;
        s.NormEOLOldType = 0;
        s.AutoIndent = 1;
    }

    void stylesThroughTheComponent()
    {
        Tab t;
        const std::string text = "* note\nregress y x // fit\n/* a /* b */ c */\ndi \"s\" `x' $g mean(1)\n";
        t.view.SendText(SB::SCI_SETTEXT, 0, text.c_str());
        t.styleAll();
        const struct {
            const char *fragment;
            int style;
        } cases[] = {
            {"* note", DOLEX_STAR_COMMENT}, {"regress", DOLEX_KEYWORD}, {"// fit", DOLEX_LINE_COMMENT},
            {"/* a ", 1},                   {"/* b */", 2},             {" c */", 1},
            {"\"s\"", DOLEX_STRING},        {"`x'", DOLEX_LOCAL_MACRO}, {"$g", DOLEX_GLOBAL_MACRO},
            {"mean", DOLEX_FUNCTION},       {"1", DOLEX_NUMBER},        {"(", DOLEX_OPERATOR},
        };
        for (const auto &c : cases) {
            const size_t at = text.find(c.fragment);
            QVERIFY2(at != std::string::npos, c.fragment);
            for (size_t i = at; i < at + std::strlen(c.fragment); ++i)
                QVERIFY2(t.styleAt((long)i) == c.style,
                         qPrintable(QStringLiteral("%1 at %2: %3").arg(c.fragment).arg(i).arg(t.styleAt((long)i))));
        }
        // An edit that opens a comment restyles the lines after it.
        t.view.SendText(SB::SCI_INSERTTEXT, 0, "/* ");
        t.styleAll();
        QCOMPARE(t.styleAt((long)text.find("regress") + 3), 1);
    }

    void foldLevelsThroughTheComponent()
    {
        Tab t;
        t.view.SendText(SB::SCI_SETTEXT, 0,
                        "program define foo\n  if 1 {\n    di 1\n  }\nend\nprogram dir\nkavu\nx = 1\nend\n");
        t.styleAll();
        const struct {
            int line, level;
            bool header;
        } cases[] = {
            {0, 1024, true}, {1, 1025, true}, {2, 1026, false}, {3, 1026, false}, {4, 1025, false},
            {5, 1024, false}, {6, 1024, true}, {7, 1025, false}, {8, 1025, false},
        };
        for (const auto &c : cases) {
            const int lv = t.level(c.line);
            QVERIFY2((lv & 0xFFF) == c.level, qPrintable(QString::number(c.line)));
            QVERIFY2(((lv & 0x2000) != 0) == c.header, qPrintable(QString::number(c.line)));
        }
        // A fold collapses and opens again from the margin.
        t.view.Send(SB::SCI_TOGGLEFOLD, 0);
        QCOMPARE(t.view.Send(SB::SCI_GETLINEVISIBLE, 2), 0L);
        t.view.Send(SB::SCI_TOGGLEFOLD, 0);
        QCOMPARE(t.view.Send(SB::SCI_GETLINEVISIBLE, 2), 1L);
    }

    void caseLoweringLexerByName()
    {
        Tab t;
        QCOMPARE(t.view.Lexer()->language(), "do");
        t.view.SendText(SB::SCI_SETTEXT, 0, "GEN x = 1\n");
        t.styleAll();
        QCOMPARE(t.styleAt(0), (int)DOLEX_IDENTIFIER);
        QVERIFY(t.view.SetLexerByName("donocase"));
        QCOMPARE(t.view.Lexer()->language(), "donocase");
        QCOMPARE(t.styleAt(0), (int)DOLEX_KEYWORD);
        QCOMPARE(t.view.Send(SB::SCI_STYLEGETFORE, DOLEX_KEYWORD), 0x800000L);
        QVERIFY(!t.view.SetLexerByName("cpp"));
        QCOMPARE(t.view.Lexer()->language(), "donocase");
    }

    void foldChangesShowHiddenLines()
    {
        // A collapsed definition whose header stops being one shows its
        // lines again.
        Tab t;
        t.view.SendText(SB::SCI_SETTEXT, 0, "program define foo\n  di 1\n  di 2\nend\nx\n");
        t.styleAll();
        QVERIFY(t.level(0) & 0x2000);
        t.view.Send(SB::SCI_TOGGLEFOLD, 0);
        QCOMPARE(t.view.Send(SB::SCI_GETLINEVISIBLE, 1), 0L);
        // "program" becomes "programx", no keyword: the fold is gone.
        t.view.SendText(SB::SCI_INSERTTEXT, 7, "x");
        t.styleAll();
        QVERIFY(!(t.level(0) & 0x2000));
        QCOMPARE(t.view.Send(SB::SCI_GETLINEVISIBLE, 1), 1L);
        QCOMPARE(t.view.Send(SB::SCI_GETLINEVISIBLE, 2), 1L);
    }

    // With every line shown the folder's level changes reach nobody (they
    // need no answer), the event mask is put back after, and the levels are
    // stored all the same; with a fold collapsed they are reported.
    void foldOfShownLinesIsQuiet()
    {
        Tab t;
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "program define p" + std::to_string(i) + "\n  di 1\nend\n";
        t.view.SendText(SB::SCI_SETTEXT, 0, text.c_str());
        long fold_notes = 0, marker_notes = 0;
        QObject::connect(&t.view, &SB::SCN_MODIFIED,
                         [&](int, int type, const char *, int, int, int, int, int, int, int) {
                             fold_notes += (type & SB::SC_MOD_CHANGEFOLD) != 0;
                             marker_notes += (type & SB::SC_MOD_CHANGEMARKER) != 0;
                         });
        const long mask = t.view.Send(SB::SCI_GETMODEVENTMASK);
        t.styleAll();
        QCOMPARE(fold_notes, 0L);
        QCOMPARE(marker_notes, 0L);
        QCOMPARE(t.view.Send(SB::SCI_GETMODEVENTMASK), mask);
        for (int i = 0; i < 200; ++i) {
            QVERIFY(t.level(3 * i) & 0x2000);
            QCOMPARE(t.level(3 * i + 1) & 0xFFF, 1025);
        }
        // A marker set by the user is still reported.
        t.view.Send(SB::SCI_MARKERADD, 4, 0);
        QCOMPARE(marker_notes, 1L);
        // Collapsed: the changed header is reported and its lines shown.
        t.view.Send(SB::SCI_TOGGLEFOLD, 0);
        QCOMPARE(t.view.Send(SB::SCI_GETLINEVISIBLE, 1), 0L);
        t.view.SendText(SB::SCI_INSERTTEXT, 7, "x");
        t.styleAll();
        QVERIFY(fold_notes > 0);
        QCOMPARE(t.view.Send(SB::SCI_GETLINEVISIBLE, 1), 1L);
    }

    void themeChangeReadsTheColoursAgain()
    {
        Tab t;
        auto *old = doedit_system_colours;
        doedit_system_colours = [] {
            doedit_system_colours_t c;
            c.high_contrast = true;
            c.window = 0x000000;
            c.window_text = 0xFFFFFF;
            return c;
        };
        theme_changed(&t.view);
        QCOMPARE(t.view.Send(SB::SCI_STYLEGETFORE, 32), 0xFFFFFFL);
        QCOMPARE(t.view.Send(SB::SCI_STYLEGETBACK, 32), 0L);
        QCOMPARE(t.view.Send(SB::SCI_STYLEGETFORE, DOLEX_KEYWORD), 0xFF0000L);
        QCOMPARE(t.view.Send(SB::SCI_GETCARETLINEBACK), 0x2E2E2EL);
        doedit_system_colours = old;
        theme_changed(&t.view);
        QCOMPARE(t.view.Send(SB::SCI_STYLEGETFORE, DOLEX_KEYWORD), 0x800000L);
    }

    void setUpFromTheSettings()
    {
        Tab t;
        const DoEditorSettings &s = DoEditorSettings::Instance();
        QCOMPARE(t.view.Send(SB::SCI_STYLEGETFORE, DOLEX_KEYWORD), (long)0x800000);
        QCOMPARE(t.view.Send(SB::SCI_STYLEGETFORE, DOLEX_LINE_COMMENT), (long)0x008000);
        QCOMPARE(t.view.Send(SB::SCI_STYLEGETBACK, DOLEX_KEYWORD), (long)s.BackgroundColor);
        QCOMPARE(t.view.Send(SB::SCI_GETMARGINWIDTHN, 1), 16L);
        QCOMPARE(t.view.Send(SB::SCI_GETMARGINWIDTHN, 2), 16L);
        QCOMPARE((int)t.view.Send(SB::SCI_GETMARGINMASKN, 2), (int)SB::SC_MASK_FOLDERS);
        QCOMPARE(t.view.Send(SB::SCI_GETPROPERTYINT, (unsigned long)(uintptr_t) "fold", 0), 1L);
        QCOMPARE(t.view.Send(SB::SCI_GETTABWIDTH), (long)s.TabWidth);
        QCOMPARE(t.view.Send(SB::SCI_GETEDGEMODE), 1L);
        QCOMPARE(t.view.Send(SB::SCI_GETEDGECOLUMN), 80L);
        QCOMPARE(t.view.Send(SB::SCI_GETCARETLINEVISIBLE), 1L);
        QCOMPARE(t.view.Send(SB::SCI_GETUSETABS), 1L);
        QCOMPARE(t.view.Send(SB::SCI_GETCARETSTYLE), 1L);
        // The line-number margin: digits for the line count.
        const long nine = t.view.SendText(SB::SCI_TEXTWIDTH, SB::STYLE_LINENUMBER, "9");
        const struct {
            int lines, digits;
        } widths[] = {{1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {1000, 4}, {10000, 5}, {100000, 6}};
        for (const auto &w : widths) {
            const std::string text(w.lines - 1, '\n');
            t.view.SendText(SB::SCI_SETTEXT, 0, text.c_str());
            QCOMPARE(t.view.Send(SB::SCI_GETLINECOUNT), (long)w.lines);
            QCOMPARE(t.view.Send(SB::SCI_GETMARGINWIDTHN, 0), w.digits * nine + 4);
        }
        QVERIFY(std::find(DoEditView::OpenViews().begin(), DoEditView::OpenViews().end(), &t.view) !=
                DoEditView::OpenViews().end());
    }

    void unsoundStoredSizesAreNotGivenToTheComponent()
    {
        // A settings file is outside input: a tab width or a font size no
        // one can choose on the options sheet must not reach the component,
        // where a negative or huge tab draws text over text and a font of
        // billions of points draws no text at all.
        DoEditorSettings &s = DoEditorSettings::Instance();
        const int32_t saved_tab = s.TabWidth, saved_height = s.LogFont.height;
        s.LogFont.height = 0;
        long plain_size = 0;
        {
            Tab t;
            plain_size = t.view.Send(SB::SCI_STYLEGETSIZE, SB::STYLE_DEFAULT);
        }
        const struct {
            int32_t tab, height;
            long want_tab, want_size;
        } cases[] = {
            {-1, 2147483647, 4, plain_size}, {0, 1000000, 4, plain_size}, {65, 1639, 4, plain_size},
            {2147483647, -3, 4, plain_size}, {64, 1638, 64, 1638},        {1, 1, 1, 1},
            {8, 13, 8, 13},
        };
        for (const auto &c : cases) {
            s.TabWidth = c.tab;
            s.LogFont.height = c.height;
            Tab t;
            QCOMPARE(t.view.Send(SB::SCI_GETTABWIDTH), c.want_tab);
            QCOMPARE(t.view.Send(SB::SCI_STYLEGETSIZE, SB::STYLE_DEFAULT), c.want_size);
            QCOMPARE(t.view.Send(SB::SCI_STYLEGETSIZE, DOLEX_KEYWORD), c.want_size);
            // Applied again to an open view, as the options sheet does.
            s.TabWidth = 3;
            gui_doedit_apply_settings();
            s.TabWidth = c.tab;
            gui_doedit_apply_settings();
            QCOMPARE(t.view.Send(SB::SCI_GETTABWIDTH), c.want_tab);
        }
        s.TabWidth = saved_tab;
        s.LogFont.height = saved_height;
    }

    void settingsAppliedAgain()
    {
        Tab a, b;
        DoEditorSettings &s = DoEditorSettings::Instance();
        struct {
            int TabWidth, ShowLineNo, FoldCode, VGuildCols, SyntaxColor;
        } saved{s.TabWidth, s.ShowLineNo, s.FoldCode, s.VGuildCols, s.SyntaxColor};
        s.TabWidth = 8;
        s.ShowLineNo = 0;
        s.FoldCode = 0;
        s.VGuildCols = 100;
        s.SyntaxColor = 0;
        gui_doedit_apply_settings();
        for (Tab *t : {&a, &b}) {
            QCOMPARE(t->view.Send(SB::SCI_GETTABWIDTH), 8L);
            QCOMPARE(t->view.Send(SB::SCI_GETMARGINWIDTHN, 0), 0L);
            QCOMPARE(t->view.Send(SB::SCI_GETMARGINWIDTHN, 2), 0L);
            QCOMPARE(t->view.Send(SB::SCI_GETEDGECOLUMN), 100L);
            // Without syntax colouring the keyword style is the default's.
            QCOMPARE(t->view.Send(SB::SCI_STYLEGETFORE, DOLEX_KEYWORD), t->view.Send(SB::SCI_STYLEGETFORE, 32));
            QCOMPARE(t->view.copies.TabWidth, 8);
        }
        s.TabWidth = saved.TabWidth;
        s.ShowLineNo = saved.ShowLineNo;
        s.FoldCode = saved.FoldCode;
        s.VGuildCols = saved.VGuildCols;
        s.SyntaxColor = saved.SyntaxColor;
        for (auto &e : s.Styles)
            if (e->style == DOLEX_KEYWORD)
                e->foreground = 0x0000FF;
        gui_doedit_reapply_all();
        QCOMPARE(a.view.Send(SB::SCI_STYLEGETFORE, DOLEX_KEYWORD), 0x0000FFL);
        QCOMPARE(b.view.Send(SB::SCI_GETMARGINWIDTHN, 2), 16L);
        QVERIFY(b.view.Send(SB::SCI_GETMARGINWIDTHN, 0) > 0);
        for (auto &e : s.Styles)
            if (e->style == DOLEX_KEYWORD)
                e->foreground = 0x800000;
        gui_doedit_reapply_all();
    }

    void notifications()
    {
        Tab t;
        QVERIFY(t.doc.OnNewDocument());
        const QString title = t.doc.Title();
        // Typing adds one "*" to the title; undoing back removes it.
        t.view.SendText(SB::SCI_ADDTEXT, 1, "x");
        QCOMPARE(t.doc.Title(), title + "*");
        t.view.SendText(SB::SCI_ADDTEXT, 1, "y");
        QCOMPARE(t.doc.Title(), title + "*");
        t.view.Send(SB::SCI_UNDO);
        t.view.Send(SB::SCI_UNDO);
        QCOMPARE(t.doc.Title(), title);
        // Automatic indentation: the nearest non-empty line above decides.
        t.view.SendText(SB::SCI_SETTEXT, 0, "    foo\n\n");
        t.view.Send(SB::SCI_SETEOLMODE, 2);
        t.view.Send(SB::SCI_GOTOPOS, t.view.Send(SB::SCI_GETLENGTH));
        QTest::keyClick(&t.view, Qt::Key_Return);
        QCOMPARE(t.view.Send(SB::SCI_GETLINEINDENTATION, 3), 4L);
        QCOMPARE(t.view.StatusLineText(), gui_format_ui_core("STATUS_DOEDIT_LINE_FMT", "%llu %llu", 4ULL, 5ULL));
        // Brace at the caret: the one before it wins.
        t.view.SendText(SB::SCI_SETTEXT, 0, "(a)(b");
        t.view.Send(SB::SCI_GOTOPOS, 3);
        long brace, match;
        t.view.FindBraceAtCaret(&brace, &match);
        QCOMPARE(brace, 2L);
        QCOMPARE(match, 0L);
        t.view.Send(SB::SCI_GOTOPOS, 4);
        t.view.FindBraceAtCaret(&brace, &match);
        QCOMPARE(brace, 3L);
        QCOMPARE(match, -1L);
        // A click in the bookmark margin (margin 1) beside the first line
        // toggles marker 0.
        QVERIFY(ui_show(&t.view));
        const QPoint in_margin((int)t.view.Send(SB::SCI_GETMARGINWIDTHN, 0) + (int)t.view.Send(SB::SCI_GETMARGINWIDTHN, 1) / 2,
                               (int)t.view.Send(SB::SCI_TEXTHEIGHT, 0) / 2);
        QTest::mouseClick(t.view.viewport(), Qt::LeftButton, Qt::NoModifier, in_margin);
        QCOMPARE(t.view.Send(SB::SCI_MARKERGET, 0) & 1, 1L);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(t.view.viewport(), Qt::LeftButton, Qt::NoModifier, in_margin);
        QCOMPARE(t.view.Send(SB::SCI_MARKERGET, 0) & 1, 0L);
        // The line-end conversion commands, from an editor window's Edit
        // menu, and Show Whitespace by its key.
        Win w;
        QVERIFY(w.view());
        w.view()->SendText(SB::SCI_SETTEXT, 0, "a\r\nb\n");
        QVERIFY(w.menu(DOEDIT_CMD_EOL_UNIX));
        QCOMPARE(QByteArray::fromStdString(w.view()->AllText()), QByteArray("a\nb\n"));
        QCOMPARE(w.doc()->m_nEolMode, 2);
        QTest::keyClick(w.view(), Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.view()->IsCommandChecked(DOEDIT_CMD_SHOW_WHITESPACE));
        QCOMPARE(w.view()->Send(SB::SCI_GETVIEWWS), 1L);
    }

    void untitledTitles()
    {
        Tab a, b, c;
        DoEditDocument::UntitledCount() = 0;
        const QString base = gui_text_ui_core("FN_UNTITLED");
        QVERIFY(a.doc.OnNewDocument());
        QVERIFY(b.doc.OnNewDocument());
        QVERIFY(c.doc.OnNewDocument());
        QCOMPARE(a.doc.Title(), base + ".do");
        QCOMPARE(b.doc.Title(), base + "1.do");
        QCOMPARE(c.doc.Title(), base + "2.do");
    }

    void lineEndsOfOpenAndSave()
    {
        const struct {
            const char *what;
            QByteArray file;
            int norm, type;
            int mode;
            QByteArray saved, in_view;
        } cases[] = {
            {"all LF kept", "a\nb\n", 1, 0, 2, "a\nb\n", "a\nb\n"},
            {"all CR LF kept", "a\r\nb\r\n", 1, 2, 0, "a\r\nb\r\n", "a\r\nb\r\n"},
            {"CR", "a\rb\r", 1, 0, 1, "a\rb\r", "a\rb\r"},
            {"mixed normalised", "a\r\nb\nc\n", 1, 0, 0, "a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n"},
            {"mixed normalised to LF", "a\r\nb\nc", 1, 2, 2, "a\nb\nc\n", "a\nb\nc"},
            {"mixed kept", "a\r\nb\nc\n", 0, 0, -1, "a\r\nb\nc\n", "a\r\nb\nc\n"},
            {"one line: no convention", "x", 1, 2, 2, "x\n", "x"},
            {"one line, kept", "x", 0, 2, -1, "x\r\n", "x"},
            {"last line blanks", "a\n   ", 1, 2, 2, "a\n   ", "a\n   "},
            {"empty last line", "a\n", 0, 0, 2, "a\n", "a\n"},
        };
        int i = 0;
        for (const auto &c : cases) {
            DoEditorSettings &s = DoEditorSettings::Instance();
            s.NormEOLOldFile = c.norm;
            s.NormEOLOldType = c.type;
            const QString path = dir.filePath(QStringLiteral("eol%1.do").arg(i++));
            write_all(path, c.file);
            Tab t;
            // The component's own line end (for a text without a convention)
            // is CR LF here.
            t.view.Send(SB::SCI_SETEOLMODE, 0);
            QVERIFY2(t.doc.OnOpenDocument(path), c.what);
            QVERIFY2(t.doc.m_nEolMode == c.mode, c.what);
            // The text is not converted by the open.
            QVERIFY2(QByteArray::fromStdString(t.view.AllText()) == c.file, c.what);
            QVERIFY2(t.doc.DoFileSave(), c.what);
            QVERIFY2(read_all(path) == c.saved, qPrintable(QString(c.what) + ": " + read_all(path).toPercentEncoding()));
            // The final line end goes into the file only.
            QVERIFY2(QByteArray::fromStdString(t.view.AllText()) == c.in_view, c.what);
        }
    }

    void newFileLineEnds()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        s.NormEOLOldFile = 1;
        s.NormEOLOldType = 2;
        Tab t;
        QVERIFY(t.doc.OnNewDocument());
        QCOMPARE(t.doc.m_nEolMode, 2);
        t.view.SendText(SB::SCI_SETTEXT, 0, "a\r\nb");
        const QString path = dir.filePath("new.do");
        dialog_path = path;
        QVERIFY(t.doc.DoFileSave());
        QCOMPARE(dialogs, 1);
        QCOMPARE(read_all(path), QByteArray("a\nb\n"));
        QCOMPARE(t.doc.PathName(), QFileInfo(path).absoluteFilePath());
        QCOMPARE(t.doc.Title(), QStringLiteral("new.do"));
        QCOMPARE(t.doc.m_bNewName, 1);
        QVERIFY(!t.doc.IsModified());
        // A name typed without an extension gets the chosen filter's.
        Tab u;
        QVERIFY(u.doc.OnNewDocument());
        u.view.SendText(SB::SCI_SETTEXT, 0, "x");
        dialog_path = dir.filePath("plain");
        QVERIFY(u.doc.DoFileSave());
        QVERIFY(QFile::exists(dir.filePath("plain.do")));
        // Saving over an existing name asks first; No asks for a name again,
        // and a cancelled dialog saves nothing.
        Tab v;
        QVERIFY(v.doc.OnNewDocument());
        v.view.SendText(SB::SCI_SETTEXT, 0, "y");
        dialog_path = dir.filePath("new.do");
        answer_label = QStringLiteral("No");
        dialogs = 0;
        int calls = 0;
        file_dialog_hooks.choose = [](const file_dialog_request &, file_dialog_answer *a) {
            ++dialogs;
            a->accepted = dialogs < 3;
            a->path = dialog_path.toStdString();
            a->filter_index = 1;
        };
        QVERIFY(!v.doc.DoFileSave());
        (void)calls;
        QCOMPARE(dialogs, 3);
        QCOMPARE(box_texts.size(), 2);
        QCOMPARE(read_all(path), QByteArray("a\nb\n"));
        file_dialog_hooks.choose = choose;
    }

    void failedSaveKeepsTheDocumentAndTheOldFile()
    {
        const QString sub = dir.filePath("limited");
        QVERIFY(QDir().mkpath(sub));
        const QString path = sub + "/keep.do";
        write_all(path, "old text\n");
        Tab t;
        QVERIFY(t.doc.OnOpenDocument(path));
        t.view.SendText(SB::SCI_ADDTEXT, 4, "new ");
        QVERIFY(t.doc.IsModified());
        // Files may not grow beyond 4 bytes while the save runs: the write
        // of the new text fails.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit old_limit;
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old_limit) == 0);
        struct rlimit small = old_limit;
        small.rlim_cur = 4;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        // Save from the save-changes question: the write fails, the close
        // does not go on, the edits and the old file are kept.
        answer_label = gui_text_ui_ex("BTN_SAVE");
        const bool closed = t.doc.AskSaveChanges(false);
        setrlimit(RLIMIT_FSIZE, &old_limit);
        QVERIFY(!closed);
        QVERIFY(t.doc.IsModified());
        QCOMPARE(QByteArray::fromStdString(t.view.AllText()), QByteArray("new old text\n"));
        QCOMPARE(read_all(path), QByteArray("old text\n"));
        QCOMPARE(box_texts.size(), 2);
        QVERIFY(box_texts[1].contains("keep.do"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(sub).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Without the limit the same answer saves and closes.
        box_texts.clear();
        QVERIFY(t.doc.AskSaveChanges(false));
        QCOMPARE(read_all(path), QByteArray("new old text\n"));
        QVERIFY(!t.doc.IsModified());
    }

    void failedStoreKeepsTheOldFile()
    {
        // A path whose folder is a file cannot be written: the save reports
        // it and the document stays modified.
        const QString blocker = dir.filePath("afile");
        write_all(blocker, "x");
        Tab t;
        QVERIFY(t.doc.OnNewDocument());
        t.view.SendText(SB::SCI_SETTEXT, 0, "text");
        QVERIFY(!t.doc.DoSave(blocker + "/sub.do", true));
        QVERIFY(t.doc.IsModified());
        QVERIFY(t.doc.PathName().isEmpty());
        QCOMPARE(box_texts.size(), 1);
        QCOMPARE(read_all(blocker), QByteArray("x"));
    }

    void saveChangesAnswers()
    {
        const QString path = dir.filePath("ask.do");
        const struct {
            const char *what;
            QString label;
            bool result;
            bool saved;
        } cases[] = {
            {"Save", gui_text_ui_ex("BTN_SAVE"), true, true},
            {"Don't Save", gui_text_ui_ex("BTN_DONT_SAVE"), true, false},
            {"Cancel", gui_text_ui_ex("BTN_CANCEL"), false, false},
        };
        for (const auto &c : cases) {
            write_all(path, "a\n");
            Tab t;
            QVERIFY(t.doc.OnOpenDocument(path));
            t.view.SendText(SB::SCI_ADDTEXT, 1, "b");
            answer_label = c.label;
            box_texts.clear();
            QVERIFY2(t.doc.AskSaveChanges(false) == c.result, c.what);
            QCOMPARE(box_texts.size(), 1);
            QVERIFY2(box_texts[0].contains("ask.do") && !box_texts[0].contains("ask.do*"), qPrintable(box_texts[0]));
            QVERIFY2((read_all(path) == "ba\n") == c.saved, c.what);
        }
        // Untitled: Save As cancelled keeps the window.
        Tab u;
        QVERIFY(u.doc.OnNewDocument());
        u.view.SendText(SB::SCI_ADDTEXT, 1, "z");
        answer_label = gui_text_ui_ex("BTN_SAVE");
        dialog_accepts = false;
        QVERIFY(!u.doc.AskSaveChanges(false));
        // Not modified: no question.
        Tab w;
        QVERIFY(w.doc.OnNewDocument());
        box_texts.clear();
        QVERIFY(w.doc.AskSaveChanges(false));
        QCOMPARE(box_texts.size(), 0);
    }

    void contextMenuAndCommands()
    {
        Tab t;
        QVERIFY(t.doc.OnNewDocument());
        std::vector<DoEditView::MenuEntry> m = t.view.ContextMenuEntries();
        QCOMPARE((int)m.size(), 10);
        QCOMPARE(m[0].id, 0);
        QCOMPARE(m[1].id, (int)DOEDIT_CMD_UNDO);
        QVERIFY(!m[1].enabled);
        QVERIFY(!m[9].enabled);   // select all of an empty text
        QVERIFY(!t.view.IsCommandEnabled(DOEDIT_CMD_EXECUTE));
        t.view.SendText(SB::SCI_ADDTEXT, 3, "abc");
        t.view.Send(SB::SCI_SETSEL, 0, 2);
        m = t.view.ContextMenuEntries();
        QVERIFY(m[1].enabled && m[4].enabled && m[9].enabled);
        QVERIFY(t.view.IsCommandEnabled(DOEDIT_CMD_EXECUTE));
        QCOMPARE(t.view.CommandText(DOEDIT_CMD_EXECUTE), gui_text_ui_core("TB_DOEDIT_EXECUTE_SEL_DO"));
        t.view.RunContextCommand(DOEDIT_CMD_DELETE);
        QCOMPARE(QByteArray::fromStdString(t.view.AllText()), QByteArray("c"));
        QCOMPARE(t.view.CommandText(DOEDIT_CMD_EXECUTE), gui_text_ui_core("TB_DOEDIT_EXECUTE_DO"));
        QVERIFY(t.view.LastLineIsBlank() == false);
        t.view.SendText(SB::SCI_SETTEXT, 0, "a\n \t ");
        QVERIFY(t.view.LastLineIsBlank());
    }

    void prefManagerAndNamedSets()
    {
        CDoEditPrefManager &m = CDoEditPrefManager::Instance();
        QCOMPARE(m.section(), std::string("DoFilePrefManager"));
        gui_placement p;
        m.SetDefaults(&p);
        QCOMPARE(p.length, 44);
        QCOMPARE(p.show_cmd, (int)GUI_SHOW_NORMAL);
        if (!gui_is_small_screen())
            QCOMPARE(p.normal.width() > 0 && p.normal.left >= 150 && p.normal.top >= 100, true);
        // A set saved with one tab width and loaded back while the plain
        // settings hold another: the record and the open views follow it.
        DoEditorSettings &s = DoEditorSettings::Instance();
        Tab t;
        s.TabWidth = 7;
        doedit_settings_save_current("DoSet");
        s.TabWidth = 4;
        doedit_settings_save_current("");
        winpref.active_set = "DoSet";
        m.Load();
        winpref.active_set.clear();
        QCOMPARE(s.TabWidth, 7);
        QCOMPARE(s.Section, std::string("DoEditor"));
        std::string v;
        QCOMPARE(settings_get("DoEditor", "TabWidth", v), 0);
        QCOMPARE(v, std::string("4"));
        QCOMPARE(settings_get("DoSet\\DoEditor", "TabWidth", v), 0);
        QCOMPARE(v, std::string("7"));
        s.TabWidth = 4;
    }

    void encodingAfterOpenAndInsertFile()
    {
        static int asked;
        static std::string last_message;
        static bool last_hidden;
        static bool accept;
        doedit_view_hooks.open_encoding = [](QsciScintilla *, const std::string &msg, bool hide, std::string *enc) {
            ++asked;
            last_message = msg;
            last_hidden = hide;
            *enc = "windows-1252";
            return accept;
        };
        const struct {
            const char *what;
            QByteArray file;
            const char *no_prompt;
            bool accept;
            int asked;
            bool converted;
            QByteArray text;
        } cases[] = {
            {"pure ASCII", "display 1\n", "0", true, 0, false, "display 1\n"},
            {"0xE9 converted", "di \"caf\xE9\"\n", "0", true, 1, true, "di \"caf\xC3\xA9\"\n"},
            {"0xE9 kept on Cancel", "di \"caf\xE9\"\n", "0", false, 1, false, "di \"caf\xE9\"\n"},
            {"not asked again", "di \"caf\xE9\"\n", "1", true, 0, false, "di \"caf\xE9\"\n"},
            {"a text that is no number asks", "di \"caf\xE9\"\n", "x", true, 1, true, "di \"caf\xC3\xA9\"\n"},
        };
        int i = 0;
        for (const auto &c : cases) {
            winpref_set("DoEditor", "DoNotPromptNoUTF8", c.no_prompt);
            const QString path = dir.filePath(QStringLiteral("enc%1.do").arg(i++));
            write_all(path, c.file);
            Tab t;
            QVERIFY(t.doc.OnOpenDocument(path));
            asked = 0;
            accept = c.accept;
            QVERIFY2(t.view.CheckUtf8AfterOpen() == c.converted, c.what);
            QVERIFY2(asked == c.asked, c.what);
            QVERIFY2(QByteArray::fromStdString(t.view.AllText()) == c.text, c.what);
        }
        winpref_set("DoEditor", "DoNotPromptNoUTF8", "0");

        // Insert File: UTF-8 files go in as they are, a Latin-1 one after the
        // question (its box hidden); a cancelled question stops the loop and
        // keeps what went in before; one undo takes all of it out.
        static std::vector<std::string> files;
        files = {dir.filePath("in1.do").toStdString(), dir.filePath("in_empty.do").toStdString(),
                 dir.filePath("in2.do").toStdString(), dir.filePath("in3.do").toStdString()};
        write_all(dir.filePath("in1.do"), "one\n");
        write_all(dir.filePath("in_empty.do"), "");
        write_all(dir.filePath("in2.do"), "caf\xE9\n");
        write_all(dir.filePath("in3.do"), "thr\xE9e\n");
        doedit_view_hooks.insert_file_names = [](DoEditView *, std::vector<std::string> *paths) {
            *paths = files;
            return true;
        };
        static int calls;
        calls = 0;
        doedit_view_hooks.open_encoding = [](QsciScintilla *, const std::string &msg, bool hide, std::string *enc) {
            ++calls;
            last_message = msg;
            last_hidden = hide;
            *enc = "windows-1252";
            return calls == 1;
        };
        // Edit > Insert File in an editor window's new document.
        Win w;
        QVERIFY(w.view());
        DoEditView &view = *w.view();
        view.SendText(SB::SCI_SETTEXT, 0, "[]");
        view.Send(SB::SCI_EMPTYUNDOBUFFER);
        view.Send(SB::SCI_GOTOPOS, 1);
        QVERIFY(w.menu(DOEDIT_CMD_INSERT_FILE));
        QCOMPARE(QByteArray::fromStdString(view.AllText()), QByteArray("[one\ncaf\xC3\xA9\n]"));
        QCOMPARE(calls, 2);
        QVERIFY(last_hidden);
        QVERIFY2(QString::fromStdString(last_message).contains("in3.do"), last_message.c_str());
        view.Send(SB::SCI_UNDO);
        QCOMPARE(QByteArray::fromStdString(view.AllText()), QByteArray("[]"));
        // Into a text that is not UTF-8 nothing is inserted.
        view.SendText(SB::SCI_SETTEXT, 0, "\xE9");
        box_texts.clear();
        calls = 0;
        QVERIFY(w.menu(DOEDIT_CMD_INSERT_FILE));
        QCOMPARE(box_texts.size(), 1);
        QCOMPARE(QByteArray::fromStdString(view.AllText()), QByteArray("\xE9"));
        doedit_view_hooks.open_encoding = nullptr;
        doedit_view_hooks.insert_file_names = nullptr;
    }

    void saveThroughALinkAndShowInViewer()
    {
        // A save through a symbolic link replaces the file it names and
        // keeps the link.
        const QString target = dir.filePath("target.do");
        const QString link = dir.filePath("link.do");
        write_all(target, "a\n");
        QVERIFY(QFile::link(target, link));
        Tab t;
        QVERIFY(t.doc.OnOpenDocument(link));
        t.view.SendText(SB::SCI_ADDTEXT, 1, "b");
        QVERIFY(t.doc.DoFileSave());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(read_all(target), QByteArray("ba\n"));
        // Show in Viewer of an untitled document whose name dialog is
        // cancelled: the error message, nothing shown.
        // (Tools > Show in Viewer of an editor window)
        Win u;
        QVERIFY(u.view());
        u.view()->SendText(SB::SCI_ADDTEXT, 1, "x");
        dialog_accepts = false;
        box_texts.clear();
        QVERIFY(u.menu(DOEDIT_CMD_SHOW_IN_VIEWER));
        QCOMPARE(box_texts.size(), 1);
        QCOMPARE(box_texts[0], gui_text_ui_ex("DOEDIT_MSGBOX_UNABLE_TO_PREVIEW_DOCUMENT_1"));
        QVERIFY(u.doc()->PathName().isEmpty());
        // A saved file whose path no quoting keeps whole (its compound
        // quotes do not pair) is not handed on; the box says why.
        const QString odd = dir.filePath("q\"'z.do");
        write_all(odd, "x\n");
        // (opened by File > Open, the name chosen in the file dialog)
        Win v;
        dialog_accepts = true;
        dialog_path = odd;
        QVERIFY(v.menu(DOEDIT_FRAME_OPEN));
        QCOMPARE(v.doc()->PathName(), QFileInfo(odd).absoluteFilePath());
        box_texts.clear();
        QVERIFY(v.menu(DOEDIT_CMD_SHOW_IN_VIEWER));
        QCOMPARE(box_texts.size(), 1);
        QCOMPARE(box_texts[0], QString::fromUtf8(host_quote_refusal()));
    }

    void printing()
    {
        // The selection is offered to the dialog; the dialog's choice of the
        // selection prints its lines only.
        static bool offered;
        static QString pdf;
        pdf = dir.filePath("print.pdf");
        doedit_view_hooks.print_dialog = [](DoEditView *, QPrinter *p, bool selection) {
            offered = selection;
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return true;
        };
        Tab t;
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "display " + std::to_string(i) + "\n";
        t.view.SendText(SB::SCI_SETTEXT, 0, text.c_str());
        // The pages of the PDF written.
        auto pages = [] {
            const QByteArray b = read_all(pdf);
            return (int)QString::fromLatin1(b).count(QRegularExpression("/Type\\s*/Page[^s]"));
        };
        offered = true;
        QVERIFY(t.view.Print());
        QVERIFY(!offered);
        const int all = pages();
        QVERIFY2(all >= 2, qPrintable(QString::number(all)));
        t.view.Send(SB::SCI_SETSEL, 0, 30);
        QVERIFY(t.view.Print());
        QVERIFY(offered);
        QCOMPARE(pages(), 1);
        doedit_view_hooks.print_dialog = [](DoEditView *, QPrinter *, bool) { return false; };
        QVERIFY(!t.view.Print());
        doedit_view_hooks.print_dialog = nullptr;
        // The margins come from "PageSetup".
        settings_set("PageSetup", "LeftMargin", "7");
        Tab u;
        QCOMPARE(u.view.page_margins.left(), 7);
        QCOMPARE(u.view.page_margins.top(), 20);
    }

    void convertToUtf8()
    {
        Tab t;
        QVERIFY(t.doc.OnNewDocument());
        t.view.SendText(SB::SCI_ADDTEXT, 4, "caf\xE9");
        std::string offered;
        static std::string *seen;
        seen = &offered;
        doedit_view_hooks.encodings = [](QsciScintilla *, const std::string &pre, std::string *choice) {
            *seen = pre;
            *choice = "windows-1252";
            return true;
        };
        t.view.ConvertToUtf8();
        QCOMPARE(offered, std::string("windows-1252"));
        QCOMPARE(QByteArray::fromStdString(t.view.AllText()), QByteArray("caf\xC3\xA9"));
        // Already UTF-8: only a warning.
        box_texts.clear();
        t.view.ConvertToUtf8();
        QCOMPARE(box_texts.size(), 1);
        doedit_view_hooks.encodings = nullptr;
    }
};

QTEST_MAIN(DoEditViewTest)
#include "doedit_view_test.moc"
