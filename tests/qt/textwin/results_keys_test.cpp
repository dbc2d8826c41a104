// The Results window's keys and context menu: letters go to the Command
// window and scroll keys scroll, Ctrl+A selects all, the menu starts with
// the copy items only when there is a selection, Clear Results queues a
// hidden cls, and the Find bar takes its band from the text area.
// The kernel's texts before Qt: its keyword macros would clash with them.
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/settings/l10n_texts.h"

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/winhost/console/kbd_ring.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/textwin/textwin_helpers.h"
#include "ui/textwin/textwin_font.h"
#include "ui/textwin/textwin_schemes.h"

// Sends synthetic keys, clicks and menu commands to text windows and reads the outcome from the
// window's record, its signals or the kernel's key ring. Apart from the font size checks, each
// slot after the start builds its own window and fills it through tw_feed, so no scroll position
// or selection passes from one to the next. What they do share is kernel state, namely the key
// ring, sysdirs.base and the text cache. A slot that changes one of these puts it back before it
// ends.
class ResultsKeysTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(qt_kernel_start()); }

    void lettersGoToTheCommandWindowScrollKeysScroll()
    {
        TextWindow w(TEXTWIN_RESULTS);
        w.resize(500, 200);
        w.show();
        // 100 lines are far more than a window 200 pixels high can show, so the view has moved
        // down with the output and there is room to scroll up.
        for (int k = 0; k < 100; ++k) tw_feed(&w, "line " + std::to_string(k) + "\n");
        QSignalSpy typed(&w, &TextWindow::typedForCommand);
        const int32_t bottom = w.record()->top;
        // If everything fitted, top would be 0 at both ends and the Home and End cases below would
        // prove nothing.
        QVERIFY(bottom > 0);
        QTest::keyClick(&w, Qt::Key_A);
        QCOMPARE(typed.count(), 1);
        QCOMPARE(typed.at(0).at(0).toString(), QString("a"));
        QCOMPARE(w.record()->top, bottom);
        // The cases form one walk, each starting where the last one stopped, so their order
        // matters. With 10 rows the top line goes 0, 10, 11, 10, 0, 0 and back to the bottom: a
        // page is the full row count without overlap, and Up at the first line stays at 0.
        struct key_case {
            Qt::Key key;
            int32_t want;
        } cases[] = {{Qt::Key_Home, 0},
                     {Qt::Key_PageDown, w.record()->rows},
                     {Qt::Key_Down, w.record()->rows + 1},
                     {Qt::Key_Up, w.record()->rows},
                     {Qt::Key_PageUp, 0},
                     {Qt::Key_Up, 0},
                     {Qt::Key_End, bottom}};
        for (const key_case &c : cases) {
            QTest::keyClick(&w, c.key);
            QCOMPARE(w.record()->top, c.want);
        }
        QCOMPARE(typed.count(), 1);   // scroll keys type nothing
        // The same key as the letter above; only the modifier turns it from typing into a
        // selection.
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(w.hasSelection());
        // Selecting all also moves the current line to the end of the text.
        QCOMPARE(w.record()->current_line, w.record()->total);
    }

    void contextMenuAndClear()
    {
        TextWindow w(TEXTWIN_RESULTS);
        tw_feed(&w, "some output\n");
        QMenu plain;
        w.fillContextMenu(&plain);
        // Each menu action carries its command number as data, so the checks do not depend on the
        // translated captions.
        QCOMPARE(plain.actions().first()->data().toInt(), int(TextWindow::CmdSelectAll));
        QCOMPARE(plain.actions().last()->data().toInt(), int(TextWindow::CmdPrint));
        w.selectAll();
        QMenu selected;
        w.fillContextMenu(&selected);
        QList<int> ids;
        // Separators stand for no command and are left out, so that the list can be compared as a
        // whole.
        for (QAction *a : selected.actions())
            if (!a->isSeparator()) ids << a->data().toInt();
        QCOMPARE(ids, (QList<int>{TextWindow::CmdCopy, TextWindow::CmdCopyTable, TextWindow::CmdCopyHtml,
                                  TextWindow::CmdCopyPicture, TextWindow::CmdSelectAll, TextWindow::CmdClear,
                                  TextWindow::CmdPreferences, TextWindow::CmdFont, TextWindow::CmdPrint}));
        // Clear Results: cls as a hidden line (byte 255 first).
        static char ring[64];
        // With a ring of its own the test can read back exactly what the command queued; the
        // buffer is static and is detached again at the end of the slot.
        kbd_ring_attach(ring, sizeof ring);
        w.command(TextWindow::CmdClear);
        std::string queued;
        while (kbd_ring_count() > 0) queued.push_back((char)kbd_read_char());
        // The literal is in two pieces because a hex escape takes in every hex digit that follows,
        // and the c of cls is one. The closing \r is the Enter that ends the line.
        QCOMPARE(queued, std::string("\xff" "cls\r"));
        kbd_ring_detach(ring);
    }

    void findBarTakesItsBand()
    {
        TextWindow w(TEXTWIN_RESULTS);
        w.resize(600, 300);
        w.show();
        const int full = w.textArea().height();
        const int rows = w.record()->rows;
        w.showFind(true);
        QVERIFY(w.findVisible());
        QVERIFY(w.textArea().height() < full);
        // The row count has to shrink with the area, since paging moves by that number; a stale
        // count would skip lines hidden behind the bar.
        QVERIFY(w.record()->rows < rows);
        w.showFind(false);
        // Closing the bar must give back exactly the old height and rows, so that opening and
        // closing it repeatedly does not wear the text area down.
        QCOMPARE(w.textArea().height(), full);
        QCOMPARE(w.record()->rows, rows);
    }

    void clickingALinkFollowsItAsTheModifiersSay()
    {
        TextWindow w(TEXTWIN_VIEWER);
        w.resize(600, 200);
        w.show();
        tw_feed(&w, "See {help regress:regress} and {help anova:anova} here\n{txt}plain\n");
        const textwin *r = w.record();
        // Gives the middle of a character cell, so that rounding at a cell's edge cannot pick its
        // neighbour. With no margin and cells 8 wide, column 5 gives x = 44. Lines count from the
        // top of the view, which holds while nothing has scrolled.
        auto at = [&](int line, int col) {
            return QPoint(r->left_margin + col * r->cell_width + r->cell_width / 2,
                          r->top_margin + line * r->cell_height + r->cell_height / 2);
        };
        QSignalSpy links(&w, &TextWindow::linkActivated);
        struct click_case {
            Qt::MouseButton button;
            Qt::KeyboardModifiers mods;
            int press_col, release_line, release_col;
            int want_open;   // -1: nothing followed
        } cases[] = {
            {Qt::LeftButton, Qt::NoModifier, 5, 0, 8, TextWindow::OpenHere},
            {Qt::LeftButton, Qt::ShiftModifier, 5, 0, 6, TextWindow::OpenNewWindow},
            {Qt::LeftButton, Qt::ControlModifier, 5, 0, 6, TextWindow::OpenNewTab},
            {Qt::MiddleButton, Qt::NoModifier, 5, 0, 6, TextWindow::OpenNewTab},
            {Qt::LeftButton, Qt::NoModifier, 5, 0, 18, -1},   // released on the other link
            {Qt::LeftButton, Qt::NoModifier, 5, 1, 2, -1},    // released on another line
            {Qt::LeftButton, Qt::NoModifier, 1, 0, 1, -1},    // no link at all
        };
        for (const click_case &c : cases) {
            // The spy collects signals over all cases, so it is emptied to make the counts below
            // belong to this click alone.
            links.clear();
            QTest::mousePress(&w, c.button, c.mods, at(0, c.press_col));
            QTest::mouseRelease(&w, c.button, c.mods, at(c.release_line, c.release_col));
            if (c.want_open < 0) {
                // A link is followed on release, and only if press and release fall on the same
                // link; the first case moves from column 5 to 8 inside regress and still counts.
                QCOMPARE(links.count(), 0);
                continue;
            }
            QCOMPARE(links.count(), 1);
            QCOMPARE(links.at(0).at(1).toByteArray(), QByteArray("regress"));
            QCOMPARE(links.at(0).at(2).toInt(), c.want_open);
        }
    }

    // The texts the windows name are in the program's resource files: the
    // Results context menu and the Find bar as built, and the keys of the
    // Viewer's menus, toolbar, lookup dialogs and message boxes by kind.
    void everyTextTheWindowsNameIsInTheResourceFiles()
    {
        const std::string saved_base = sysdirs.base;
        // The lookup reads below this folder, so the texts come from the source tree and not from
        // an installed copy.
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        // Texts cached from the earlier folder would otherwise answer for the files under test.
        l10n.cache.clear();
        // A lookup that finds no text returns the key itself, so a caption in capitals and
        // underscores gives away a missing entry. A real caption of two or more capitals, such as
        // OK, would match too.
        const QRegularExpression key("^[A-Z][A-Z0-9_]+(\\.WIN)?$");
        {
            TextWindow w(TEXTWIN_RESULTS);
            w.show();
            tw_feed(&w, "some output\n");
            w.selectAll();
            QMenu menu;
            w.fillContextMenu(&menu);
            QStringList shown;
            // Qt keeps a shortcut after a tab in the action's text; only the part before it is the
            // caption.
            for (QAction *a : menu.actions())
                if (!a->isSeparator()) shown << a->text().section(QLatin1Char('\t'), 0, 0);
            // Nine is the number of commands the menu has with a selection; without this check an
            // empty list would pass the loop below.
            QVERIFY(shown.size() >= 9);
            // findChildren returns hidden children as well, so the Find bar's captions are
            // included although it is not opened here.
            for (QWidget *c : w.findChildren<QWidget *>()) {
                if (auto *l = qobject_cast<QLabel *>(c)) shown << l->text();
                if (auto *b = qobject_cast<QAbstractButton *>(c)) shown << b->text();
            }
            for (const QString &t : shown) QVERIFY2(!key.match(t).hasMatch(), qPrintable(t));
        }
        struct kind_keys {
            const char *kind;
            std::vector<const char *> keys;
        };
        // The keys are grouped by kind because a text is looked up by kind and name together; a
        // key listed under the wrong kind fails even if another kind has it.
        const kind_keys named[] = {
            {"menu",
             {"FILE", "EDIT", "VIEWER_HISTORY", "HELP", "FILE_NEW_WINDOW", "FILE_NEW_TAB", "FILE_OPEN", "FILE_CLOSE",
              "WINDOW_VIEWER_CLOSE_ALL", "FILE_PRINT", "FILE_EXIT", "EDIT_COPY", "EDIT_COPY_TABLE", "EDIT_COPY_HTML",
              "EDIT_COPY_PICTURE", "EDIT_SELECT_ALL", "EDIT_FIND", "EDIT_FIND_NEXT", "EDIT_PREFERENCES",
              "EDIT_CLEAR_RESULTS", "POPUP_FONT", "VIEWER_HISTORY_BACK", "VIEWER_HISTORY_FORWARD",
              "VIEWER_HISTORY_RELOAD", "HELP_ADVICE", "HELP_CONTENTS", "HELP_SEARCH", "HELP_SEARCH_COMMAND",
              "HELP_NEWS", "HELP_WHATSNEW", "HELP_RESOURCES", "HELP_ZT_USER", "POPUP_OPEN_LINK_IN_NEW_WIN",
              "POPUP_OPEN_LINK_IN_NEW_TAB", "POPUP_OPEN_NEW_TAB", "POPUP_DIALOG", "POPUP_ALSO_SEE", "POPUP_JUMP_TO",
              "POPUP_SEARCH_ALL", "POPUP_SEARCH_DOCS_FAQS", "POPUP_SEARCH_NET"}},
            {"ui_core",
             {"FN_UNTITLED", "VIEWER_TB_BACK", "VIEWER_TB_FORWARD", "VIEWER_TB_RELOAD_PAGE", "VIEWER_TB_PRINT",
              "VIEWER_TB_FIND_TEXT", "VIEWER_TB_COMMAND", "VIEWER_TB_SEARCH", "FIND_LBL_FIND", "FIND_LBL_PREVIOUS",
              "FIND_LBL_NEXT", "FIND_LBL_HIGHLIGHT", "FIND_LBL_MATCH_CASE"}},
            {"ui_ex",
             {"BTN_BROWSE", "FILE_TYPE_KMCL", "FILE_TYPE_LOG", "FILE_TYPE_ADO_FILES", "FILE_TYPE_TXT_FILES",
              "FILE_TYPE_KRHLP", "KEYWORD_SRCH_TITLE", "KEYWORD_SRCH_LBL_KEYWORDS", "KEYWORD_SRCH_RAD_SEARCH_ALL",
              "KEYWORD_SRCH_RAD_SEARCH_DOCS", "KEYWORD_SRCH_RAD_SEARCH_NET", "LOOKUP_TITLE_KORVA_COMMAND",
              "LOOKUP_LBL_COMMAND", "LOOKUP_TITLE_SEARCH_INSTALLED_PROGRAMS", "LOOKUP_LBL_SEARCH_FOR",
              "LOOKUP_TITLE_CHOOSE_DOWNLOAD_SITE", "LOOKUP_TITLE_CHOOSE_OFFICIAL_UPDATE_SITE",
              "LOOKUP_LBL_SITE_URL_OR_FOLDER", "LOOKUP_TITLE_CHOOSE_FILE_TO_VIEW", "LOOKUP_LBL_FILE_OR_URL",
              "VIEWER_MSGBOX_KORVA_BUSY_1", "VIEWER_MSGBOX_KORVA_BUSY_2", "VIEWER_MSGBOX_KORVA_BUSY_EDITING_GRAPH",
              "VIEWER_MSGBOX_CONFIRM_UNINSTALL_PACKAGE", "VIEWER_MSGBOX_CONFIRM_EXECUTE_COMMAND_FMT_1",
              "VIEWER_MSGBOX_CONFIRM_EXECUTE_COMMAND_FMT_2", "VIEWER_MSGBOX_NO_ENTRIES_FOUND_FMT"}},
        };
        for (const kind_keys &k : named)
            for (const char *name : k.keys) {
                char text[256];
                l10n_text(k.kind, name, text, sizeof text);
                // Getting the name back means there is no entry, and an empty text means there is
                // one with nothing to show; both fail, with kind and key in the message.
                QVERIFY2(std::strcmp(text, name) != 0 && text[0] != '\0',
                         qPrintable(QString("%1 %2").arg(k.kind, name)));
            }
        // The folder goes back first and the cache is emptied after it, so that later lookups load
        // from the restored folder.
        sysdirs.base = saved_base;
        l10n.cache.clear();
    }

    void defaultSizesFollowTheFontPreset()
    {
        int rw = 0, rh = 0, vw = 0, sh = 0;
        textwin_default_size(&rw, &rh, &vw, &sh, 0);
        const QFont f = textwin_default_font(0);
        const QFontMetrics fm(f);
        QVERIFY(sh > 0);
        QCOMPARE(vw, rw + 24);
        // The height is 29 lines, each a pixel taller than the font, plus sh: a font height of 15
        // and an sh of 20 give 29 * 16 + 20 = 484.
        QCOMPARE(rh, 29 * (fm.height() + 1) + sh);
        // 80 columns of the font's cells and the scroll bar.
        const int cw = qRound(QFontMetricsF(f).horizontalAdvance(QLatin1Char('x')));
        // The cell width is rounded before it is multiplied. A character 7.8 wide counts as 8, so
        // 80 columns take 640 pixels and not 624, plus the scroll bar.
        QCOMPARE(rw, 80 * cw + QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        // A larger preset gives larger windows; the size table by choice.
        int rw3 = 0, rh3 = 0;
        // Sizes that are not wanted may be passed as null.
        textwin_default_size(&rw3, &rh3, nullptr, nullptr, 3);
        QVERIFY(rw3 > rw && rh3 > rh);
        // The flag picks between two size tables, so the same preset gives 20 or 15 points.
        QCOMPARE(textwin_default_points(3, true), 20);
        QCOMPARE(textwin_default_points(3, false), 15);
        QCOMPARE(textwin_default_points(9, false), 8);
        QVERIFY(textwin_large_screen(1920, 1080, 96));
        // The third argument counts as much as the pixels: 1920 by 1080 is large with 96 but no
        // longer with 144.
        QVERIFY(!textwin_large_screen(1920, 1080, 144));
        QVERIFY(!textwin_large_screen(1152, 800, 96));
    }
};

// Makes the QApplication that the widgets need before the first slot runs.
QTEST_MAIN(ResultsKeysTest)
#include "results_keys_test.moc"
