// The General Preferences dialog: the page it opens at, the scheme combo
// enabling the colour controls only for the custom schemes, Apply storing
// colours into a custom scheme and only the number for a built-in one, the
// line gap and the scroll-back size in kilobytes, the Viewer's tab choice,
// the Internet page's enabling steps and what its Apply keeps, and the
// preferences saved at exit (also with the main window minimised).
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/proxy_prefs.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/winhost/window/win_prefs_save.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/general_prefs.h"
#include "ui/mainframe/prefs_save.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_schemes.h"
#include "ui/viewer/viewer_frame.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

// Returns the stored text of one preference. The result becomes a std::string before buf goes out
// of scope, so a caller can keep it or compare it later. An expected value of "0" or "no" can't be
// confused with the "(none)" handed in here.
std::string get(const char *section, const char *name)
{
    char buf[256];
    return winpref_get(section, name, "(none)", buf, sizeof buf);
}

// Looks a control up by its object name, "ctl" followed by the id, at any depth below w, and gives
// null when there is none of type T. Pass the page and not the dialog: the pages reuse ids. 1002
// is the scroll-back spin box on page 0 but the port's line edit on page 3, and 1001 is the line
// gap on one and the proxy host on the other.
template <typename T> T *child(QWidget *w, int id)
{
    return w->findChild<T *>(QStringLiteral("ctl%1").arg(id));
}

// The Results window's record as the dialog edits it, put back afterwards.
struct results_kept {
    // Points at the live record, not a copy, so a test that writes through rec changes what the
    // next dialog reads.
    textwin *rec = textwin_kind_record(TEXTWIN_RESULTS);
    // Must stay below rec: members are initialised in the order they are declared, and this copy
    // is read through that pointer.
    textwin saved = *rec;
    // Runs also when a failing QVERIFY or QCOMPARE returns early from the test. Declare the object
    // before the dialog, so that the dialog is destroyed first and the record is put back last.
    ~results_kept() { *rec = saved; }
};

// Ids of the colour buttons, not in numeric order: the tests below find pen 0 at 1151, pen 6 at
// 1149 and pen 7 at 1150.
const int color_ids[7] = {1151, 1145, 1146, 1147, 1148, 1149, 1150};
// Ids of the pens' check boxes. The tests below tie 1015 to the bold of pen 1, 1018 to the bold of
// pen 2 and 1024 to the underline of pen 7, while 1021 and 1023 both belong to pen 6.
const int box_ids[8] = {1015, 1018, 1019, 1020, 1021, 1022, 1023, 1024};

}  // namespace

