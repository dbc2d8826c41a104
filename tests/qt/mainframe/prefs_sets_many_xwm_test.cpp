// A settings file that holds far more saved layouts than the preference-set
// menus list (written by another program, or edited by hand): Edit >
// Preferences > Load, Save and Delete Preference Set, opened with the X
// pointer under a window manager, list the first sets of the file, no more
// than the menus hold, and the program goes on.
#include <QtTest>

#include <QMenu>
#include <QMenuBar>

#include <string>

#include "platform/settings_store.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/prefs_sets.h"

namespace {

CMainFrame *frame = nullptr;
constexpr int STORED = 3000;

}  // namespace

class PrefsSetsManyXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        settings_batch_begin();
        for (int i = 0; i < STORED; ++i) {
            char key[64];
            std::snprintf(key, sizeof key, "DockingPaneLayouts\\Many%04d", i);
            settings_set(key, "Panes", "pane60001");
        }
        QCOMPARE(settings_batch_end(), 0);
    }
    void menusListTheFirstSets_data();
    void menusListTheFirstSets();
};

void PrefsSetsManyXwmTest::menusListTheFirstSets_data()
{
    QTest::addColumn<QString>("submenu");
    QTest::newRow("load") << "Load Preference Set";
    QTest::newRow("save") << "Save Preference Set";
    QTest::newRow("delete") << "Delete Preference Set";
}

void PrefsSetsManyXwmTest::menusListTheFirstSets()
{
    QFETCH(QString, submenu);
    QVERIFY(ui_x_click_menu_path(frame->menuBar(), {"Edit", "Preferences", submenu}));
    QAction *edit = ui_menu_entry(frame->menuBar()->actions(), QStringLiteral("Edit"));
    QMenu *prefs = nullptr;
    for (QAction *a : edit->menu()->actions())
        if (a->menu() && ui_caption(a) == QLatin1String("Preferences"))
            prefs = a->menu();
    QVERIFY(prefs);
    QMenu *sets = nullptr;
    for (QAction *a : prefs->actions())
        if (a->menu() && ui_caption(a) == submenu)
            sets = a->menu();
    QVERIFY(sets);
    QTRY_VERIFY(sets->isVisible());
    QStringList names;
    for (QAction *a : sets->actions())
        if (ui_caption(a).startsWith(QLatin1String("Many")))
            names << ui_caption(a);
    ui_close_menus();
    QVERIFY2(!names.isEmpty() && names.size() <= PREFS_SET_MENU_MAX, qPrintable(names.join(',')));
    QCOMPARE(names.first(), QStringLiteral("Many0000"));
    QCOMPARE(names.last(), QStringLiteral("Many%1").arg(names.size() - 1, 4, 10, QLatin1Char('0')));
    // The program goes on: a typed line runs.
    QVERIFY(desktop_x_type_command(QStringLiteral("display 6*7")));
}

QTEST_MAIN(PrefsSetsManyXwmTest)
#include "prefs_sets_many_xwm_test.moc"
