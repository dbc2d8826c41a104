// The menus chosen through the X server itself, as a user's mouse and
// keyboard reach the program: on Xvfb with a window manager, xdotool moves
// the pointer and clicks, or types Alt and a menu's letter, the arrow keys,
// Return and the accelerators, and the events come back through the window
// system, Qt's platform plugin and its dispatch. Each row is an item of the
// main window or of the Data Editor and what it does. Pictures of the main
// window and of the About box, taken on this server, are kept.
#include <QApplication>
#include <QClipboard>
#include <QtTest>

#include <QMenuBar>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_frame.h"

namespace {

CMainFrame *frame = nullptr;

QMainWindow *window_named(const QString &which)
{
    if (which == QLatin1String("main"))
        return frame;
    return desktop_shown<CDataEditor>();
}

}  // namespace

class MainMenuXdotoolXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QCOMPARE(qt_run("set obs 2"), 0);
        QCOMPARE(qt_run("generate x = _n"), 0);
        // The Data Editor offers Paste Special only with text to paste.
        QApplication::clipboard()->setText(QStringLiteral("5\n"));
    }
    void items_data();
    void items();
    void aboutBoxByTheXPointer();
};

void MainMenuXdotoolXwmTest::items_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    QTest::newRow("click File/Open...") << "main" << "click" << "File/Open..." << "modal QFileDialog: Open";
    QTest::newRow("click Edit/Preferences/General Preferences...")
        << "main" << "click" << "Edit/Preferences/General Preferences..." << "modal GuiGeneralPrefsDialog";
    QTest::newRow("click Window/Variables") << "main" << "click" << "Window/Variables" << "focus VariablesReport";
    QTest::newRow("click Help/Contents") << "main" << "click" << "Help/Contents" << "window ViewerFrame";
    QTest::newRow("keys File/Do...") << "main" << "keys" << "File/Do..." << "modal QFileDialog: Open";
    QTest::newRow("keys Edit/Preferences/Graph Preferences...")
        << "main" << "keys" << "Edit/Preferences/Graph Preferences..." << "modal QDialog: Graph Preferences";
    QTest::newRow("keys Help/About Korva") << "main" << "keys" << "Help/About Korva" << "modal AboutBox: About Korva";
    QTest::newRow("ctrl+o") << "main" << "accelerator" << "ctrl+o" << "modal QFileDialog: Open";
    QTest::newRow("ctrl+f") << "main" << "accelerator" << "ctrl+f" << "shown findBar";
    QTest::newRow("click Window/Data Editor") << "main" << "click" << "Window/Data Editor" << "window CDataEditor";
    QTest::newRow("Data Editor: click View/Properties") << "editor" << "click" << "View/Properties" << "focus PropertyPane";
    QTest::newRow("Data Editor: keys Edit/Paste Special...")
        << "editor" << "keys" << "Edit/Paste Special..." << "modal CPasteSpecialDlg";
}

void MainMenuXdotoolXwmTest::items()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    QMainWindow *w = window_named(window);
    QVERIFY(w);
    w->activateWindow();
    w->raise();
    QTRY_VERIFY(w->isActiveWindow());
    if (window == QLatin1String("main"))
        QTest::mouseClick(gui_command_window()->viewport(), Qt::LeftButton);
    QTest::qWait(100);
    bool sent = false;
    desktop_effect e = desktop_observe([&] {
        const QStringList captions = what.split(QLatin1Char('/'));
        if (how == QLatin1String("click"))
            sent = ui_x_click_menu_path(w->menuBar(), captions);
        else if (how == QLatin1String("keys"))
            sent = ui_x_key_menu_path(w->menuBar(), captions);
        else
            sent = ui_x_keys({what});
    });
    ui_close_menus();
    QVERIFY2(sent, qPrintable(what + QStringLiteral(" could not be sent")));
    const QString got = e.text();
    if (what != QLatin1String("Window/Data Editor"))
        desktop_close_opened(e);
    QVERIFY2(got.contains(expected), qPrintable(QStringLiteral("got: ") + got));
}

void MainMenuXdotoolXwmTest::aboutBoxByTheXPointer()
{
    // The box opens from a click of the X pointer, and Return typed through
    // the server closes it; the main window is active again after it.
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    bool shown = false;
    desktop_observe([&] { QVERIFY(ui_x_click_menu_path(frame->menuBar(), {"Help", "About Korva"})); },
                    [&](QWidget *box) {
                        shown = box->inherits("AboutBox");
                        QVERIFY(ui_x_activate(box));
                        qt_keep_picture(box, QStringLiteral("about_box_x.png"));
                        ui_x_keys({QStringLiteral("Return")});
                    });
    QVERIFY(shown);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTRY_VERIFY(frame->isActiveWindow());
    qt_keep_picture(frame, QStringLiteral("main_menu_xdotool.png"));
}

QTEST_MAIN(MainMenuXdotoolXwmTest)
#include "main_menu_xdotool_xwm_test.moc"