// Most tests build the dialog directly, change its controls and call applyAll(), then compare the
// kernel's records or the stored preferences. The slots run one after another in a single process
// against the same globals, so whatever one leaves changed is what the next one starts from.
class GeneralPrefsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before the kernel starts, so that anything the start reads from the base directory
        // comes from the source tree. If the start fails, Qt Test runs none of the test functions.
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
    }

    void opensAtItsPage_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("item");
        QTest::newRow("results") << 0 << 0 << "Results";
        QTest::newRow("viewer") << 1 << 1 << "Viewer";
        QTest::newRow("data editor") << 2 << 2 << "Data Editor";
        QTest::newRow("internet") << 3 << 3 << "Internet";
        // 4 and -1 lie just outside the valid pages 0 to 3, one at either end; both fall back to
        // page 0 rather than to the nearest page.
        QTest::newRow("4: first page") << 4 << 0 << "Results";
        QTest::newRow("-1: first page") << -1 << 0 << "Results";
    }
    void opensAtItsPage()
    {
        QFETCH(int, asked);
        QFETCH(int, shown);
        QFETCH(QString, item);
        GuiGeneralPrefsDialog d(nullptr, asked);
        QCOMPARE(d.currentPage(), shown);
        auto *list = d.findChild<QListWidget *>(QStringLiteral("pageList"));
        QVERIFY(list);
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->currentItem()->text(), item);
        QCOMPARE(d.windowTitle(), QStringLiteral("General Preferences"));
        QVERIFY(d.minimumSize().width() >= 600 && d.minimumSize().height() >= 525);
    }

    // Built-in schemes are read-only: every colour button and check box is
    // disabled; the three custom ones enable them all.
    void schemeChoiceEnablesTheControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Ocean") << "Ocean" << false;
        QTest::newRow("Standard") << "Standard" << false;
        QTest::newRow("Simple") << "Simple" << false;
        QTest::newRow("Custom 1") << "Custom 1" << true;
        QTest::newRow("Custom 2") << "Custom 2" << true;
        QTest::newRow("Custom 3") << "Custom 3" << true;
    }
    void schemeChoiceEnablesTheControls()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        results_kept kept;
        for (int page : {GUI_PREFS_PAGE_RESULTS, GUI_PREFS_PAGE_VIEWER}) {
            GuiGeneralPrefsDialog d(nullptr, page);
            QWidget *p = d.page(page);
            auto *combo = child<QComboBox>(p, 1040);
            // Index 5 is a built-in scheme and 8 a custom one. The "Ocean" row thus starts with
            // the controls enabled and must see them go off; the "Custom 1" row starts with them
            // disabled.
            QVERIFY(combo);
            // Start from the other side, so that the change is what counts.
            combo->setCurrentIndex(enabled ? 5 : 8);
            // An unknown name gives index -1, which empties the combo's current text, so the
            // comparison that follows fails instead of testing the wrong scheme.
            combo->setCurrentIndex(combo->findText(name));
            QCOMPARE(combo->currentText(), name);
            for (int id : color_ids) QCOMPARE(child<QWidget>(p, id)->isEnabled(), enabled);
            for (int id : box_ids) QCOMPARE(child<QWidget>(p, id)->isEnabled(), enabled);
        }
    }

    // The controls show the chosen scheme's pens.
    void controlsShowTheScheme()
    {
        results_kept kept;
        textwin *rec = kept.rec;
        // The record is filled before the dialog is built, because the page takes its scheme and
        // pens from it at construction.
        rec->scheme = 8;
        // With blue in second place, {10, 30, 20} has to appear as QColor(10, 20, 30), and the {1,
        // 2, 3} of pen 6 as QColor(1, 3, 2). Unequal numbers make a swap of green and blue
        // visible.
        rec->schemes[8].pen[0] = {10, 30, 20, 0, 0};   // red, blue, green
        rec->schemes[8].pen[6] = {1, 2, 3, 1, 1};
        rec->schemes[8].pen[2].bold = 0;
        GuiGeneralPrefsDialog d(nullptr, 0);
        QWidget *p = d.page(0);
        QCOMPARE(child<GuiColorButton>(p, 1151)->color(), QColor(10, 20, 30));
        QCOMPARE(child<GuiColorButton>(p, 1149)->color(), QColor(1, 3, 2));
        QVERIFY(child<QCheckBox>(p, 1021)->isChecked());
        QVERIFY(child<QCheckBox>(p, 1023)->isChecked());
        QVERIFY(!child<QCheckBox>(p, 1018)->isChecked());
        // Filling the controls from the record must not count as an edit, so Apply is still
        // disabled here.
        QVERIFY(!d.applyButton()->isEnabled());
    }

    void applyStoresIntoTheCustomScheme()
    {
        results_kept kept;
        textwin *rec = kept.rec;
        rec->scheme = 8;
        GuiGeneralPrefsDialog d(nullptr, 0);
        // The cast to the page's own class is needed for modified(), which QWidget doesn't have.
        auto *p = static_cast<GuiTextWinPage *>(d.page(0));
        child<GuiColorButton>(p, 1151)->setColor(QColor(1, 2, 3));
        // The signal is emitted by hand in place of a user picking a colour; the page takes it as
        // an edit, which is what enables Apply.
        emit child<GuiColorButton>(p, 1151)->colorChosen();
        QVERIFY(p->modified());
        QVERIFY(d.applyButton()->isEnabled());
        child<QCheckBox>(p, 1024)->setChecked(true);
        child<QCheckBox>(p, 1015)->setChecked(false);
        d.applyAll();
        QCOMPARE(rec->scheme, 8);
        QCOMPARE(rec->schemes[8].pen[0].red, 1);
        QCOMPARE(rec->schemes[8].pen[0].green, 2);
        QCOMPARE(rec->schemes[8].pen[0].blue, 3);
        QCOMPARE((int)rec->schemes[8].pen[7].underline, 1);
        QCOMPARE((int)rec->schemes[8].pen[1].bold, 0);
        // The working pens follow the scheme in force.
        QCOMPARE(rec->pens[0].color, textwin_rgb(1, 2, 3));
        QVERIFY(!d.applyButton()->isEnabled());
    }

    void applyOfABuiltInSchemeStoresOnlyItsNumber()
    {
        results_kept kept;
        textwin *rec = kept.rec;
        rec->scheme = 8;
        // Both schemes are copied: the one about to be chosen and the custom one being left.
        // Applying scheme 3 may write neither of them, only the number in rec->scheme.
        const textwin_scheme before = rec->schemes[3];
        const textwin_scheme custom = rec->schemes[8];
        GuiGeneralPrefsDialog d(nullptr, 0);
        QWidget *p = d.page(0);
        auto *combo = child<QComboBox>(p, 1040);
        combo->setCurrentIndex(3);
        QVERIFY(!child<QWidget>(p, 1151)->isEnabled());
        QVERIFY(d.applyButton()->isEnabled());
        d.applyAll();
        QCOMPARE(rec->scheme, 3);
        QVERIFY(std::memcmp(&rec->schemes[3], &before, sizeof before) == 0);
        QVERIFY(std::memcmp(&rec->schemes[8], &custom, sizeof custom) == 0);
    }

    void lineGapTakesOnlyUnsignedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("gap");
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("0") << "0" << 0;
        // The record starts at 5, so a 5 in this row and the next two means the text was refused
        // and the old gap kept, not that some number was read from it.
        QTest::newRow("abc") << "abc" << 5;
        QTest::newRow("-2") << "-2" << 5;
        QTest::newRow("empty") << "" << 5;
    }
    void lineGapTakesOnlyUnsignedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(int, gap);
        results_kept kept;
        kept.rec->line_gap = 5;
        GuiGeneralPrefsDialog d(nullptr, 0);
        auto *edit = child<QLineEdit>(d.page(0), 1001);
        QCOMPARE(edit->text(), QStringLiteral("5"));
        edit->setText(typed);
        // Apply is enabled by the change of text alone, even for "abc"; whether the text is a
        // number only matters when it is applied.
        QVERIFY(d.applyButton()->isEnabled());
        d.applyAll();
        QCOMPARE(kept.rec->line_gap, gap);
    }

    void scrollbackInKilobytes()
    {
        const int32_t saved = setv.scrollbufsize;
        // The setting is in bytes and the field in units of 1024: 204800 / 1024 shows as 200, and
        // 350 typed back is stored as 350 * 1024 = 358400.
        setv.scrollbufsize = 204800;
        {
            GuiGeneralPrefsDialog d(nullptr, 0);
            auto *spin = child<QSpinBox>(d.page(0), 1002);
            QCOMPARE(spin->value(), 200);
            QCOMPARE(spin->minimum(), 10);
            QCOMPARE(spin->maximum(), 2000);
            spin->setValue(350);
            d.applyAll();
            QCOMPARE(setv.scrollbufsize, 358400);
        }
        // A size that is not whole kilobytes shows the kilobytes below it.
        setv.scrollbufsize = 205823;
        {
            GuiGeneralPrefsDialog d(nullptr, 0);
            QCOMPARE(child<QSpinBox>(d.page(0), 1002)->value(), 200);
        }
        setv.scrollbufsize = saved;
    }

    void viewerTabChoiceIsWrittenAtOnce()
    {
        ViewerPrefManager &m = ViewerPrefManager::Instance();
        // Both directions are tried: a stored 1 shows the box ticked and the press must leave 0,
        // then a stored 0 must become 1.
        for (int stored : {1, 0}) {
            m.WriteIntRaw("NewWindowAsTab", stored);
            GuiGeneralPrefsDialog d(nullptr, 1);
            auto *box = child<QCheckBox>(d.page(1), 1011);
            QVERIFY(box);
            QCOMPARE(box->isChecked(), stored != 0);
            ui_press_shown(box);
            QVERIFY(d.applyButton()->isEnabled());
            d.applyAll();
            // The fallback of -1 matches neither expected value, so a preference that was never
            // written can't pass.
            QCOMPARE(m.GetIntRaw("NewWindowAsTab", -1), stored ? 0 : 1);
        }
    }

    // The Viewer page edits the template that new Viewer windows copy.
    void viewerTemplateReachesNewWindows()
    {
        textwin *t = textwin_kind_record(TEXTWIN_VIEWER);
        const textwin saved = *t;
        // Starts from a scheme other than 9, so that choosing 9 below is a real change.
        t->scheme = 0;
        {
            GuiGeneralPrefsDialog d(nullptr, 1);
            QWidget *p = d.page(1);
            child<QComboBox>(p, 1040)->setCurrentIndex(9);
            child<GuiColorButton>(p, 1151)->setColor(QColor(7, 8, 9));
            child<QLineEdit>(p, 1001)->setText(QStringLiteral("4"));
            d.applyAll();
        }
        TextWindow w(TEXTWIN_VIEWER);
        // The window has a record of its own; the template's values get there through this call,
        // and the checks read the window's record, not the template.
        textwin_template_apply(&w);
        QCOMPARE(w.record()->scheme, 9);
        QCOMPARE(w.record()->line_gap, 4);
        QCOMPARE(w.record()->pens[0].color, textwin_rgb(7, 8, 9));
        *t = saved;
    }

    // Apply hands the template to every open Viewer window at once.
    void viewerApplyReachesOpenViewers()
    {
        textwin *t = textwin_kind_record(TEXTWIN_VIEWER);
        const textwin saved = *t;
        viewer_tw *v = textwin_new_viewer();
        QVERIFY(v);
        QCOMPARE(viewer_new_window(v), 0);
        // The cast gives null when the view is of another class, and the check after it ends the
        // test before view->text is used.
        auto *view = qobject_cast<ViewerView *>(v->view);
        QVERIFY(view && view->text);
        {
            GuiGeneralPrefsDialog d(nullptr, 1);
            QWidget *p = d.page(1);
            child<QComboBox>(p, 1040)->setCurrentIndex(7);
            child<GuiColorButton>(p, 1150)->setColor(QColor(200, 100, 50));
            child<QLineEdit>(p, 1001)->setText(QStringLiteral("6"));
            d.applyAll();
        }
        // Nothing here calls textwin_template_apply, unlike the test above: applyAll() alone must
        // have carried the template to the window that was already open.
        QCOMPARE(view->text->record()->scheme, 7);
        QCOMPARE(view->text->record()->line_gap, 6);
        QCOMPARE(view->text->record()->pens[7].color, textwin_rgb(200, 100, 50));
        viewer_close_all_frames();
        *t = saved;
    }

    void dataEditorPageEditsItsManagersValues()
    {
        gui_dataeditor_prefs *dm = gui_dataeditor_prefs_get();
        QVERIFY(dm && dm->manager);
        // This copy covers the struct's own fields, such as the colours. Values kept behind the
        // manager pointer aren't part of it, which is why EditModeNoWarn is set back by hand at
        // the end.
        const gui_dataeditor_prefs saved = *dm;
        dm->manager->WriteIntRaw("EditModeNoWarn", 0);
        {
            GuiGeneralPrefsDialog d(nullptr, 2);
            QWidget *p = d.page(2);
            QCOMPARE(child<GuiColorButton>(p, 1156)->color(), QColor(160, 0, 0));
            QCOMPARE(child<GuiColorButton>(p, 1157)->color(), QColor(0, 0, 160));
            // Box 1083 is the reverse of its preference: it is ticked while EditModeNoWarn is 0,
            // and unticking it stores 1.
            for (int id : {1094, 1015, 1083}) QVERIFY(child<QCheckBox>(p, id)->isChecked());
            ui_press_shown(child<QCheckBox>(p, 1083));
            child<GuiColorButton>(p, 1156)->setColor(QColor(1, 2, 3));
            QVERIFY(d.applyButton()->isEnabled());
            d.applyAll();
        }
        // The question is silenced in the plain section, the colour kept as 0xBBGGRR.
        QCOMPARE(dm->manager->GetIntRaw("EditModeNoWarn", 0), 1);
        // QColor(1, 2, 3) puts red 1 in the lowest byte and blue 3 in the highest, giving
        // 0x030201.
        QCOMPARE(dm->string_color, (uint32_t)0x030201);
        dm->manager->WriteIntRaw("EditModeNoWarn", 0);
        *dm = saved;
    }

    void internetPage()
    {
        const proxy_prefs_state saved = proxy_prefs;
        const perm_settings_state perm = perm_settings;
        // A known starting state, set before the dialog reads it: proxy on with a host and port,
        // authorisation off, update check on.
        proxy_prefs.use_proxy = true;
        proxy_prefs.host = "proxy.example";
        proxy_prefs.port = 3128;
        proxy_prefs.use_auth = false;
        perm_settings.update_query = 1;
        perm_settings.update_interval = 7;
        GuiGeneralPrefsDialog d(nullptr, 3);
        QWidget *p = d.page(3);
        auto *use = child<QCheckBox>(p, 1101);
        QVERIFY(use->isChecked());
        QCOMPARE(child<QLineEdit>(p, 1001)->text(), QStringLiteral("proxy.example"));
        QCOMPARE(child<QLineEdit>(p, 1002)->text(), QStringLiteral("3128"));
        QCOMPARE(child<QLineEdit>(p, 1004)->echoMode(), QLineEdit::Password);
        // Authorisation off: its edits and labels are disabled.
        for (int id : {1003, 1004, 1159, 1160}) QVERIFY(!child<QWidget>(p, id)->isEnabled());
        QVERIFY(!d.applyButton()->isEnabled());
        // Unticks the proxy box, which must disable the host and port edits together with their
        // labels.
        ui_press_shown(use);
        for (int id : {1001, 1002, 1155, 1158}) QVERIFY(!child<QWidget>(p, id)->isEnabled());
        QVERIFY(d.applyButton()->isEnabled());
        // A port that is not an unsigned integer keeps the setting.
        child<QLineEdit>(p, 1002)->setText(QStringLiteral("80x"));
        auto *interval = child<QSpinBox>(p, 1005);
        // QSpinBox::setValue brings a number into the range, so 500 becomes 180 here without any
        // message.
        interval->setValue(500);
        QCOMPARE(interval->value(), 180);
        d.applyAll();
        QVERIFY(!proxy_prefs.use_proxy);
        // Turning the proxy off keeps its host and port, so they are there when it is turned on
        // again.
        QCOMPARE(proxy_prefs.host, std::string("proxy.example"));
        QCOMPARE(proxy_prefs.port, 3128);
        QCOMPARE(perm_settings.update_interval, 180);
        QCOMPARE(get("set_w", "update_interval"), std::string("180"));
        QCOMPARE(get("set_w", "update_query"), std::string("1"));
        // The same dialog is applied a second time: after the refused "80x" a proper number is
        // stored, though the proxy is still off.
        child<QLineEdit>(p, 1002)->setText(QStringLiteral("8080"));
        ui_press_shown(child<QCheckBox>(p, 1103));
        d.applyAll();
        QCOMPARE(proxy_prefs.port, 8080);
        QCOMPARE(get("set_w", "update_query"), std::string("0"));
        proxy_prefs = saved;
        perm_settings = perm;
    }

    // The minimised main window is saved too, placed by its normal
    // rectangle; the fonts, schemes and translator settings go with it.
    void savedAtExitAlsoMinimised()
    {
        const int32_t saved_buf = setv.scrollbufsize;
        gui_prefs_save_install();
        QVERIFY(kmcl_terminal_init() == 0);   // the Results stream the frame's window attaches to
        CMainFrame *f = main_frame_create();
        QVERIFY(f);
        f->setGeometry(40, 50, 900, 700);
        f->show();
        // Read back after show() and before minimising, because the window system may have placed
        // the window elsewhere than asked. If it stayed put, the text expected below is
        // "40,50,900,700,0".
        const QRect normal = f->geometry();
        f->showMinimized();
        QVERIFY(f->isMinimized());
        QVERIFY(results_text_window());
        textwin *rec = textwin_kind_record(TEXTWIN_RESULTS);
        // The window must share the kind's record. With a copy, the scheme and line gap set
        // through rec below would not be those of the window.
        QCOMPARE(rec, results_text_window()->record());
        rec->scheme = 7;
        rec->line_gap = 2;
        setv.scrollbufsize = 358400;
        // Old values are deleted first, so that what is read back after prefs_save_all() can only
        // come from this save.
        winpref_delete("Korva", "KorvaWin");
        winpref_delete("Overall", "Prefsave");
        winpref_delete("Results", nullptr);
        winpref_delete("Command", nullptr);
        prefs_save_all();
        const std::string expected = std::to_string(normal.x()) + "," + std::to_string(normal.y()) + "," +
                                     std::to_string(normal.width()) + "," + std::to_string(normal.height()) + ",0";
        QCOMPARE(get("Korva", "KorvaWin"), expected);
        QCOMPARE(get("Overall", "Prefsave"), std::string("yes"));
        QCOMPARE(get("Results", "Exists"), std::string("Exists"));
        QCOMPARE(get("Command", "Exists"), std::string("Exists"));
        QCOMPARE(get("Results", "schemetype"), std::string("7"));
        QCOMPARE(get("Results", "linegap"), std::string("2"));
        QCOMPARE(get("global", "scrollbufsize"), std::string("358400"));
        // The proxy setting isn't set by this test, so the expected word follows whatever it is
        // now.
        QCOMPARE(get("Network", "usehttpproxy"), std::string(proxy_prefs.use_proxy ? "yes" : "no"));
        main_frame_destroy();
        gui_prefs_save_remove();
        setv.scrollbufsize = saved_buf;
    }

    // What the Data Editor page changed goes to the settings at exit, also
    // when no Data Editor was opened in the session.
    void dataEditorPageSavedAtExit()
    {
        gui_dataeditor_prefs *dm = gui_dataeditor_prefs_get();
        QVERIFY(dm && dm->manager);
        const gui_dataeditor_prefs saved = *dm;
        gui_prefs_save_install();
        QVERIFY(kmcl_terminal_init() == 0);
        CMainFrame *f = main_frame_create();
        QVERIFY(f);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        // PrintColor is deleted but never touched in the dialog; finding "1" afterwards shows that
        // unchanged settings are written too.
        for (const char *name : {"CopyVariableNames", "CopyVLabel", "PrintColor", "StringColor"})
            winpref_delete("DataEditor", name);
        {
            GuiGeneralPrefsDialog d(f, 2);
            QWidget *p = d.page(2);
            QVERIFY(child<QCheckBox>(p, 1102)->isChecked());
            QVERIFY(!child<QCheckBox>(p, 1140)->isChecked());
            // One box starts ticked and the other unticked, so the two presses test both
            // directions: CopyVariableNames ends at 0 and CopyVLabel at 1.
            QVERIFY(ui_press_shown(child<QCheckBox>(p, 1102)));
            QVERIFY(ui_press_shown(child<QCheckBox>(p, 1140)));
            // Presses the real button instead of calling applyAll(), so the button's own
            // connection is tested as well.
            QVERIFY(ui_press_shown(d.applyButton()));
        }
        prefs_save_all();
        QCOMPARE(get("DataEditor", "CopyVariableNames"), std::string("0"));
        QCOMPARE(get("DataEditor", "CopyVLabel"), std::string("1"));
        QCOMPARE(get("DataEditor", "PrintColor"), std::string("1"));
        main_frame_destroy();
        gui_prefs_save_remove();
        *dm = saved;
    }

    // A look at the Results page with a custom scheme.
    void picture()
    {
        results_kept kept;
        kept.rec->scheme = 8;
        GuiGeneralPrefsDialog d(nullptr, 0);
        d.resize(640, 560);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        qt_keep_picture(&d, QStringLiteral("general_prefs_results.png"));
        // The same dialog is switched to the Internet page for the second picture, which also
        // exercises showPage() on an open dialog.
        d.showPage(3);
        qt_keep_picture(&d, QStringLiteral("general_prefs_internet.png"));
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(GeneralPrefsTest)
#include "general_prefs_test.moc"
