// Every built-in item of the do-file editor's menu bar chosen with the
// mouse, on a real X server with the program set up as korva-gui sets
// itself up, in an editor opened from the main window's Window menu and a
// document typed into with the keyboard: what the item did (the text, the
// selection, the caret, the zoom, the bookmarks, a view option, a dialog, a
// line typed for the session) against what it is for. The Project menu's
// items act on an open project and are greyed without one; the project
// manager's own tests open projects. A picture is kept.
#include <QtTest>

#include <QMenuBar>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_find_dialog.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"

namespace {

// Set once by initTestCase and read by prepare, which needs its menu bar to open an editor when
// none is shown.
CMainFrame *frame = nullptr;

// Looked up afresh at each call instead of kept, so a null result tells prepare that an editor has
// to be opened first.
CDoEditor *editor() { return desktop_shown<CDoEditor>(); }

// What a view shows and where its caret and selection are.
struct view_state {
    // A snapshot held by value: items() takes one before choosing an item and compares it with a
    // second one taken afterwards, so neither follows the live view.
    QString text;
    int line = 0, index = 0;
    QString selected;
    long zoom = 0, bookmarks = 0, whitespace = 0, eol = 0, guides = 0, wrap = 0;
    static view_state of(DoEditView *v)
    {
        view_state s;
        s.text = v->text();
        v->getCursorPosition(&s.line, &s.index);
        s.selected = v->selectedText();
        s.zoom = v->SendScintilla(QsciScintilla::SCI_GETZOOM);
        // The first line with a bookmark, or -1.
        s.bookmarks = v->SendScintilla(QsciScintilla::SCI_MARKERNEXT, 0L, ~0L);
        s.whitespace = v->SendScintilla(QsciScintilla::SCI_GETVIEWWS);
        s.eol = v->SendScintilla(QsciScintilla::SCI_GETVIEWEOL);
        s.guides = v->SendScintilla(QsciScintilla::SCI_GETINDENTATIONGUIDES);
        s.wrap = v->SendScintilla(QsciScintilla::SCI_GETWRAPMODE);
        return s;
    }
    // Names what differs between this snapshot and a later one, in a fixed order and parted by
    // blanks. Cutting a selection that ends at the caret gives "text caret selection"; two equal
    // snapshots give an empty string.
    QString changes(const view_state &after) const
    {
        QStringList out;
        if (after.text != text)
            out << QStringLiteral("text");
        if (after.line != line || after.index != index)
            out << QStringLiteral("caret");
        if (after.selected != selected)
            out << QStringLiteral("selection");
        if (after.zoom != zoom)
            out << QStringLiteral("zoom");
        if (after.bookmarks != bookmarks)
            out << QStringLiteral("bookmarks");
        // Four display options share one word, so a row expecting "view" is met by a change in
        // whichever of them its item sets.
        if (after.whitespace != whitespace || after.eol != eol || after.guides != guides || after.wrap != wrap)
            out << QStringLiteral("view");
        return out.join(QLatin1Char(' '));
    }
};

// A fresh document typed in, the caret on its second line.
void prepare(const QString &state)
{
    CDoEditor *d = editor();
    if (!d) {
        desktop_observe([] { ui_click_menu_path(frame->menuBar(), {"Window", "Do-file Editor", "#1"}); });
        d = editor();
    }
    QVERIFY(d);
    d->activateWindow();
    // Qt matches a window's shortcuts while that window is active, so the keys and menu clicks
    // below wait for the activation to arrive.
    QTRY_VERIFY(d->isActiveWindow());
    // Asked for again in each row, because an item chosen earlier, such as File/New/Do-file, can
    // have made another document the active one.
    DoEditView *v = d->ActiveView();
    QVERIFY(v);
    // Everything selected and typed over, as a user starts again.
    QTest::mouseClick(v->viewport(), Qt::LeftButton);
    QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(v, Qt::Key_Delete);
    // The second line is built to serve many rows: leading blanks for Shift Left, mixed case so
    // that both Make Uppercase and Make Lowercase change it, and a bracket pair for the brace
    // items. The Return after the last line leaves an empty fourth line with the caret on it.
    for (const char *line : {"summarize x", "    List (Y)", "regress y x"}) {
        QTest::keyClicks(v, QString::fromLatin1(line));
        QTest::keyClick(v, Qt::Key_Return);
    }
    // From the empty fourth line, two steps up reach the second line, and End then puts the caret
    // behind its closing bracket, at index 12.
    QTest::keyClick(v, Qt::Key_Up);
    QTest::keyClick(v, Qt::Key_Up);
    QTest::keyClick(v, Qt::Key_End);
    if (state == QLatin1String("selected")) {
        QTest::keyClick(v, Qt::Key_Home);
        QTest::keyClick(v, Qt::Key_End, Qt::ShiftModifier);
    } else if (state == QLatin1String("in brackets")) {
        // Two steps left from index 12 give index 10, between "(" and "Y", so the brace items
        // start from inside the pair.
        QTest::keyClick(v, Qt::Key_Left);
        QTest::keyClick(v, Qt::Key_Left);
    } else if (state == QLatin1String("undone")) {
        // One undo leaves a step for Edit/Redo to bring back; without it Redo would have nothing
        // to change.
        QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
    } else if (state == QLatin1String("bookmarked")) {
        // The bookmark goes on the second line and the caret then to the top of the document, so
        // that Next Bookmark has to move the caret down.
        QVERIFY(ui_click_menu_path(d->menuBar(), {"Edit", "Toggle Bookmark"}));
        QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
    } else if (state == QLatin1String("bookmarked above")) {
        // The mirror case: the caret goes below the bookmark, to the end of the document, for
        // Previous Bookmark to move it up.
        QVERIFY(ui_click_menu_path(d->menuBar(), {"Edit", "Toggle Bookmark"}));
        QTest::keyClick(v, Qt::Key_End, Qt::ControlModifier);
    } else if (state == QLatin1String("block commented")) {
        QTest::keyClick(v, Qt::Key_Home);
        QTest::keyClick(v, Qt::Key_End, Qt::ShiftModifier);
        QVERIFY(ui_click_menu_path(d->menuBar(), {"Edit", "Advanced", "Add Block Comment"}));
    } else if (state == QLatin1String("searched")) {
        // A search made in the Find dialog, which is then closed; Find Next
        // is greyed until a search was made.
        QVERIFY(ui_click_menu_path(d->menuBar(), {"Edit", "Find", "Find..."}));
        // Assigned inside the condition below because QTRY_VERIFY evaluates it repeatedly, so the
        // pointer is fetched again until the dialog exists and is visible.
        CScintillaFindReplaceDlg *find = nullptr;
        QTRY_VERIFY((find = doedit_find_dialog()) && find->isVisible());
        // Selecting first makes the typed word replace a search text left in the field by an
        // earlier search.
        find->findField()->selectAll();
        QTest::keyClicks(find->findField(), QStringLiteral("regress"));
        QTest::keyClick(find->findField(), Qt::Key_Return);
        QTest::keyClick(find->findField(), Qt::Key_Escape);
        // A dialog that was destroyed and one that was merely hidden both count as closed.
        QTRY_VERIFY(!doedit_find_dialog() || !doedit_find_dialog()->isVisible());
        d->activateWindow();
        QTRY_VERIFY(d->isActiveWindow());
        v->setFocus();
        // Back to the top, which also drops a selection the dialog's search made. Find Next then
        // has to select "regress" anew, and the row sees a changed selection.
        QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
    } else if (state == QLatin1String("windows endings")) {
        // Gives the conversion to Unix endings something to convert; on a text that already ends
        // its lines with LF it would change nothing.
        QVERIFY(ui_click_menu_path(d->menuBar(), {"Edit", "Advanced", "Convert Line Endings to Windows (CR LF)"}));
    }
    // A known text is put on the clipboard so that Edit/Paste doesn't depend on what the Cut and
    // Copy rows left there.
    if (state == QLatin1String("clipboard"))
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
    qt_keys_drained();
}

}  // namespace

class DoeditMenuClicksXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY((frame = desktop_start_shown(false)));
        // Opens the editor before the first row; the empty state matches no branch, so this leaves
        // just the plain typed document.
        prepare(QString());
    }
    void items_data();
    void items();
    void cleanupTestCase()
    {
        if (CDoEditor *d = editor())
            qt_keep_picture(d, QStringLiteral("doedit_menu_clicks.png"));
    }
};

// Each row holds a menu path, a state for prepare and a piece of the expected effect. The path is
// split at "/", so a menu title containing one can't be written here. The state must be spelled
// exactly as in prepare, where an unknown one passes silently as the plain document. The last
// piece is searched for within the whole effect, so "modal" accepts more than "modal QMessageBox"
// does.
void DoeditMenuClicksXvfbTest::items_data()
{
    desktop_menu_table({
        {"File/New/Do-file", "", "retitled Do-file Editor - Untitled"},
        {"File/New/Project...", "", "modal QFileDialog: New Project"},
        {"File/Open/File...", "", "modal QFileDialog: Open"},
        {"File/Open/Project...", "", "modal QFileDialog: Open"},
        {"File/Save", "", "modal QFileDialog: Save As"},
        {"File/Save As...", "", "modal QFileDialog: Save As"},
        {"File/Save All", "", "modal QFileDialog: Save As"},
        {"File/Print...", "", "modal QPrintDialog"},
        {"File/Print Preview", "", "modal QPrintPreviewDialog"},
        {"File/Print Setup...", "", "modal QPageSetupDialog"},
        {"Edit/Undo", "", "text"},
        {"Edit/Redo", "undone", "text"},
        {"Edit/Cut", "selected", "text"},
        {"Edit/Copy", "selected", "clipboard"},
        {"Edit/Paste", "clipboard", "text"},
        {"Edit/Delete", "selected", "text"},
        {"Edit/Select All", "", "selection"},
        {"Edit/Select Line", "", "selection"},
        {"Edit/Delete Line", "", "text"},
        {"Edit/Find/Find...", "", "window CScintillaFindReplaceDlg"},
        {"Edit/Find/Find Next", "searched", "selection"},
        {"Edit/Find/Replace...", "", "window CScintillaFindReplaceDlg"},
        {"Edit/Find/Go to Line...", "", "window CDoEditorGoToLineDlg"},
        {"Edit/Find/Match Brace", "in brackets", "caret"},
        {"Edit/Find/Balance Braces", "in brackets", "selection"},
        {"Edit/Insert File...", "", "modal QFileDialog: Open"},
        {"Edit/Advanced/Shift Right", "", "text"},
        {"Edit/Advanced/Shift Left", "selected", "text"},
        {"Edit/Advanced/Re-indent", "", "text"},
        {"Edit/Advanced/Toggle Comment", "", "text"},
        {"Edit/Advanced/Add Block Comment", "selected", "text"},
        {"Edit/Advanced/Remove Block Comment", "block commented", "text"},
        {"Edit/Advanced/Make Uppercase", "selected", "text"},
        {"Edit/Advanced/Make Lowercase", "selected", "text"},
        {"Edit/Advanced/Convert to UTF-8...", "", "modal QMessageBox"},
        {"Edit/Advanced/Convert Line Endings to Unix (LF)", "windows endings", "text"},
        {"Edit/Advanced/Convert Line Endings to Windows (CR LF)", "", "text"},
        {"Edit/Toggle Bookmark", "", "bookmarks"},
        {"Edit/Next Bookmark", "bookmarked", "caret"},
        {"Edit/Previous Bookmark", "bookmarked above", "caret"},
        {"Edit/Preferences...", "", "modal CDoEditorOptionsDlg"},
        {"View/Project Manager", "", "shown"},
        {"View/Zoom/Zoom In", "", "zoom"},
        {"View/Zoom/Zoom Out", "", "zoom"},
        {"View/Show Whitespace", "", "view"},
        {"View/Show Line Endings", "", "view"},
        {"View/Show Indentation Guides", "", "view"},
        {"View/Wrap Lines", "", "view"},
        {"View/Status Bar", "", "toggled"},
        {"Tools/Execute (do)", "", "keys do "},
        {"Tools/Execute to Bottom", "", "keys do "},
        {"Tools/Execute Quietly (run)", "", "keys run "},
        {"Tools/Execute (include)", "", "keys include "},
        {"Tools/Show in Viewer", "", "modal"},
    });
}

