// The translator settings go with the window preferences: a preference set
// loaded from Edit > Preferences > Load Preference Set gives back the
// translator settings saved with it, and a built-in layout, which brings
// the preferences back to their defaults, brings theirs back too; chosen
// with the X pointer under a window manager.
#include <QtTest>

#include <QMenuBar>

#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/prefs_sets.h"

namespace {

CMainFrame *frame = nullptr;

}  // namespace

class PrefsSetsTranslatorsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }
    void setsCarryTheTranslatorSettings();
};

void PrefsSetsTranslatorsXwmTest::setsCarryTheTranslatorSettings()
{
    txt_settings *txt = tr_txt_record(1);
    ps_text_settings *ps = tr_ps_record(3);
    QVERIFY(desktop_x_type_command(QStringLiteral("translator set kmcl2txt lmargin 3")));
    QVERIFY(desktop_x_type_command(QStringLiteral("translator set kmcl2ps cust1_error_color 17 0 0")));
    QVERIFY(desktop_x_type_command(QStringLiteral("translator set Graph2svg clipstroke off")));
    QCOMPARE(prefs_set_save("Translators"), int(PREFS_SET_DONE));
    QVERIFY(desktop_x_type_command(QStringLiteral("translator set kmcl2txt lmargin 9")));
    QVERIFY(desktop_x_type_command(QStringLiteral("translator set kmcl2ps cust1_error_color 40 0 0")));
    QCOMPARE(txt->lmargin, 9);

    QVERIFY(ui_x_click_menu_path(frame->menuBar(),
                                 {"Edit", "Preferences", "Load Preference Set", "Translators"}));
    QTRY_COMPARE(txt->lmargin, 3);
    QCOMPARE(ps->schemes.pens[2][4].red, 17);

    QVERIFY(ui_x_click_menu_path(frame->menuBar(),
                                 {"Edit", "Preferences", "Load Preference Set", "Widescreen Layout (default)"}));
    QTRY_COMPARE(txt->lmargin, 6);
    QCOMPARE(ps->schemes.pens[2][4].red, 0);
    // The SVG export record is not among the ones the layouts reset.
    QCOMPARE(int(gr_svg_prefs.clipstroke), 0);
    // The program goes on: a typed line runs.
    QVERIFY(desktop_x_type_command(QStringLiteral("display 6*7")));
}

QTEST_MAIN(PrefsSetsTranslatorsXwmTest)
#include "prefs_sets_translators_xwm_test.moc"
