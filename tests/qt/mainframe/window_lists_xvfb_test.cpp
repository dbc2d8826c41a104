// The Window menu's lists of the program's other windows as a user reads
// them, on a real X server: a do-file editor and a Viewer opened on files
// whose names hold an ampersand, then Window > Do-file Editor and Window >
// Viewer opened by clicks. Each list names the window by its title as the
// title bar shows it, and choosing the item by a click brings that window
// to the front.
#include <QtTest>

#include <QFile>
#include <QMenuBar>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

QString work_file(const QString &name)
{
    return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + QLatin1Char('/') + name;
}

// The captions of Window > submenu, read with the menu opened by clicks.
QStringList captions_of(const QString &submenu)
{
    QStringList out;
    QMenuBar *bar = frame->menuBar();
    QAction *window = ui_menu_entry(bar->actions(), QStringLiteral("Window"));
    QMenu *m = window ? ui_click_bar(bar, window) : nullptr;
    QAction *sub = m ? ui_menu_entry(m->actions(), submenu) : nullptr;
    QMenu *s = sub ? ui_click_in_menu(m, sub) : nullptr;
    if (s)
        for (QAction *a : s->actions())
            if (!a->isSeparator())
                out << ui_caption(a);
    ui_close_menus();
    return out;
}

}  // namespace

class WindowListsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void lists_data();
    void lists();
};

void WindowListsXvfbTest::lists_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("command");    // %1: the file's path
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("window");     // the class of the window it opens
    QTest::newRow("do-file editor") << "R&D plan.do" << "doedit \"%1\"" << "Do-file Editor" << "CDoEditor";
    QTest::newRow("Viewer") << "Q&A notes.txt" << "view \"%1\"" << "Viewer" << "ViewerFrame";
}

void WindowListsXvfbTest::lists()
{
    QFETCH(QString, file);
    QFETCH(QString, command);
    QFETCH(QString, submenu);
    QFETCH(QString, window);
    const QString path = work_file(file);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("display 1\n");
    f.close();
    qt_run(command.arg(path).toStdString().c_str());
    QWidget *opened = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (QWidget *w : desktop_windows())
            if (QString::fromLatin1(w->metaObject()->className()) == window && w->windowTitle().contains(QLatin1Char('&')))
                opened = w;
        return opened != nullptr;
    }(), 20000);
    // The item a user reads carries the window's title, ampersand and all.
    const QString title = opened->windowTitle();
    const QStringList items = captions_of(submenu);
    int at = -1;
    for (int i = 0; i < items.size() && at < 0; ++i)
        if (items[i].contains(title))
            at = i;
    QVERIFY2(at >= 0, qPrintable(title + " not in " + items.join('|')));
    // Choosing it brings the window forward.
    frame->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(frame->isActiveWindow(), 20000);
    QVERIFY(ui_click_menu_path(frame->menuBar(), {"Window", submenu, QStringLiteral("#%1").arg(at + 1)}));
    QTRY_VERIFY_WITH_TIMEOUT(opened->isActiveWindow(), 20000);
    qt_keep_picture(opened, QStringLiteral("window_lists_%1.png").arg(window));
    opened->close();
}

QTEST_MAIN(WindowListsXvfbTest)
#include "window_lists_xvfb_test.moc"
