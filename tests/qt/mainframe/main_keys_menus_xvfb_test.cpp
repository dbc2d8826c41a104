// The main window as a user meets it on a real X server: Ctrl+A typed in
// the Command window selects all of its text, as Edit > Select All does;
// and every menu or sub-menu of the bar that has no items (File > Import
// and File > Export while no menu file fills them, and the User sub-menus
// that hold only their greyed "(none)") shows greyed, every one that has
// items opens when clicked. Pictures are kept.
#include <QtTest>

#include <QMenuBar>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/cmd_edit.h"

namespace {

CMainFrame *frame = nullptr;

// Items a user can take: the greyed "(none)" that an empty User sub-menu
// shows is no item.
bool has_items(const QMenu *m)
{
    for (QAction *a : m->actions())
        if (!a->isSeparator() && a->isVisible() && !(!a->isEnabled() && !a->menu() && ui_caption(a) == "(none)"))
            return true;
    return false;
}

}  // namespace

class MainKeysMenusXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void ctrlASelectsAllInTheCommandWindow();
    void emptyMenusGreyed();
};

void MainKeysMenusXvfbTest::ctrlASelectsAllInTheCommandWindow()
{
    CCmdEdit *cmd = gui_command_window();
    QVERIFY(cmd);
    QTest::mouseClick(cmd->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QWidget *keys = QApplication::focusWidget();
    QVERIFY(keys == cmd || cmd->isAncestorOf(keys));
    QTest::keyClicks(keys, QStringLiteral("summarize price"));
    QTRY_COMPARE(cmd->text(), QStringLiteral("summarize price"));
    QVERIFY(!cmd->hasSelectedText());
    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(cmd->hasSelectedText(), 20000);
    QCOMPARE(cmd->selectedText(), QStringLiteral("summarize price"));
    // The text is still there, and the next key replaces all of it.
    QCOMPARE(cmd->text(), QStringLiteral("summarize price"));
    QTest::keyClicks(keys, QStringLiteral("d"));
    QTRY_COMPARE(cmd->text(), QStringLiteral("d"));
    qt_keep_picture(frame, QStringLiteral("main_keys_command.png"));
    QTest::keyClick(keys, Qt::Key_Backspace);
}

void MainKeysMenusXvfbTest::emptyMenusGreyed()
{
    QMenuBar *bar = frame->menuBar();
    QStringList wrong;
    std::function<void(QMenu *, const QString &, int)> walk = [&](QMenu *m, const QString &path, int depth) {
        for (QAction *a : m->actions()) {
            QMenu *sub = a->menu();
            if (!sub || depth > 8 || sub->property("popup_id").isValid())
                continue;
            const QString here = path + QLatin1Char('/') + ui_caption(a);
            if (a->isEnabled() != has_items(sub))
                wrong << here;
            walk(sub, here, depth + 1);
        }
    };
    for (QAction *top : bar->actions()) {
        QMenu *m = top->menu();
        if (!m)
            continue;
        if (top->isEnabled() != has_items(m))
            wrong << ui_caption(top);
        walk(m, ui_caption(top), 0);
    }
    // File > Import and File > Export as a user finds them: the File menu
    // opened with a click, the two items greyed when there is nothing in
    // them.
    QAction *file = ui_menu_entry(bar->actions(), QStringLiteral("File"));
    QMenu *open = file ? ui_click_bar(bar, file) : nullptr;
    QVERIFY(open);
    QStringList seen;
    for (const char *caption : {"Import", "Export"}) {
        QAction *a = ui_menu_entry(open->actions(), QString::fromLatin1(caption));
        QVERIFY2(a && a->menu(), caption);
        seen << QStringLiteral("%1 %2").arg(caption, a->isEnabled() ? "enabled" : "greyed");
        QCOMPARE(a->isEnabled(), has_items(a->menu()));
    }
    qt_keep_picture(open, QStringLiteral("main_keys_file_menu.png"));
    ui_close_menus();
    // The User menu's three sub-menus, which hold only "(none)", are
    // greyed the same way.
    QAction *user = ui_menu_entry(bar->actions(), QStringLiteral("User"));
    open = user ? ui_click_bar(bar, user) : nullptr;
    QVERIFY(open);
    for (const char *caption : {"Data", "Graphics", "Statistics"}) {
        QAction *a = ui_menu_entry(open->actions(), QString::fromLatin1(caption));
        QVERIFY2(a && a->menu(), caption);
        seen << QStringLiteral("User/%1 %2").arg(caption, a->isEnabled() ? "enabled" : "greyed");
        QCOMPARE(a->isEnabled(), has_items(a->menu()));
        QVERIFY2(!a->isEnabled(), caption);
    }
    qt_keep_picture(open, QStringLiteral("main_keys_user_menu.png"));
    ui_close_menus();
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("shown wrongly: ") + wrong.join(", ") + " | " +
                                         seen.join(", ")));
}

QTEST_MAIN(MainKeysMenusXvfbTest)
#include "main_keys_menus_xvfb_test.moc"
