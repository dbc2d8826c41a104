// The text windows' settings go with the window preferences: a preference
// set loaded from Edit > Preferences > Load Preference Set gives the Results
// window and the Command window the fonts saved with it, and the Results its
// colour scheme and line gap, chosen with the X pointer under a
// window manager; a set whose "Prefsave" mark is missing (preferences that
// were never saved as a whole) leaves the windows' fonts as they are.
#include <QtTest>

#include <QMenuBar>

#include <Qsci/qsciscintilla.h>

#include "platform/settings_store.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/prefs_sets.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_copy.h"

namespace {

CMainFrame *frame = nullptr;

int results_pixels() { return results_text_window()->textFont().pixelSize(); }

int command_points()
{
    return (int)frame->GetCommandWindow()->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE,
                                                         (unsigned long)QsciScintillaBase::STYLE_DEFAULT);
}

// Gives both windows a size: the Results a pixel size, the Command window
// a point size.
void set_sizes(int results_px, int command_pt)
{
    QFont f = results_text_window()->textFont();
    f.setPixelSize(results_px);
    results_text_window()->setTextFont(f);
    frame->GetCommandWindow()->SetFontSize(command_pt);
    QCOMPARE(results_pixels(), results_px);
    QCOMPARE(command_points(), command_pt);
}

}  // namespace

class PrefsSetsFontsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(results_text_window());
        QVERIFY(frame->GetCommandWindow());
    }
    void setsCarryTheFonts();
    void setsCarryTheResultsScheme();
};

void PrefsSetsFontsXwmTest::setsCarryTheFonts()
{
    set_sizes(27, 16);
    QCOMPARE(prefs_set_save("BigFonts"), int(PREFS_SET_DONE));
    set_sizes(13, 9);
    QCOMPARE(prefs_set_save("Unmarked"), int(PREFS_SET_DONE));
    QCOMPARE(settings_delete("MultipleWinPrefs\\Unmarked\\Overall", "Prefsave"), 0);

    QVERIFY(ui_x_click_menu_path(frame->menuBar(), {"Edit", "Preferences", "Load Preference Set", "BigFonts"}));
    QTRY_COMPARE(results_pixels(), 27);
    QTRY_COMPARE(command_points(), 16);

    set_sizes(14, 11);
    QVERIFY(ui_x_click_menu_path(frame->menuBar(), {"Edit", "Preferences", "Load Preference Set", "Unmarked"}));
    // The load has run once the layout of the set is back in place.
    QVERIFY(desktop_x_type_command(QStringLiteral("display 6*7")));
    QCOMPARE(results_pixels(), 14);
    QCOMPARE(command_points(), 11);
}

// The colour scheme and line gap of the Results window, and the table
// copy's handling of vertical bars, come back with the set as well.
void PrefsSetsFontsXwmTest::setsCarryTheResultsScheme()
{
    textwin *rec = results_text_window()->record();
    rec->scheme = 3;
    rec->line_gap = 4;
    textwin_copying.bar_mode = 3;
    QCOMPARE(prefs_set_save("Scheme3"), int(PREFS_SET_DONE));
    rec->scheme = 1;
    rec->line_gap = 0;
    textwin_copying.bar_mode = 2;
    QVERIFY(ui_x_click_menu_path(frame->menuBar(), {"Edit", "Preferences", "Load Preference Set", "Scheme3"}));
    QTRY_COMPARE(rec->scheme, 3);
    QCOMPARE(rec->line_gap, 4);
    QCOMPARE(textwin_copying.bar_mode, 3);
}

QTEST_MAIN(PrefsSetsFontsXwmTest)
#include "prefs_sets_fonts_xwm_test.moc"
