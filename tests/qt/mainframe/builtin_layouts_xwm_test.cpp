// The built-in layouts of Edit > Preferences > Load Preference Set, chosen
// with the X pointer under a window manager, each after the user has
// changed the settings a layout puts back (set compactvarlist off, set
// autotabgraphs on, typed in the Command window):
// - the Results take the layout's font size (the presentation layouts
//   their larger presets, the others the default one, also after a
//   presentation layout made it larger);
// - compactvarlist is on again and autotabgraphs off, in the session (c()
//   and the lists the desktop writes), not only in the stored settings;
// - the presentation layouts leave the main window maximised (as the
//   window manager reports it), widen the Variables list's name and label
//   columns, size the Viewers' placement to the text width, and 1080p
//   gives the Data Editor a 14-point font.
// A picture of the screen is kept after each.
#include <QtTest>

#include <QHeaderView>
#include <QMenuBar>
#include <QTreeView>

#include "include/korva/host/graph_prefs.h"
#include "include/korva/host/prefs.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/mainframe/main_prefs.h"
#include "ui/panes/var_pane.h"
#include "ui/services/gui_windows.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_font.h"
#include "ui/viewer/viewer_frame.h"

namespace {

CMainFrame *frame = nullptr;

bool maximised_by_wm()
{
    const QString state = ui_x_prop(frame->winId(), QStringLiteral("_NET_WM_STATE"));
    return state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) &&
           state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

}  // namespace

class BuiltinLayoutsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }
    void layout_data();
    void layout();
};

void BuiltinLayoutsXwmTest::layout_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("preset");        // the Results' font preset after it
    QTest::addColumn<int>("name_width");    // the Variables name column (0: not set)
    QTest::addColumn<int>("label_width");
    QTest::addColumn<int>("measured");      // the preset the Viewer width is measured with (-1: none)
    // The presentation layouts first, so that the others are seen to put
    // the default size back.
    QTest::newRow("1080p") << "Presentation (1080p)" << 3 << 110 << 210 << 2;
    QTest::newRow("1024") << "Presentation (1024x768)" << 1 << 100 << 200 << 1;
    QTest::newRow("1024 large") << "Presentation (1024x768, large text)" << 2 << 110 << 210 << 2;
    QTest::newRow("800") << "Presentation (800x600)" << 1 << 0 << 0 << 1;
    QTest::newRow("widescreen") << "Widescreen Layout (default)" << 0 << 0 << 0 << -1;
    QTest::newRow("combined") << "Combined Layout" << 0 << 0 << 0 << -1;
    QTest::newRow("1080p again") << "Presentation (1080p)" << 3 << 110 << 210 << 2;
    QTest::newRow("compact") << "Compact Layout" << 0 << 0 << 0 << -1;
}

void BuiltinLayoutsXwmTest::layout()
{
    QFETCH(QString, item);
    QFETCH(int, preset);
    QFETCH(int, name_width);
    QFETCH(int, label_width);
    QFETCH(int, measured);
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    QCOMPARE(desktop_type_command(frame, QStringLiteral("set compactvarlist off")), 0);
    QCOMPARE(desktop_type_command(frame, QStringLiteral("set autotabgraphs on")), 0);
    QCOMPARE(host_pref_compact_varlist(), 0);
    QVERIFY(ui_x_click_menu_path(frame->menuBar(), {QStringLiteral("Edit"), QStringLiteral("Preferences"),
                                                    QStringLiteral("Load Preference Set"), item}));
    ui_close_menus();

    const QFont expected = textwin_default_font(preset);
    TextWindow *results = results_text_window();
    QVERIFY(results);
    QTRY_COMPARE(results->textFont().pixelSize(), expected.pixelSize());
    QCOMPARE(results->textFont().family(), expected.family());

    QCOMPARE(host_pref_compact_varlist(), 1);
    QCOMPARE((int)host_graph_prefs_autotab(), 0);

    if (measured >= 0) {
        QTRY_VERIFY2(maximised_by_wm(), qPrintable(ui_x_prop(frame->winId(), QStringLiteral("_NET_WM_STATE"))));
        int text_w = 0;
        textwin_default_size(nullptr, nullptr, &text_w, nullptr, measured);
        const gui_placement p = ViewerPrefManager::Instance().placement;
        QCOMPARE(p.normal.right - p.normal.left, text_w + 20);
    }
    if (name_width > 0) {
        auto *vars = qobject_cast<CVariableView *>(main_pane_widget(GUI_PANE_VARIABLES));
        QVERIFY(vars);
        QCOMPARE(vars->report()->header()->sectionSize(VAR_COL_NAME), name_width);
        QCOMPARE(vars->report()->header()->sectionSize(VAR_COL_LABEL), label_width);
    }
    if (preset == 3)
        QCOMPARE(dataed_font_block().pointSize(), 14);
    QTest::qWait(200);
    qt_keep_picture(frame, QStringLiteral("builtin_layout_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
}

QTEST_MAIN(BuiltinLayoutsXwmTest)
#include "builtin_layouts_xwm_test.moc"
