// The do-file editor's editing commands as a user gives them in the
// editor's window (the command's key on the text, or its item of the menu
// bar for one without a key) on the real editing component: select and delete a line, shift, re-indent,
// line and block comments, case changes, bookmarks, bracket matching and balancing,
// each on a selection and on the caret's line, and undo as one step.
#include <QApplication>
#include <QtTest>

#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "ui/doedit/doedit_settings.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_edit_cmds.h"
#include "ui/doedit/doedit_find_dialog.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {
using SB = QsciScintillaBase;
}

// Sends editing commands to a real editor window and compares the resulting text, selection or
// caret with exact values. Qt Test runs initTestCase() first, since the kernel and the shared
// settings must be ready before a window exists, then runs a test slot once for each row of its
// _data partner. A test builds its own Tab, loads text with set(), places the selection with sel()
// and gives the command with press(), so no text or undo history passes from one row to the next.
// Positions are byte offsets from 0, as Scintilla counts them. runAndUndo() leaves the changed
// text in place, so later steps in a test build on it.
class DoEditEditCmdsTest : public QObject {
    Q_OBJECT

    // A do-file editor window with one new document, shown, its text
    // holding the keyboard.
    struct Tab {
        // Owned by this struct and deleted in the destructor, which also closes the window when a
        // check makes the test return early.
        CDoEditor *frame = new CDoEditor;
        DoEditView *view = nullptr;
        Tab()
        {
            // When the frame does not load or has no active view, view stays null; press() then
            // returns false, and the QVERIFY around it fails the test.
            if (!frame->LoadFrame())
                return;
            frame->resize(900, 600);
            frame->show();
            frame->activateWindow();
            frame->NewDocument();
            view = frame->ActiveView();
            if (!view)
                return;
            view->setFocus();
            // Indents are made of spaces, 4 columns to a step. The expected strings of the shift
            // and re-indent tests are spelled out for these three settings and would no longer
            // match under others.
            view->Send(SB::SCI_SETUSETABS, 0);
            view->Send(SB::SCI_SETTABWIDTH, 4);
            view->Send(SB::SCI_SETINDENT, 4);
        }
        ~Tab()
        {
            // The tests leave their documents changed, so the modified flags are cleared before
            // the frame goes; no document then counts as unsaved while it is being deleted.
            for (int i = 0; i < frame->ChildCount(); ++i)
                if (frame->Child(i)->Document())
                    frame->Child(i)->Document()->SetModifiedFlag(false);
            delete frame;
        }
        // Gives the command as a user does: its key on the text, or the
        // Edit menu's item for a command without a key; false when the
        // window is not there or the item could not be clicked.
        bool press(int id)
        {
            if (!view)
                return false;
            constexpr Qt::KeyboardModifiers C = Qt::ControlModifier, S = Qt::ShiftModifier;
            // Commands that share a key differ only in the modifiers: Ctrl+L selects the line,
            // Ctrl+Shift+L deletes it. An id that is not listed, such as DOEDIT_CMD_REINDENT or
            // DOEDIT_CMD_CLEAR, falls through to the menu below.
            const struct {
                int id;
                Qt::Key key;
                Qt::KeyboardModifiers mods;
            } keys[] = {
                {DOEDIT_CMD_UNDO, Qt::Key_Z, C},
                {DOEDIT_CMD_REDO, Qt::Key_Y, C},
                {DOEDIT_CMD_CUT, Qt::Key_X, C},
                {DOEDIT_CMD_PASTE, Qt::Key_V, C},
                {DOEDIT_CMD_SELECT_ALL, Qt::Key_A, C},
                {DOEDIT_CMD_SELECT_LINE, Qt::Key_L, C},
                {DOEDIT_CMD_DELETE_LINE, Qt::Key_L, C | S},
                {DOEDIT_CMD_FIND, Qt::Key_F, C},
                {DOEDIT_CMD_MATCH_BRACE, Qt::Key_5, C},
                {DOEDIT_CMD_BALANCE_BRACES, Qt::Key_B, C},
                {DOEDIT_CMD_SHIFT_RIGHT, Qt::Key_I, C},
                {DOEDIT_CMD_SHIFT_LEFT, Qt::Key_I, C | S},
                {DOEDIT_CMD_TOGGLE_COMMENT, Qt::Key_Slash, C},
                {DOEDIT_CMD_ADD_BLOCK_COMMENT, Qt::Key_Slash, C | S},
                {DOEDIT_CMD_REMOVE_BLOCK_COMMENT, Qt::Key_Backslash, C | S},
                {DOEDIT_CMD_UPPERCASE, Qt::Key_U, C | S},
                {DOEDIT_CMD_LOWERCASE, Qt::Key_U, C},
                {DOEDIT_CMD_BOOKMARK, Qt::Key_F2, C},
                {DOEDIT_CMD_PREV_BOOKMARK, Qt::Key_F2, S},
                {DOEDIT_CMD_NEXT_BOOKMARK, Qt::Key_F2, Qt::NoModifier},
            };
            for (const auto &k : keys)
                if (k.id == id) {
                    // keyClick() reports nothing back, so true means only that the key was sent.
                    // Whether the command did its work is for the caller to check from the text or
                    // the selection.
                    QTest::keyClick(view, k.key, k.mods);
                    return true;
                }
            QAction *item = frame->MenuAction(id);
            return item && ui_click_menu_item(frame->menuBar(), item);
        }
        void set(const char *text)
        {
            // Emptying the undo buffer after the text is set makes the given text the oldest
            // state, so an undo in a test can take back the command but not the loading.
            // Colourising from 0 to -1 styles the whole text at once instead of leaving it until
            // the lines are drawn.
            view->SendText(SB::SCI_SETTEXT, 0, text);
            view->Send(SB::SCI_EMPTYUNDOBUFFER);
            view->Send(SB::SCI_COLOURISE, 0, -1);
        }
        std::string text() const { return view->AllText(); }
        // SCI_SETSEL takes the anchor first and the caret second, so the caret ends up at b. Equal
        // values give a bare caret without a selection.
        void sel(long a, long b) { view->Send(SB::SCI_SETSEL, (unsigned long)a, b); }
        long selStart() const { return view->Send(SB::SCI_GETSELECTIONSTART); }
        long selEnd() const { return view->Send(SB::SCI_GETSELECTIONEND); }
        // The selected bytes as the component holds them.
        QString selected() const
        {
            // The cut is made on the UTF-8 bytes and converted afterwards, because the positions
            // count bytes; in a QString they would be off after the first non-ASCII character.
            return QString::fromStdString(text().substr((size_t)selStart(), (size_t)(selEnd() - selStart())));
        }
        long caretLine() const
        {
            return view->Send(SB::SCI_LINEFROMPOSITION, (unsigned long)view->Send(SB::SCI_GETCURRENTPOS));
        }
        // Runs the command, then checks one undo restores the text.
        void runAndUndo(int id, const std::string &expected)
        {
            // Kept to show that a single undo takes back the whole command, even when it changed
            // several lines. The redo then has to give the same result again, and the text stays
            // in that changed state for the caller.
            const std::string before = text();
            QVERIFY(press(id));
            QCOMPARE(QString::fromStdString(text()), QString::fromStdString(expected));
            QVERIFY(press(DOEDIT_CMD_UNDO));
            QCOMPARE(QString::fromStdString(text()), QString::fromStdString(before));
            QVERIFY(press(DOEDIT_CMD_REDO));
            QCOMPARE(QString::fromStdString(text()), QString::fromStdString(expected));
        }
    };

private slots:
    void initTestCase()
    {
        // Points the base ado directory into the source tree, and does so before the kernel is
        // started on the next line.
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        // The settings are one shared instance, so automatic indenting stays off for all the
        // windows that the tests open later.
        DoEditorSettings::Instance().AutoIndent = 0;
    }