void DoeditMenuClicksXvfbTest::items()
{
    QFETCH(QString, path);
    QFETCH(QString, state);
    QFETCH(QString, expected);
    // Comes before the editor, view and item are looked up, since it may open the editor and it
    // changes the document they are compared on.
    prepare(state);
    CDoEditor *d = editor();
    QVERIFY(d);
    DoEditView *v = d->ActiveView();
    const view_state before = view_state::of(v);
    QAction *item = ui_menu_item(d->menuBar(), path.split(QLatin1Char('/')));
    QVERIFY2(item, qPrintable(path));
    // Remembered before the item is chosen, as the reference for telling whether a checkable item
    // flipped.
    const bool checked = item->isChecked();
    // The effect, with the view's changes and a toggle.
    const auto in_full = [&](const QString &effect) {
        // Starts from the effect reported for the item and appends what the snapshots show. Zoom
        // In thus ends in " | zoom", and a checkable item that flipped gains " | toggled" at the
        // end.
        QString got = effect;
        // When the item made another view active, as a new document does, the comparison is left
        // out: the old view's state says nothing about the new one.
        if (d->ActiveView() == v)
            got += QStringLiteral(" | ") + before.changes(view_state::of(v));
        if (item->isCheckable() && item->isChecked() != checked)
            got += QStringLiteral(" | toggled");
        return got;
    };
    // Stays empty when a row expects nothing; otherwise it tests the effect so far together with
    // the view's changes. It captures locals by reference, so it must not outlive this call.
    std::function<bool(const QString &)> until;
    if (!expected.isEmpty())
        until = [&](const QString &t) { return in_full(t).contains(expected); };
    const std::optional<QString> effect = desktop_choose_item(d->menuBar(), path, {}, false, until);
    QVERIFY2(effect, qPrintable(path + QStringLiteral(" could not be chosen")));
    // Read before a toggle is put back below, since choosing the item again would undo the very
    // change being checked. Putting it back matters because the rows share one editor.
    const QString got = in_full(*effect);
    // A toggle goes back, by the same item.
    if (item->isCheckable())
        desktop_observe([&] { ui_click_menu_path(d->menuBar(), path.split(QLatin1Char('/'))); });
    // A row without an expected effect asks no more than that its item could be chosen, which was
    // checked above.
    if (expected.isEmpty())
        return;
    QVERIFY2(got.contains(expected), qPrintable(QStringLiteral("got: ") + got));
}

QTEST_MAIN(DoeditMenuClicksXvfbTest)
#include "doedit_menu_clicks_xvfb_test.moc"
