// The text windows' fonts in bulk (saved fonts read again, a size preset
// for all), the list of scalable families, and the Results window's font
// and preferences commands: the font dialog and General Preferences open
// for their ranges of identifiers and nothing else does.
#include <QtTest>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/winhost/window/win_fonts.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/general_prefs.h"
#include "ui/mainframe/window_fonts.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_font.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_record.h"
#include "tests/qt/qt_test_util.h"

namespace {

// What came up modally, then closed again.
QString seen;
int seen_page = -1;
int watch = 0;   // a watch left over from a case where nothing came up does nothing
void note_and_close()
{
    seen.clear();
    seen_page = -1;
    const int mine = ++watch;
    qt_when_modal([mine](QWidget *w) {
        if (mine != watch) return;
        seen = QString::fromLatin1(w->metaObject()->className());
        if (auto *d = qobject_cast<GuiGeneralPrefsDialog *>(w)) seen_page = d->currentPage();
        if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
    });
}

}  // namespace

class WindowFontsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        QVERIFY(kmcl_terminal_init() == 0);
    }

    void reloadTakesTheSavedFontOrTheDefault()
    {
        TextWindow w(TEXTWIN_RESULTS);
        QVERIFY(results_device_attach(&w));
        win_logfont f;
        f.face = "DejaVu Sans Mono";
        f.height = -23;
        f.weight = 700;
        win_save_logfont("Results", &f);
        w.setTextFont(QFont(QStringLiteral("DejaVu Serif"), 30));
        textwin_fonts_reload(false);
        QCOMPARE(w.textFont().family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(w.textFont().pixelSize(), 23);
        QVERIFY(w.textFont().bold());
        // Without a saved font: the default of the first size choice.
        winpref_delete("Results", nullptr);
        textwin_fonts_reload(false);
        QCOMPARE(w.textFont(), textwin_default_font(0));
        results_device_detach();
    }

    void presetForEveryTextWindow_data()
    {
        QTest::addColumn<int>("preset");
        for (int p : {0, 1, 2, 3}) QTest::newRow(qPrintable(QString::number(p))) << p;
    }
    void presetForEveryTextWindow()
    {
        QFETCH(int, preset);
        TextWindow w(TEXTWIN_RESULTS);
        QVERIFY(results_device_attach(&w));
        w.setTextFont(QFont(QStringLiteral("DejaVu Serif"), 30));
        textwin_font_all(preset);
        QCOMPARE(w.textFont(), textwin_default_font(preset));
        results_device_detach();
    }

    void familiesList()
    {
        QCOMPARE(font_list_fill(nullptr), 0);
        QComboBox box;
        int scalable = 0;
        for (const QString &f : QFontDatabase::families()) scalable += QFontDatabase::isSmoothlyScalable(f) ? 1 : 0;
        QCOMPARE(font_list_fill(&box), scalable);
        QCOMPARE(box.count(), scalable);
        if (scalable > 0) QCOMPARE(box.currentIndex(), 0);
    }

    void commandRanges_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("opened");
        QTest::newRow("0xF200 font") << 0xF200 << 0 << "QFontDialog";
        QTest::newRow("0xF20F font") << 0xF20F << 0 << "QFontDialog";
        QTest::newRow("0xF800 preferences") << 0xF800 << 0 << "GuiGeneralPrefsDialog";
        QTest::newRow("0xF80F preferences") << 0xF80F << 0 << "GuiGeneralPrefsDialog";
        QTest::newRow("0xF210 other") << 0xF210 << 1 << "";
        QTest::newRow("0xF7FF other") << 0xF7FF << 1 << "";
        QTest::newRow("0xF810 other") << 0xF810 << 1 << "";
    }
    void commandRanges()
    {
        QFETCH(int, command);
        QFETCH(int, result);
        QFETCH(QString, opened);
        TextWindow w(TEXTWIN_RESULTS);
        QVERIFY(results_device_attach(&w));
        w.show();
        note_and_close();
        QCOMPARE(win_choose_font(&w, command), result);
        if (opened.isEmpty()) {
            QTest::qWait(150);   // nothing comes up to be noted
            QVERIFY(seen.isEmpty());
        } else {
            QCOMPARE(seen, opened);
        }
        if (opened == QLatin1String("GuiGeneralPrefsDialog")) QCOMPARE(seen_page, 0);
        results_device_detach();
    }

    // While the Results font dialog is up the program's other windows (here
    // a Viewer) are disabled; afterwards they are enabled again.
    void fontDialogDisablesTheOtherWindows()
    {
        CMainFrame *f = main_frame_create();
        QVERIFY(f);
        f->show();
        viewer_tw *v = textwin_new_viewer();
        QVERIFY(v);
        QCOMPARE(viewer_new_window(v), 0);
        QWidget *viewer = v->frame;
        QVERIFY(viewer && viewer->isEnabled());
        bool disabled_meanwhile = false;
        ++watch;
        qt_when_modal([&](QWidget *w) {
            disabled_meanwhile = !viewer->isEnabled();
            if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
        });
        QCOMPARE(win_choose_font(f, 0xF200), 0);
        QVERIFY(disabled_meanwhile);
        QVERIFY(viewer->isEnabled());
        viewer_close_all_frames();
        main_frame_destroy();
    }

    // The preferences item of the Results window's menu opens the dialog
    // at the Results page.
    void resultsMenuOpensPreferences()
    {
        CMainFrame *f = main_frame_create();
        QVERIFY(f);
        f->show();
        TextWindow *w = results_text_window();
        QVERIFY(w);
        note_and_close();
        w->command(TextWindow::CmdPreferences);
        QCOMPARE(seen, QStringLiteral("GuiGeneralPrefsDialog"));
        QCOMPARE(seen_page, 0);
        main_frame_destroy();
    }
};

QTEST_MAIN(WindowFontsTest)
#include "window_fonts_test.moc"
