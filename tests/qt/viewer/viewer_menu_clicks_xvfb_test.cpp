// Every item of the Viewer's menu bar chosen with the mouse, on a real X
// server with the program set up as korva-gui sets itself up and a Viewer
// opened from the main window's Help menu: what the item did (a window or
// tab, a dialog, the clipboard, the page shown, the find bar, a message)
// against what it is for. A picture of the Viewer is kept.
#include <QtTest>

#include <QTabWidget>
#include <QToolButton>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/viewer/viewer_frame.h"

namespace {

// Set once by initTestCase() and null until then; ready_viewer() goes through its menu bar, so it
// can't be called earlier.
CMainFrame *frame = nullptr;

// Looked up anew on each call and null while no Viewer is shown, so a caller that waits for one
// tests the pointer before using it.
ViewerFrame *viewer() { return desktop_shown<ViewerFrame>(); }

// A Viewer on screen (opened by Help > Contents when none is) and active.
ViewerFrame *ready_viewer()
{
    if (!viewer())
        desktop_observe([] { ui_click_menu_path(frame->menuBar(), {"Help", "Contents"}); });
    ViewerFrame *v = viewer();
    // Still null if the Contents item brought up no Viewer; the tests check for that with QVERIFY.
    if (!v)
        return nullptr;
    v->activateWindow();
    QTest::qWaitForWindowActive(v);
    return v;
}

}  // namespace

// The tests share one program session and no cleanup closes Viewers between them, so tabs and
// windows left by one are there for the next. Each test therefore gets its window from
// ready_viewer(), which reuses a shown Viewer or opens one, and assumes no starting page or tab
// count.
class ViewerMenuClicksXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The inner parentheses mark the assignment as intended. A null result fails
        // initTestCase(), and Qt Test then runs none of the tests, so they can use frame
        // unchecked.
        QVERIFY((frame = desktop_start_shown(false)));
        QVERIFY(ready_viewer());
    }
    void items_data();
    void items();
    void tabsAndClosing();
    void historyBackAndForward();
    void reloadShowsTheFileAgain();
    void jumpToOpensWithTopAndKeeps28Targets();
};

// Qt Test pairs this table with items() by name and runs that once per row. The column names and
// types must match the QFETCH lines there, and expected is a fragment of the effect's text, not
// the whole of it.
void ViewerMenuClicksXvfbTest::items_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("select_all");
    QTest::addColumn<QString>("expected");
    QTest::newRow("File/New Window") << "File/New Window" << false << "window ViewerFrame";
    QTest::newRow("File/Open...") << "File/Open..." << false << "modal QDialog: Choose a File to View";
    QTest::newRow("File/Print...") << "File/Print..." << false << "modal QPrintDialog";
    // The four copy rows set select_all so that there is something to copy; what they expect is
    // the format found on the clipboard.
    QTest::newRow("Edit/Copy") << "Edit/Copy" << true << "text/plain";
    QTest::newRow("Edit/Copy Table") << "Edit/Copy Table" << true << "text/plain";
    QTest::newRow("Edit/Copy as HTML") << "Edit/Copy as HTML" << true << "text/html";
    QTest::newRow("Edit/Copy as Picture") << "Edit/Copy as Picture" << true << "image/png";
    QTest::newRow("Edit/Find...") << "Edit/Find..." << false << "shown findBar";
    QTest::newRow("Edit/Preferences...") << "Edit/Preferences..." << false << "modal GuiGeneralPrefsDialog";
    QTest::newRow("Help/PDF Documentation") << "Help/PDF Documentation" << false << "results Manual not found";
    QTest::newRow("Help/Advice") << "Help/Advice" << false << "retitled";
    QTest::newRow("Help/Contents") << "Help/Contents" << false << "retitled";
    QTest::newRow("Help/Search...") << "Help/Search..." << false << "modal QDialog: Keyword Search";
    QTest::newRow("Help/Korva Command...") << "Help/Korva Command..." << false << "modal QDialog: Help for a Command";
    QTest::newRow("Help/News") << "Help/News" << false << "retitled";
    QTest::newRow("Help/What's New") << "Help/What's New" << false << "retitled";
    QTest::newRow("Help/Resources") << "Help/Resources" << false << "retitled";
    QTest::newRow("Help/Korva on the Web") << "Help/Korva on the Web" << false << "retitled";
}

