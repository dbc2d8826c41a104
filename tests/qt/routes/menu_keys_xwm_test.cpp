// The keys the windows' menus show beside their items, under a window
// manager with every click and key sent through the X server (xdotool):
// for the Viewer and the do-file editor, each item of the table shows its
// key, and choosing the item from the menu with the pointer and typing the
// key it shows do the same thing (the same window or question comes up, the
// same part of the window comes into view). The windows are opened from the
// main window's toolbar, as a user opens them; pictures of the menus are
// kept.
#include <QtTest>

#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_view.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

CMainFrame *frame = nullptr;

// The window of the row, opened with its tool on the main window's
// toolbar when none is open (the button's face, not its list's arrow).
QMainWindow *window_of(const QString &which)
{
    const bool viewer = which == QLatin1String("Viewer");
    auto shown = [viewer]() -> QMainWindow * {
        if (viewer)
            return desktop_shown<ViewerFrame>();
        return desktop_shown<CDoEditor>();
    };
    if (QMainWindow *w = shown())
        return w;
    QToolButton *b = desktop_main_tool(frame, viewer ? QStringLiteral("New Viewer") : QStringLiteral("New Do-file Editor"));
    frame->activateWindow();
    if (!b || !QTest::qWaitFor([] { return frame->isActiveWindow(); }, 20000) ||
        !ui_x_click(b, QPoint(b->width() / 3, b->height() / 2)))
        return nullptr;
    if (!QTest::qWaitFor([&] { return shown() != nullptr; }, 20000))
        return nullptr;
    QMainWindow *w = shown();
    return QTest::qWaitForWindowActive(w, 20000) ? w : nullptr;
}

// What an act did, with the windows and questions it brought up closed
// again and the find bars it showed hidden.
QString effect_of(const std::function<void()> &act, const QString &expected)
{
    desktop_effect e = desktop_observe(act, {}, [&](const desktop_effect &now) { return now.text().contains(expected); });
    ui_close_menus();
    const QString got = e.text();
    desktop_close_opened(e);
    return got;
}

// A button's caption as a user reads it.
QString ui_caption_of(const QAbstractButton *b) { return gui_without_mnemonics(b->text()); }

}  // namespace

class MenuKeysXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        qt_no_print_server();
        QVERIFY((frame = desktop_start_shown()));
    }
    void itemAndKeyDoTheSame_data();
    void itemAndKeyDoTheSame();
    void cleanupTestCase()
    {
        // The do-file editor's question about its typed line is answered
        // with Don't Save.
        QList<QPointer<QWidget>> open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((qobject_cast<ViewerFrame *>(w) || qobject_cast<CDoEditor *>(w)) && w->isVisible())
                open << w;
        for (const QPointer<QWidget> &w : open)
            if (w)
                desktop_observe([w] { w->close(); }, [](QWidget *box) {
                    for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
                        if (ui_caption_of(b) == QLatin1String("Don't Save") && ui_click_button(b))
                            return;
                    box->close();
                });
    }
};

void MenuKeysXwmTest::itemAndKeyDoTheSame_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const struct {
        const char *window, *path, *key, *expected;
    } rows[] = {
        {"Viewer", "File/Open...", "Ctrl+O", "modal"},
        {"Viewer", "File/Print...", "Ctrl+P", "modal"},
        {"Viewer", "Edit/Find...", "Ctrl+F", "shown"},
        {"Do-file Editor", "File/Open/File...", "Ctrl+O", "modal QFileDialog"},
        {"Do-file Editor", "File/Save As...", "Ctrl+Shift+S", "modal QFileDialog"},
        {"Do-file Editor", "Edit/Find/Go to Line...", "Ctrl+G", "Go To Line"},
        {"Do-file Editor", "Edit/Find/Find...", "Ctrl+F", "Find"},
    };
    for (const auto &r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(r.window, r.path)))
            << QString::fromLatin1(r.window) << QString::fromLatin1(r.path) << QString::fromLatin1(r.key)
            << QString::fromLatin1(r.expected);
}

void MenuKeysXwmTest::itemAndKeyDoTheSame()
{
    QFETCH(QString, window);
    QFETCH(QString, path);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QMainWindow *w = window_of(window);
    QVERIFY2(w, qPrintable(window));
    w->activateWindow();
    w->raise();
    QTRY_VERIFY(w->isActiveWindow());
    const QStringList captions = path.split(QLatin1Char('/'));
    QAction *item = ui_menu_item(w->menuBar(), captions);
    QVERIFY2(item, qPrintable(path));
    // The key shown beside the item.
    const QString shown = item->shortcut().isEmpty() ? item->text().section(QLatin1Char('\t'), 1)
                                                     : item->shortcut().toString(QKeySequence::NativeText);
    QCOMPARE(shown, key);
    // A line in the do-file editor, so that its commands have a text to
    // work on (Go to Line, Find).
    if (auto *d = qobject_cast<CDoEditor *>(w); d && d->ActiveView() && d->ActiveView()->text().isEmpty()) {
        d->ActiveView()->setFocus();
        QVERIFY(ui_x_keys({QStringLiteral("l"), QStringLiteral("i"), QStringLiteral("s"), QStringLiteral("t")}));
        QTRY_COMPARE(d->ActiveView()->text(), QStringLiteral("list"));
    }
    const QString by_item = effect_of([&] { QVERIFY(ui_x_click_menu_path(w->menuBar(), captions)); }, expected);
    if (path == QLatin1String("Edit/Find..."))
        qt_keep_picture(w, QStringLiteral("menu_keys_%1.png").arg(window.left(6)));
    QVERIFY2(by_item.contains(expected), qPrintable(QStringLiteral("the item: ") + by_item));
    // What the item left up (a find bar) goes before the key is typed.
    if (w->findChild<QWidget *>(QStringLiteral("findBar")))
        for (QWidget *bar : w->findChildren<QWidget *>(QStringLiteral("findBar")))
            bar->hide();
    w->activateWindow();
    QTRY_VERIFY(w->isActiveWindow());
    const QString by_key = effect_of([&] { QVERIFY(ui_x_keys({key.toLower()})); }, expected);
    QCOMPARE(by_key, by_item);
}

QTEST_MAIN(MenuKeysXwmTest)
#include "menu_keys_xwm_test.moc"