    void selectAndDeleteLine()
    {
        Tab t;
        // The lines start at 0, 4 and 14. A caret at 6 lies in "two three", which covers 4 to 13
        // with its line end at 13; "four" covers 14 to 18.
        t.set("one\ntwo three\nfour");
        t.sel(6, 6);
        QVERIFY(t.press(DOEDIT_CMD_SELECT_LINE));
        QCOMPARE(t.selStart(), 4L);
        QCOMPARE(t.selEnd(), 13L);   // the line end is not selected
        t.sel(15, 15);               // last line, no line end
        QVERIFY(t.press(DOEDIT_CMD_SELECT_LINE));
        QCOMPARE(t.selStart(), 14L);
        QCOMPARE(t.selEnd(), 18L);
        // Unlike selecting, deleting takes the line end along: without it an empty line would
        // remain between "one" and "four".
        t.sel(5, 5);
        t.runAndUndo(DOEDIT_CMD_DELETE_LINE, "one\nfour");
    }

    void shiftLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("selected");   // the text selected after; "" for none
        // The selection ends at 3, right behind "b", so the third line is not touched and keeps
        // its place at the margin.
        QTest::newRow("right, two lines") << "a\nb\nc" << 0 << 3 << (int)DOEDIT_CMD_SHIFT_RIGHT
                                          << "    a\n    b\nc" << "";
        // The second line starts at 6 and has six blanks, so 12 is just before its "b". One step
        // to the left takes four blanks off and leaves two.
        QTest::newRow("left, two lines") << "    a\n      b\nc" << 0 << 12 << (int)DOEDIT_CMD_SHIFT_LEFT
                                         << "a\n  b\nc" << "";
        // A selection within one line still shifts the whole line and does not replace the
        // selected text. The "x" moves from 4 to 8 and stays selected.
        QTest::newRow("right, inside one line") << "gen x = 1\n" << 4 << 5 << (int)DOEDIT_CMD_SHIFT_RIGHT
                                                << "    gen x = 1\n" << "x";
        // The line starts at 3, behind the CR LF pair, and the selection 7 to 12 reaches up to the
        // next CR. Both line ends must survive, and the selection must not take in a part of one.
        QTest::newRow("right, inside one CR LF line") << "a\r\ngen x = 1\r\n" << 7 << 12
                                                      << (int)DOEDIT_CMD_SHIFT_RIGHT << "a\r\n    gen x = 1\r\n"
                                                      << "x = 1";
        QTest::newRow("left, inside one line") << "        gen x = 1\n" << 12 << 17
                                               << (int)DOEDIT_CMD_SHIFT_LEFT << "    gen x = 1\n" << "x = 1";
        QTest::newRow("right, caret at line start") << "gen\n" << 0 << 0 << (int)DOEDIT_CMD_SHIFT_RIGHT
                                                    << "    gen\n" << "";
    }
    void shiftLines()
    {
        QFETCH(QString, text);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, id);
        QFETCH(QString, expected);
        QFETCH(QString, selected);
        Tab t;
        t.set(text.toUtf8().constData());
        t.sel(a, b);
        t.runAndUndo(id, expected.toStdString());
        // Rows with an empty string here do not have their selection checked at all.
        if (!selected.isEmpty()) {
            // runAndUndo() left the text shifted, so it is taken back directly and the selection
            // is set anew. The command then runs once more, and the selection is read right after
            // it, not after a redo.
            t.view->Send(SB::SCI_UNDO);
            t.sel(a, b);
            QVERIFY(t.press(id));
            QCOMPARE(t.selected(), selected);
        }
    }

    void reindent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The depth grows after a line that opens a brace and drops on the line that closes it, so
        // "di 2" gets 8 blanks and its "}" goes back to 4.
        QTest::newRow("braces") << "if 1 {\ndi 1\nif 2 {\ndi 2\n}\n}\n"
                                << "if 1 {\n    di 1\n    if 2 {\n        di 2\n    }\n}\n";
        // The indents already there count for nothing: 6, 8 and 4 blanks become 0, 4 and 0. A line
        // of blanks only is emptied and not filled up to the current depth.
        QTest::newRow("over-indented and blank lines")
            << "      foreach v of varlist x {\n   \n        summarize `v'\n    }\n"
            << "foreach v of varlist x {\n\n    summarize `v'\n}\n";
        // The line that carries on a command after /// goes one step deeper although no brace is
        // open.
        QTest::newRow("continuation with ///") << "regress y x ///\nz\n" << "regress y x ///\n    z\n";
        // Text within a block comment gets three blanks, not the four of an ordinary step, and the
        // closing marker stands at the margin.
        QTest::newRow("inside a block comment") << "/*\nnote\n*/\n" << "/*\n   note\n*/\n";
    }
    void reindent()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Tab t;
        t.set(text.toUtf8().constData());
        // Re-indenting works here on the complete text; the selection must be made first because
        // set() selects nothing by itself.
        QVERIFY(t.press(DOEDIT_CMD_SELECT_ALL));
        t.runAndUndo(DOEDIT_CMD_REINDENT, expected.toStdString());
    }

    void toggleComment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("expected");
        QTest::newRow("caret line, uncommented") << "gen x = 1\ngen y = 2" << 3 << 3
                                                  << "// gen x = 1\ngen y = 2";
        // Only the marker and one blank behind it go; the two blanks of indent before it stay.
        QTest::newRow("caret line, commented") << "  // gen x = 1\n" << 5 << 5 << "  gen x = 1\n";
        QTest::newRow("caret line, // without blank") << "//gen x\n" << 2 << 2 << "gen x\n";
        // A star at the start of the line counts as a comment too and is removed with its blank,
        // though the command itself adds only //.
        QTest::newRow("star comment") << "* note\n" << 1 << 1 << "note\n";
        // The line starts with // but goes on with a third slash, so it counts as code and gets a
        // marker of its own in front.
        QTest::newRow("continuation is not a comment") << "/// more\n" << 0 << 0 << "// /// more\n";
        QTest::newRow("all uncommented") << "a\nb\nc\n" << 0 << 3 << "// a\n// b\nc\n";
        QTest::newRow("all commented") << "// a\n// b\n" << 0 << 9 << "a\nb\n";
        // One uncommented line is enough to make the command add markers to all the lines,
        // including the one that has one already. Toggling again would take off just that added
        // layer and bring back the mixed state.
        QTest::newRow("mixed comments all") << "// a\nb\n" << 0 << 6 << "// // a\n// b\n";
        // The empty line between two others is commented as well, but as a bare // so that no
        // blank is left at the end of the line.
        QTest::newRow("empty line gets no blank") << "a\n\nb" << 0 << 4 << "// a\n//\n// b";
    }
    void toggleComment()
    {
        QFETCH(QString, text);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QString, expected);
        Tab t;
        t.set(text.toUtf8().constData());
        t.sel(a, b);
        t.runAndUndo(DOEDIT_CMD_TOGGLE_COMMENT, expected.toStdString());
    }

    void toggleCommentSelectionAndCaret()
    {
        Tab t;
        t.set("gen x\ngen y\nlist\n");
        // The selection runs from the middle of the first line to the middle of the second.
        // Afterwards it covers both lines in full, new markers included, but not the last line
        // end.
        t.sel(2, 8);
        QVERIFY(t.press(DOEDIT_CMD_TOGGLE_COMMENT));
        QCOMPARE(t.selected(), QString("// gen x\n// gen y"));
        t.set("  gen x\n");
        t.sel(4, 4);
        QVERIFY(t.press(DOEDIT_CMD_TOGGLE_COMMENT));
        // The marker and its blank are 3 bytes inserted before the caret, so 4 becomes 7; the
        // second toggle brings it back to 4.
        QCOMPARE(t.view->Send(SB::SCI_GETCURRENTPOS), 7L);   // the caret moved with the text
        QVERIFY(t.press(DOEDIT_CMD_TOGGLE_COMMENT));
        QCOMPARE(QString::fromStdString(t.text()), QString("  gen x\n"));
        QCOMPARE(t.view->Send(SB::SCI_GETCURRENTPOS), 4L);
        // The test-only form says whether the lines agree and changes nothing.
        t.set("// a\nb\n");
        // Positions 0 to 6 touch a commented and an uncommented line, so the answer is false; 0 to
        // 3 stays within the commented line, so it is true.
        t.sel(0, 6);
        QVERIFY(!doedit_toggle_line_comments(t.view, 0, true));
        t.sel(0, 3);
        QVERIFY(doedit_toggle_line_comments(t.view, 0, true));
        QCOMPARE(QString::fromStdString(t.text()), QString("// a\nb\n"));
    }

    void blockComments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("selected");
        // When the selection is made of whole lines, the markers go on lines of their own. The
        // line ends that are added are CR LF although the text's own are LF, so the expected text
        // holds both kinds.
        QTest::newRow("whole lines") << "a\nb\nc\n" << 0 << 4 << "/*\r\na\nb\n*/\r\nc\n"
                                     << "/*\r\na\nb\n*/\r\n";
        // Within a line the markers stay on that line, each set off from the text by a blank.
        QTest::newRow("inside a line") << "gen x = 1\n" << 4 << 5 << "gen /* x */ = 1\n" << "/* x */";
        // The selection stops at the line end without taking it in. The opening marker stays on
        // the line, while the closing one goes on a new line.
        QTest::newRow("to the line's end") << "gen x\ny" << 4 << 5 << "gen /* x\r\n*/\ny"
                                           << "/* x\r\n*/";
        // Only the "n" inside the // comment is selected, but the block grows to the whole line;
        // markers placed at the selection itself would stand behind the // and be part of that
        // comment.
        QTest::newRow("over a line comment") << "a // note\nb\n" << 5 << 6
                                             << "/*\r\na // note\n*/\r\nb\n" << "/*\r\na // note\n*/\r\n";
    }
    void blockComments()
    {
        QFETCH(QString, text);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QString, expected);
        QFETCH(QString, selected);
        Tab t;
        t.set(text.toUtf8().constData());
        t.sel(a, b);
        QVERIFY(t.press(DOEDIT_CMD_ADD_BLOCK_COMMENT));
        QCOMPARE(QString::fromStdString(t.text()), expected);
        QCOMPARE(t.selected(), selected);
        QCOMPARE(t.view->Send(SB::SCI_GETCURRENTPOS), t.selStart());   // the caret at the comment's start
        // Kept because the undo and redo below may leave a different selection, and the removal
        // needs the one that the command made.
        const long s0 = t.selStart(), e0 = t.selEnd();
        QVERIFY(t.press(DOEDIT_CMD_UNDO));
        QCOMPARE(QString::fromStdString(t.text()), text);
        QVERIFY(t.press(DOEDIT_CMD_REDO));
        QCOMPARE(QString::fromStdString(t.text()), expected);
        // SCI_SETSELECTION takes the caret first and the anchor second, the reverse of SCI_SETSEL
        // in sel(). The caret thus goes back to the start of the comment.
        t.view->Send(SB::SCI_SETSELECTION, (unsigned long)s0, e0);
        // Removing it again gives back the text (the line ends it added go too).
        QVERIFY(t.press(DOEDIT_CMD_REMOVE_BLOCK_COMMENT));
        QCOMPARE(QString::fromStdString(t.text()), text);
        // The removal must be one undo step as well: a single undo brings back both markers and
        // their line ends.
        QVERIFY(t.press(DOEDIT_CMD_UNDO));
        QCOMPARE(QString::fromStdString(t.text()), expected);
    }

    void removeBlockComment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("expected");
        // A caret inside the comment is enough. The blanks next to the markers go with them,
        // otherwise two blanks would be left on either side of "note".
        QTest::newRow("caret in the comment") << "x /* note */ y" << 6 << 6 << "x note y";
        QTest::newRow("selection around it") << "x /* n */ y" << 0 << 11 << "x n y";
        QTest::newRow("no comment: nothing") << "gen x = 1" << 0 << 9 << "gen x = 1";
        // The caret stands between the slash and the star of an opener that has no closer, so
        // there is no complete comment to remove.
        QTest::newRow("too short: nothing") << "x /*" << 3 << 3 << "x /*";
        // The caret is inside the opening marker itself. Nothing lies between the markers, so the
        // text ends up empty.
        QTest::newRow("an empty comment") << "/**/" << 1 << 1 << "";
        // The line end behind each marker goes too, so no empty lines stay where the markers
        // stood.
        QTest::newRow("markers on lines of their own") << "/*\nline\n*/\nz" << 4 << 4 << "line\nz";
    }
    void removeBlockComment()
    {
        QFETCH(QString, text);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QString, expected);
        Tab t;
        t.set(text.toUtf8().constData());
        t.sel(a, b);
        QVERIFY(t.press(DOEDIT_CMD_REMOVE_BLOCK_COMMENT));
        QCOMPARE(QString::fromStdString(t.text()), expected);
        // The rows that expect no change have no step to take back, since set() emptied the undo
        // buffer.
        if (expected != text) {
            QVERIFY(t.press(DOEDIT_CMD_UNDO));
            QCOMPARE(QString::fromStdString(t.text()), text);
        }
    }

    void caseChanges()
    {
        Tab t;
        t.set("gen Xy = 1");
        t.sel(4, 6);
        t.runAndUndo(DOEDIT_CMD_UPPERCASE, "gen XY = 1");
        // Starts from "gen XY = 1", which the first runAndUndo() left behind. Characters that have
        // no case, such as the blank, pass unchanged.
        t.sel(0, 6);
        t.runAndUndo(DOEDIT_CMD_LOWERCASE, "gen xy = 1");
    }

    void bookmarks()
    {
        Tab t;
        t.set("l0\nl1\nl2\nl3\nl4\n");
        t.view->Send(SB::SCI_GOTOLINE, 1);
        QVERIFY(t.press(DOEDIT_CMD_BOOKMARK));
        t.view->Send(SB::SCI_GOTOLINE, 3);
        QVERIFY(t.press(DOEDIT_CMD_BOOKMARK));
        // SCI_MARKERGET returns a mask with one bit for each marker number on the line; bit 0 is
        // the bookmark, and the mask keeps other markers out of the comparison.
        QCOMPARE(t.view->Send(SB::SCI_MARKERGET, 1) & 1, 1L);
        QCOMPARE(t.view->Send(SB::SCI_MARKERGET, 3) & 1, 1L);
        QCOMPARE(t.view->Send(SB::SCI_MARKERGET, 2) & 1, 0L);
        struct Step {
            int id;
            long from, to;
        } steps[] = {
            {DOEDIT_CMD_NEXT_BOOKMARK, 0, 1}, {DOEDIT_CMD_NEXT_BOOKMARK, 1, 3},
            {DOEDIT_CMD_NEXT_BOOKMARK, 3, 3},   // none below: no wrap-around
            {DOEDIT_CMD_NEXT_BOOKMARK, 4, 4},   {DOEDIT_CMD_PREV_BOOKMARK, 4, 3},
            {DOEDIT_CMD_PREV_BOOKMARK, 3, 1},   {DOEDIT_CMD_PREV_BOOKMARK, 1, 1},
            {DOEDIT_CMD_PREV_BOOKMARK, 0, 0},   {DOEDIT_CMD_PREV_BOOKMARK, 2, 1},
        };
        for (const Step &s : steps) {
            t.view->Send(SB::SCI_GOTOLINE, (unsigned long)s.from);
            QVERIFY(t.press(s.id));
            QCOMPARE(t.caretLine(), s.to);
        }
        // Toggled off again.
        t.view->Send(SB::SCI_GOTOLINE, 1);
        QVERIFY(t.press(DOEDIT_CMD_BOOKMARK));
        QCOMPARE(t.view->Send(SB::SCI_MARKERGET, 1) & 1, 0L);
        t.view->Send(SB::SCI_GOTOLINE, 0);
        QVERIFY(t.press(DOEDIT_CMD_NEXT_BOOKMARK));
        QCOMPARE(t.caretLine(), 3L);
    }

    void matchBrace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        // The "{" is at 7, so the caret at 8 stands just behind it. The partner at 13 gets
        // selected as the one byte 13 to 14, not the text between the two.
        QTest::newRow("after an opener") << "if (a) {\n  b\n}" << 8 << 13 << 14;
        QTest::newRow("before a closer") << "if (a) {\n  b\n}" << 13 << 7 << 8;
        // The ")" at 7 is before the caret, and its partner is the "(" at 2. The square brackets
        // in between do not disturb the pairing.
        QTest::newRow("after a closer") << "x (y[1]) z" << 8 << 2 << 3;
        QTest::newRow("no bracket: nothing") << "abc def" << 2 << 2 << 2;
        // The "(" before the caret has no partner, so the caret stays at 2 with nothing selected.
        QTest::newRow("unpaired: nothing selected") << "f(a" << 2 << 2 << 2;
    }
    void matchBrace()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        Tab t;
        t.set(text.toUtf8().constData());
        t.sel(caret, caret);
        QVERIFY(t.press(DOEDIT_CMD_MATCH_BRACE));
        QCOMPARE(t.selStart(), (long)selStart);
        QCOMPARE(t.selEnd(), (long)selEnd);
    }

    void balanceBraces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("selStart");   // -1: unchanged
        QTest::addColumn<int>("selEnd");
        // The result takes in the brackets themselves: "(" at 1 up to the position behind ")" at
        // 6, so 1 to 7.
        QTest::newRow("caret inside parentheses") << "f(a, b)" << 3 << 3 << 1 << 7;
        QTest::newRow("skips an inner pair") << "{ x (a) y }" << 2 << 2 << 0 << 11;
        // The selection already covers "(a)" exactly, so the command goes on to the next pair
        // outside, 0 to 7. Giving it repeatedly climbs outwards one level at a time.
        QTest::newRow("pair selected widens") << "{ (a) }" << 2 << 5 << 0 << 7;
        // The opener found is "[", so only "]" can close it. The "(" at 2 is passed over although
        // its own closer lies outside the pair.
        QTest::newRow("brackets of another kind ignored") << "[ ( ] )" << 1 << 1 << 0 << 5;
        // The caret at 8 is just before the inner ")", so the inner pair at 6 and 8 is the nearest
        // one around it. The next row starts from that result, 6 to 9, and widens to the outer
        // pair.
        QTest::newRow("inner call") << "f(a, g(b))" << 8 << 8 << 6 << 9;
        QTest::newRow("inner call widened") << "f(a, g(b))" << 6 << 9 << 1 << 10;
        // The caret is behind a complete pair. Brackets on one side of the caret only do not
        // surround it, so the selection stays as it was.
        QTest::newRow("no closer after") << "f(a) b" << 5 << 5 << -1 << -1;
        QTest::newRow("no opener before") << "a) b" << 0 << 0 << -1 << -1;
    }
    void balanceBraces()
    {
        QFETCH(QString, text);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        Tab t;
        t.set(text.toUtf8().constData());
        t.sel(a, b);
        QVERIFY(t.press(DOEDIT_CMD_BALANCE_BRACES));
        // A value of -1 in the row means that the selection must still be the one set before the
        // command, so a or b takes its place.
        QCOMPARE(t.selStart(), (long)(selStart < 0 ? a : selStart));
        QCOMPARE(t.selEnd(), (long)(selEnd < 0 ? b : selEnd));
        QCOMPARE(QString::fromStdString(t.text()), text);
    }

    void clipboardAndClear()
    {
        Tab t;
        t.set("abc def");
        // Cuts "abc " with its blank, so the paste behind "def" gives "defabc ". Clear then
        // deletes the "d", and the 6 bytes left are what selecting all must cover.
        t.sel(0, 4);
        QVERIFY(t.press(DOEDIT_CMD_CUT));
        QCOMPARE(QString::fromStdString(t.text()), QString("def"));
        t.sel(3, 3);
        QVERIFY(t.press(DOEDIT_CMD_PASTE));
        QCOMPARE(QString::fromStdString(t.text()), QString("defabc "));
        t.sel(0, 1);
        t.runAndUndo(DOEDIT_CMD_CLEAR, "efabc ");
        QVERIFY(t.press(DOEDIT_CMD_SELECT_ALL));
        QCOMPARE(t.selEnd() - t.selStart(), 6L);
        // The view's table for an id that no key and no item gives.
        QVERIFY(!t.view->OnCommand(1));   // not a command of the view
        // Find goes to the find dialog through its handler.
        t.set("abc abc");
        t.sel(0, 3);
        QVERIFY(t.press(DOEDIT_CMD_FIND));
        QVERIFY(doedit_find_dialog() != nullptr);
        // The dialog is reached through a free function and not through the tab, so it is closed
        // here, before the tab's destructor deletes the editor window.
        doedit_find_close();
    }
};

QTEST_MAIN(DoEditEditCmdsTest)
#include "doedit_edit_cmds_test.moc"