void ViewerMenuClicksXvfbTest::items()
{
    QFETCH(QString, path);
    QFETCH(bool, select_all);
    QFETCH(QString, expected);
    ViewerFrame *v = ready_viewer();
    QVERIFY(v);
    // A page other than the one the item shows, so that showing it is seen.
    if (path.startsWith(QLatin1String("Help/")))
        desktop_observe([&] {
            // The "retitled" rows need a title that changes. Help/Advice starts from Contents and
            // the other Help items start from Advice, so Help/Contents, for example, goes from
            // Advice to Contents; starting on its own page it would change nothing.
            ui_click_menu_path(v->menuBar(), {"Help", path == QLatin1String("Help/Advice") ? "Contents" : "Advice"});
        });
    if (select_all)
        QVERIFY(ui_click_menu_path(v->menuBar(), {"Edit", "Select All"}));
    // An empty optional means the item could not be chosen, which is reported apart from an item
    // that was chosen but had the wrong effect.
    const std::optional<QString> got = desktop_choose_item(v->menuBar(), path, {}, false, desktop_until_holds(expected));
    QVERIFY2(got, qPrintable(path + QStringLiteral(" could not be chosen")));
    QVERIFY2(got->contains(expected), qPrintable(QStringLiteral("got: ") + *got));
}

void ViewerMenuClicksXvfbTest::tabsAndClosing()
{
    // New Tab adds a tab, Close takes the current one away, Close All
    // Viewers and Exit close the window.
    ViewerFrame *v = ready_viewer();
    QVERIFY(v);
    // Counted rather than taken to be 1, since earlier tests may have left tabs open in this
    // window.
    const int tabs = v->tabs->count();
    // A QVERIFY that fails inside the lambda returns from the lambda only: the test is marked
    // failed but goes on to the next check.
    desktop_observe([&] { QVERIFY(ui_click_menu_path(v->menuBar(), {"File", "New Tab"})); });
    QTRY_COMPARE(v->tabs->count(), tabs + 1);
    desktop_observe([&] { QVERIFY(ui_click_menu_path(v->menuBar(), {"File", "Close"})); });
    QTRY_COMPARE(v->tabs->count(), tabs);
    qt_keep_picture(v, QStringLiteral("viewer_menu_clicks.png"));
    // QPointer turns null when the window is deleted, so the check below holds whether closing
    // destroys the Viewer or just hides it, and never reads a dangling pointer.
    QPointer<ViewerFrame> gone = v;
    desktop_observe([&] { QVERIFY(ui_click_menu_path(v->menuBar(), {"File", "Close All Viewers"})); });
    QTRY_VERIFY(!gone || !gone->isVisible());
    // The first window is closed by now, so Exit needs a Viewer of its own to act on.
    v = ready_viewer();
    QVERIFY(v);
    gone = v;
    desktop_observe([&] { QVERIFY(ui_click_menu_path(v->menuBar(), {"File", "Exit"})); });
    QTRY_VERIFY(!gone || !gone->isVisible());
}

void ViewerMenuClicksXvfbTest::historyBackAndForward()
{
    // Two pages shown, then Back and Forward walk between them.
    ViewerFrame *v = ready_viewer();
    QVERIFY(v);
    desktop_observe([&] { ui_click_menu_path(v->menuBar(), {"Help", "Contents"}); });
    desktop_observe([&] { ui_click_menu_path(v->menuBar(), {"Help", "News"}); });
    // The title of the News page: Back must lead away from it and Forward must bring back exactly
    // this one.
    const QString second = v->windowTitle();
    desktop_effect back = desktop_observe([&] { QVERIFY(ui_click_menu_path(v->menuBar(), {"History", "Back"})); });
    QVERIFY2(back.text().contains(QLatin1String("retitled")) && v->windowTitle() != second, qPrintable(back.text()));
    desktop_effect fwd = desktop_observe([&] { QVERIFY(ui_click_menu_path(v->menuBar(), {"History", "Forward"})); });
    QCOMPARE(v->windowTitle(), second);
    QVERIFY2(fwd.text().contains(QLatin1String("retitled")), qPrintable(fwd.text()));
}

void ViewerMenuClicksXvfbTest::reloadShowsTheFileAgain()
{
    // A file's page reloads what the file holds now.
    const QString path = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + QStringLiteral("/page.log");
    // Truncate drops the former text, and the QFile closes at the end of the lambda, so the new
    // text is written out before the Viewer is asked to read it.
    auto write = [&](const char *text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write("first text\n");
    QCOMPARE(qt_run(("view \"" + path.toStdString() + "\"").c_str()), 0);
    QTRY_VERIFY(viewer() && viewer()->windowTitle().contains(QLatin1String("page.log")));
    ViewerFrame *v = ready_viewer();
    // Written only once the page is up; any sooner, the first view might already hold the new text
    // and Refresh would prove nothing.
    write("second text\n");
    desktop_observe([&] { QVERIFY(ui_click_menu_path(v->menuBar(), {"History", "Refresh"})); });
    TextWindow *t = v->findChild<TextWindow *>();
    QVERIFY(t);
    QString shown;
    // Lines are numbered from 1 up to and including total, and a null line is skipped.
    for (int32_t n = 1; n <= t->record()->total; ++n)
        if (const uint8_t *r = textwin_line(t->record(), n))
            shown += QString::fromUtf8(kmcl_line_text(r), kmcl_line_text_length(r));
    QVERIFY2(shown.contains(QLatin1String("second text")), qPrintable(shown));
}

void ViewerMenuClicksXvfbTest::jumpToOpensWithTopAndKeeps28Targets()
{
    // A page with 29 jump targets: its Jump To menu starts with Top and a
    // group line, keeps the first 28 targets, and each item scrolls the page.
    const QString path = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + QStringLiteral("/jumps.kmcl");
    {
        // The enclosing block closes the file, and so flushes it, before the view command opens
        // it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = "{kmcl}\n";
        // For i = 5 this writes a target captioned J5 that leads to the path followed by ##m5, the
        // marker m5 set by the next loop.
        for (int i = 1; i <= 29; ++i)
            text += "{viewerjumpto \"J" + QByteArray::number(i) + "\" \"view " + path.toUtf8() + "##m" +
                    QByteArray::number(i) + "\"}{...}\n";
        // The blank lines lengthen the page: a jump can move its top line only if the text is
        // taller than the window.
        for (int i = 1; i <= 29; ++i)
            text += "{marker m" + QByteArray::number(i) + "}{...}\nSection " + QByteArray::number(i) + "\n\n\n";
        f.write(text);
    }
    QCOMPARE(qt_run(("view \"" + path.toStdString() + "\"").c_str()), 0);
    QTRY_VERIFY(viewer() && viewer()->windowTitle().contains(QLatin1String("jumps.kmcl")));
    ViewerFrame *v = ready_viewer();
    QVERIFY(v);
    // Other tabs may have a button and a text window of their own, so hidden ones are passed over
    // here and in the search for the text window below.
    QToolButton *jump = nullptr;
    for (QToolButton *b : v->findChildren<QToolButton *>())
        if (b->isVisible() && b->text().startsWith(QLatin1String("Jump To")))
            jump = b;
    QVERIFY(jump);
    QTRY_VERIFY(jump->isEnabled());
    TextWindow *t = nullptr;
    for (TextWindow *w : v->findChildren<TextWindow *>())
        if (w->isVisible())
            t = w;
    QVERIFY(t);
    QStringList shown;
    // Makes the callback that is handed the open menu: it lists the captions in shown, a separator
    // as "--", and returns the item to click, or null if no caption matches. The list is cleared
    // first, so it describes the latest menu only; caption is copied so that the callback owns its
    // text.
    auto pick = [&](const QString &caption) {
        return [&shown, caption](QMenu *m) -> QAction * {
            shown.clear();
            QAction *chosen = nullptr;
            for (QAction *a : m->actions()) {
                shown << (a->isSeparator() ? QStringLiteral("--") : a->text());
                if (a->text() == caption)
                    chosen = a;
            }
            return chosen;
        };
    };
    QVERIFY(ui_click_button_menu_item(jump, pick(QStringLiteral("J5"))));
    // Top, the separator and 28 targets make 30 entries; J29 is the one left out, so J28 comes
    // last.
    QVERIFY2(shown.size() == 30, qPrintable(shown.join(",")));
    QCOMPARE(shown.mid(0, 3), QStringList({"Top", "--", "J1"}));
    QVERIFY2(shown.last() == QStringLiteral("J28"), qPrintable(shown.join(",")));
    QTRY_VERIFY(t->record()->top > 0);
    QVERIFY(ui_click_button_menu_item(jump, pick(QStringLiteral("Top"))));
    QTRY_COMPARE(t->record()->top, 0);
}

QTEST_MAIN(ViewerMenuClicksXvfbTest)
#include "viewer_menu_clicks_xvfb_test.moc"
