// The graph windows' preferences and clipboard on a real X server: the
// Graph Preferences dialog (typed numbers kept or ignored, the scheme list,
// Cancel restoring everything with the metafile kind, OK writing the set_w
// values), the old preferences sheet (the Schemes page, Cancel, the
// oldgprefs command) and a graph copied to the clipboard as PNG and SVG;
// the windows' pictures are kept for a look.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/export/bitmap_export.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/screen/scr_print.h"
#include "kernel/graphics/translators/gr_prefs_edit.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/oldgprefs_cmd.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_clipboard.h"
#include "ui/graph/graph_prefs_dialog.h"
#include "ui/graph/oldgprefs.h"

namespace {

// Controls are found by object name, "c" followed by the number, so id 1006 looks for "c1006". The
// search needs the page because numbers repeat between pages: 1006 is the left margin on the
// printer page and the resolution on the clipboard page. The result is null when the page has no
// child of type W with that name.
template <class W> W *control(QWidget *page, int id)
{
    return page->findChild<W *>(QStringLiteral("c%1").arg(id));
}

// Callers pass the tab position: in the preferences dialog 0 is general, 1 printer and 2
// clipboard; in the old sheet 0 is the graph window page and 3 the schemes.
QWidget *page_of(QTabWidget *t, int k) { return t->widget(k); }

// Replaces a field's text by typing, as a user does, and leaves it (the
// text is read when the field is left).
void type_into(QLineEdit *e, const QString &text)
{
    e->setFocus();
    // Without the selection, Delete would remove at most one character and the new text would be
    // mixed into the old.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    // Typing character by character keeps the field's own limits in force, which setText would
    // bypass for a validator; the typed text can therefore end up shorter than the one passed in.
    QTest::keyClicks(e, text);
    // Typed keys alone do not end the edit, so the signal is sent by hand to make the dialog read
    // the field.
    emit e->editingFinished();
}

// Clicks a check box or radio button on its indicator, as a user does.
bool click_box(QAbstractButton *b)
{
    // A control on a tab page that is not showing counts as not visible, so callers go to its tab
    // first; the false then fails their QVERIFY instead of a click being lost.
    if (!b || !b->isVisible() || !b->isEnabled())
        return false;
    // The widget can be wider than its label, and a click in its middle could miss. Six pixels in
    // from the left edge at half height lands on the indicator.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
    return true;
}

// Reads a stored preference, not the live setting. A name with no stored value gives "(none)", so
// two readings can be compared even when nothing was ever written.
std::string set_w(const char *name)
{
    char v[256];
    return winpref_get("set_w", name, nullptr, v, sizeof v) ? std::string(v) : std::string("(none)");
}

// Filled in by initTestCase and removed with its contents in cleanupTestCase.
QString scheme_dir;

// Shows the page of the tab as a user does: a click on its tab.
bool tab_to(QTabWidget *pages, int i)
{
    QTabBar *bar = pages->tabBar();
    const QRect r = bar->tabRect(i);
    // tabRect gives an empty rectangle for an index out of range, so a bad index returns false
    // here rather than clicking at a meaningless point.
    if (!bar->isVisible() || r.isEmpty())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, r.center());
    // The answer comes from the page now showing, so a click that did not switch tabs is reported
    // as a failure.
    return pages->currentIndex() == i;
}

}  // namespace

// The slots run in the order they are declared and share one kernel with its global preferences.
// Dialog edits reach those globals at once, so a test either starts from gr_prefs_defaults or puts
// back what it changed; a new test has to do the same.
class GraphPrefsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    // The scheme files must exist and the ado path must name their folder before the dialogs list
    // schemes. A failed QVERIFY or QCOMPARE here stops the tests from running.
    void initTestCase()
    {
        QVERIFY(qt_kernel_start());
        set_shared.graphics = 1;
        gr_prefs_defaults();
        // Two scheme files along the ado path.
        scheme_dir = QDir::tempPath() + QStringLiteral("/korva-schemes-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(scheme_dir);
        // The sequence numbers put s2color in row 0 of the scheme list and s1mono in row 1, the
        // reverse of their file names' alphabetical order. Later tests choose by these rows.
        const char *files[][2] = {{"scheme-s2color.scheme", "sequence 10\nlabel \"s2 color\"\n"},
                                  {"scheme-s1mono.scheme", "sequence 20\nlabel \"s1 monochrome\"\n"}};
        for (const auto &f : files) {
            // The file object goes out of scope at the end of each pass, which closes the file and
            // flushes its text before anything reads it.
            QFile out(scheme_dir + "/" + f[0]);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(f[1]);
        }
        // The class system's own classes come from the shipped folder.
        const QString path = scheme_dir + QStringLiteral(";" KORVA_SOURCE_DIR "/ado/base/");
        adopath_init();
        sysdirs.macro_ready = true;
        QCOMPARE(mac_store("S_ADO", path.toUtf8().constData()), 0);
        // The scheme catalogue is a class-system object.
        QCOMPARE(settings_classes_start(), 0);
    }
    void cleanupTestCase()
    {
        // The current device is cleared first so that the global does not keep pointing at a
        // device released by the next call.
        gr_current = nullptr;
        gr_device_free_all();
        QDir(scheme_dir).removeRecursively();
    }

    // Edits go straight into the live preferences when a field is left, and a value that is
    // refused leaves the previous one in force. Reject then has to bring back the values from
    // before the dialog opened.
    void typedNumbersKeptOrIgnored()
    {
        GraphPrefsDialog d(nullptr, false);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // No Apply without a graph window.
        QVERIFY(!d.findChild<QPushButton *>(QStringLiteral("apply")));
        QWidget *printer = page_of(d.pages(), 1), *clip = page_of(d.pages(), 2);
        QVERIFY(tab_to(d.pages(), 1));
        auto *mag = control<QLineEdit>(printer, 1003);
        QVERIFY(mag && mag->maxLength() == 3);
        struct mag_row {
            const char *typed;
            // The expected value carries over from row to row: 0 and 501 leave the initial 100,
            // 500 is taken, "abc" leaves that 500, and 1 is taken. The accepted range thus
            // includes both 1 and 500.
            int32_t kept;
        } mags[] = {{"0", 100}, {"501", 100}, {"500", 500}, {"abc", 500}, {"1", 1}};
        for (const mag_row &r : mags) {
            type_into(mag, QString::fromLatin1(r.typed));
            QCOMPARE(gr_print_prefs.mag, r.kept);
        }
        auto *left = control<QLineEdit>(printer, 1006);
        QCOMPARE(left->text(), QStringLiteral("1.000"));
        type_into(left, QStringLiteral("abc"));
        QCOMPARE(gr_print_prefs.lmargin, 1.0);
        type_into(left, QStringLiteral("0.5"));
        QCOMPARE(gr_print_prefs.lmargin, 0.5);
        QVERIFY(tab_to(d.pages(), 2));
        // A resolution of 10000 cannot be typed; 9999 is taken.
        auto *resx = control<QLineEdit>(clip, 1006);
        // The field stops at four characters, so the last zero of 10000 is dropped and 1000 is
        // what gets stored.
        type_into(resx, QStringLiteral("10000"));
        QCOMPARE(resx->text(), QStringLiteral("1000"));
        QCOMPARE(gr_wmf_prefs.resx, 1000);
        type_into(resx, QStringLiteral("9999"));
        QCOMPARE(gr_wmf_prefs.resx, 9999);
        QTest::qWait(50);
        qt_keep_picture(&d, "graph_prefs_clipboard.png");
        d.reject();
        // The last accepted entries were 1, 0.5 and 9999, so these checks fail if reject leaves
        // even one of them in place.
        QCOMPARE(gr_print_prefs.mag, 100);
        QCOMPARE(gr_print_prefs.lmargin, 1.0);
        QCOMPARE(gr_wmf_prefs.resx, 300);
    }

    void cancelRestoresEverythingWithTheMetafileKind()
    {
        gr_prefs_defaults();
        // Starting from 2 makes the later change to 0 visible, and also the return to 2 after
        // Cancel.
        perm_settings.emftype = 2;
        gr_new_graph_scheme_set("s2color");
        // Taken before the dialog exists, as the reference for showing that neither a click nor
        // Cancel changes the stored value.
        const std::string stored = set_w("emftype");
        GraphPrefsDialog d(nullptr, false);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QWidget *general = page_of(d.pages(), 0), *printer = page_of(d.pages(), 1), *clip = page_of(d.pages(), 2);
        auto *schemes = control<QComboBox>(general, 1040);
        QCOMPARE(schemes->count(), 2);
        QCOMPARE(schemes->itemText(1), QStringLiteral("s1 monochrome"));
        // Choosing row 1 changes the new-graph scheme from s2color to s1mono immediately, before
        // OK.
        QVERIFY(ui_choose_in_combo(schemes, 1));
        QCOMPARE(gr_new_graph_scheme(), std::string("s1mono"));
        // The one text serves the Viewer page and this one, so it names
        // neither kind of window.
        QVERIFY2(!control<QCheckBox>(general, 1015)->text().contains(QLatin1String("Viewer")),
                 qPrintable(control<QCheckBox>(general, 1015)->text()));
        QVERIFY(click_box(control<QCheckBox>(general, 1015)));
        QCOMPARE(perm_settings.autotabgraphs, 1);
        // The list can be read while its page is hidden; only the choice made with the mouse needs
        // the tab brought forward.
        auto *map = control<QComboBox>(printer, 1041);
        QCOMPARE(map->count(), 5);
        QCOMPARE(map->itemText(2), QStringLiteral("Grayscale 1"));
        QVERIFY(tab_to(d.pages(), 1));
        QVERIFY(ui_choose_in_combo(map, 3));
        QCOMPARE(perm_settings.printcolor, 3);
        QVERIFY(click_box(control<QCheckBox>(printer, 1102)));
        QCOMPARE(gr_print_prefs.prlogo, 0);
        QVERIFY(tab_to(d.pages(), 2));
        // With emftype 2 and copyasemf 1 the first button is on. The second sets emftype to 0 and
        // the third sets copyasemf to 0, so both settings have to be restored.
        QVERIFY(control<QRadioButton>(clip, 1101)->isChecked());
        QVERIFY(click_box(control<QRadioButton>(clip, 1102)));
        QCOMPARE(perm_settings.emftype, 0);
        QVERIFY(click_box(control<QRadioButton>(clip, 1103)));
        QCOMPARE(gr_wmf_prefs.copyasemf, 0);
        // The click wrote nothing to the settings file.
        QCOMPARE(set_w("emftype"), stored);
        d.reject();
        QVERIFY(d.cancelled());
        QCOMPARE(gr_new_graph_scheme(), std::string("s2color"));
        QCOMPARE(perm_settings.autotabgraphs, 0);
        QCOMPARE(perm_settings.printcolor, 0);
        QCOMPARE(gr_print_prefs.prlogo, 1);
        QCOMPARE(perm_settings.emftype, 2);
        QCOMPARE(gr_wmf_prefs.copyasemf, 1);
        QCOMPARE(set_w("emftype"), stored);
    }

    // OK stores settings that were not touched as well as changed ones: printcolor and
    // autotabgraphs are written as 0. Id 1041 on the clipboard page is the copy colour, while the
    // same id on the printer page is the print colour.
    void okWritesTheSetWValues()
    {
        gr_prefs_defaults();
        perm_settings.emftype = 2;
        gr_new_graph_scheme_set("s2color");
        GraphPrefsDialog d(nullptr, false);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QWidget *general = page_of(d.pages(), 0), *clip = page_of(d.pages(), 2);
        QVERIFY(ui_choose_in_combo(control<QComboBox>(general, 1040), 1));
        QVERIFY(tab_to(d.pages(), 2));
        QVERIFY(ui_choose_in_combo(control<QComboBox>(clip, 1041), 4));
        QVERIFY(click_box(control<QRadioButton>(clip, 1102)));
        QVERIFY(tab_to(d.pages(), 0));
        QTest::qWait(50);
        qt_keep_picture(&d, "graph_prefs_general.png");
        d.accept();
        QCOMPARE(set_w("scheme"), std::string("s1mono"));
        QCOMPARE(set_w("copycolor"), std::string("4"));
        QCOMPARE(set_w("printcolor"), std::string("0"));
        QCOMPARE(set_w("autotabgraphs"), std::string("0"));
        QCOMPARE(set_w("emftype"), std::string("0"));
        QCOMPARE(perm_settings.emftype, 0);
        // Only the live settings are put back for the tests that follow; the stored values stay as
        // OK wrote them.
        perm_settings.emftype = 2;
        perm_settings.copycolor = 0;
    }

    // No scheme file is named economist, so the list falls back to row 0, which is s2color. That
    // row is display only: accept must store economist and not the entry shown.
    void unlistedSchemeShowsTheFirstEntryUnchanged()
    {
        gr_new_graph_scheme_set("economist");
        GraphPrefsDialog d(nullptr, false);
        auto *schemes = control<QComboBox>(page_of(d.pages(), 0), 1040);
        QCOMPARE(schemes->count(), 2);
        QCOMPARE(schemes->currentIndex(), 0);
        QCOMPARE(gr_new_graph_scheme(), std::string("economist"));
        d.accept();
        QCOMPARE(set_w("scheme"), std::string("economist"));
        gr_new_graph_scheme_set("s2color");
    }

    void oldSheetSchemesPage()
    {
        gr_prefs_defaults();
        // A snapshot from before the sheet opens, giving the pen values expected after Cancel.
        gr_prefs_copy before;
        gr_prefs_copy_take(&before);
        {
            OldGraphPrefsSheet sheet(nullptr, false);
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            QCOMPARE(sheet.windowTitle(), QStringLiteral("Graph Preferences"));
            QCOMPARE(sheet.pages()->count(), 4);
            QCOMPARE(sheet.pages()->tabText(3), QStringLiteral("Schemes"));
            QWidget *page = page_of(sheet.pages(), 3);
            QCOMPARE(page->objectName(), QStringLiteral("Ogschemes"));
            QVERIFY(tab_to(sheet.pages(), 3));
            auto *list = control<QComboBox>(page, 1049);
            QCOMPARE(list->count(), 6);
            QCOMPARE(list->itemText(2), QStringLiteral("Monochrome"));
            // Monochrome: pens, thickness lists and magnifications disabled.
            sheet.show_scheme(2);
            // The three loops cover the pens, the thickness lists and the magnifications in turn.
            // Custom 1, chosen next, shows that the controls come back to life.
            for (int id = 1021; id <= 1030; ++id) QVERIFY(!control<QPushButton>(page, id)->isEnabled());
            for (int id = 1040; id <= 1048; ++id) QVERIFY(!control<QComboBox>(page, id)->isEnabled());
            for (int id = 1050; id <= 1057; ++id) QVERIFY(!control<QLineEdit>(page, id)->isEnabled());
            // Custom 1: thickness 9 for pen 3; a colour; a magnification.
            QVERIFY(ui_choose_in_combo(list, 3));
            QCOMPARE(OldGraphPrefsSheet::current_scheme(), 3);
            QVERIFY(control<QPushButton>(page, 1024)->isEnabled());
            auto *thick3 = control<QComboBox>(page, 1042);
            QCOMPARE(thick3->count(), 9);
            // The entries count from thickness 1, so index 8 is thickness 9. setCurrentIndex does
            // not send activated, which Qt keeps for a user's choice, so the next line sends it.
            thick3->setCurrentIndex(8);
            emit thick3->activated(8);
            QCOMPARE(gr_schemes[3].pens[3].thick, 9);
            sheet.set_entry_colour(2, QColor(10, 200, 30));
            QCOMPARE(gr_schemes[3].pens[2].green, 200);
            auto *xmag = control<QLineEdit>(page, 1051);   // "x:"
            type_into(xmag, QStringLiteral("250"));
            QCOMPARE(gr_schemes[3].symmag[7], 250);
            // 501 is over the limit, so the 250 typed before it must remain.
            type_into(xmag, QStringLiteral("501"));
            QCOMPARE(gr_schemes[3].symmag[7], 250);
            // The swatch shows the new colour.
            QTest::qWait(50);
            const QImage swatch = control<QLabel>(page, 1003)->grab().toImage();
            // The middle pixel keeps clear of any frame drawn around the swatch.
            const QColor mid = swatch.pixelColor(swatch.width() / 2, swatch.height() / 2);
            QCOMPARE(mid, QColor(10, 200, 30));
            qt_keep_picture(&sheet, "oldgprefs_schemes.png");
            // Graph Window page: the size fields follow the check box.
            QWidget *screen = page_of(sheet.pages(), 0);
            auto *usegph = control<QCheckBox>(screen, 1101);
            QVERIFY(usegph->isChecked());
            QVERIFY(!control<QLineEdit>(screen, 1001)->isEnabled());
            QVERIFY(tab_to(sheet.pages(), 0));
            // Clearing the box turns off the use of the graph's own size, and only then can the
            // width and height be typed.
            QVERIFY(click_box(usegph));
            QVERIFY(control<QLineEdit>(screen, 1001)->isEnabled());
            QCOMPARE(gr_screen_prefs.usegphsize, 0);
            sheet.reject();
        }
        // Cancel put the colours, thicknesses and flags back.
        QCOMPARE(gr_schemes[3].pens[3].thick, before.schemes[3].pens[3].thick);
        QCOMPARE(gr_schemes[3].pens[2].green, before.schemes[3].pens[2].green);
        QCOMPARE(gr_schemes[3].symmag[7], 100);
        QCOMPARE(gr_screen_prefs.usegphsize, 1);
        // Reopened, the sheet shows the scheme it was last on.
        OldGraphPrefsSheet again(nullptr, false);
        // The chosen scheme is kept outside the sheet object: it outlives both the first sheet and
        // its Cancel, which restored the pens but not the selection.
        QCOMPARE(control<QComboBox>(page_of(again.pages(), 3), 1049)->currentIndex(), 3);
        again.reject();
    }

    void oldgprefsCommandShowsTheSheet()
    {
        oldgprefs_install();
        QWidget main;
        app_link.main_frame = &main;
        bool seen = false;
        // The command does not return while its modal sheet is open, so the check is queued
        // beforehand and runs inside the sheet's event loop. Rejecting the dialog there lets the
        // command finish; another kind of dialog is closed too, but leaves seen false.
        QTimer::singleShot(100, [&seen] {
            auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            seen = sheet && sheet->objectName() == QStringLiteral("OldGraphPrefsSheet");
            if (sheet) sheet->reject();
        });
        QCOMPARE(cmd_exec_builtin_string("oldgprefs"), 0);
        QVERIFY(seen);
        // main is a local widget, so the global pointer is cleared before it goes out of scope.
        app_link.main_frame = nullptr;
        // Without a main window nothing shows and the result is 0.
        QCOMPARE(cmd_exec_builtin_string("oldgprefs"), 0);
        gui_oldgprefs_sheet = nullptr;
    }

    void clipboardHoldsPngAndSvg()
    {
        graph_clipboard_install();
        QCOMPARE(cmd_exec_builtin_string("gdi init 4 3 255 255 255"), 0);
        // The pointer is held here because the rest of the test uses the device after "gdi end".
        gr_device *dev = gr_current;
        QVERIFY(dev);
        gr_set_rgb(dev, 4, 255, 0, 0);
        gr_set_double_attr(dev, 23, 500);
        gr_line_commit(dev);
        // On the 4 by 3 page, 32000 units wide and 24000 high, this line's midpoint is (16000,
        // 12000), the centre of the page. That is why the centre pixel can be tested for red
        // below.
        gr_line(dev, 1000, 1000, 31000, 23000);
        QCOMPARE(cmd_exec_builtin_string("gdi end"), 0);
        gr_wmf_prefs.resx = gr_wmf_prefs.resy = 100;
        // The clipboard uses the screen's scheme here, and the direct rendering further down is
        // given the same one, so the two pictures can be compared pixel by pixel.
        gr_wmf_prefs.scheme = gr_screen_prefs.scheme;
        // Emptied first so that the formats found afterwards can only come from this copy.
        QGuiApplication::clipboard()->clear();
        graph_copy_clipboard(dev);
        const QMimeData *m = QGuiApplication::clipboard()->mimeData();
        QVERIFY(m);
        QVERIFY(m->hasFormat(QStringLiteral("image/png")));
        QVERIFY(m->hasFormat(QStringLiteral("image/svg+xml")));
        QVERIFY(m->data(QStringLiteral("image/svg+xml")).contains("<svg"));
        QImage got;
        QVERIFY(got.loadFromData(m->data(QStringLiteral("image/png")), "PNG"));
        int w = 0, h = 0;
        gr_clipboard_size(dev->st.xsize, dev->st.ysize, &w, &h);
        QCOMPARE(got.size(), QSize(w, h));
        // Page inches times resolution: 4 x 100 is 400 and 3 x 100 is 300. The fixed numbers also
        // check gr_clipboard_size, which the comparison above takes at its word.
        QCOMPARE(got.size(), QSize(400, 300));
        // The same pixels as the list rendered straight at that size.
        std::vector<uint8_t> direct;
        QCOMPARE(bitmap_render_png(dev, w, h, gr_wmf_prefs.scheme, &direct), 0);
        QImage want;
        QVERIFY(want.loadFromData(direct.data(), static_cast<int>(direct.size()), "PNG"));
        // QImage equality also compares the pixel format, so both are converted to one format
        // first and only the pixels decide.
        QCOMPARE(got.convertToFormat(QImage::Format_ARGB32), want.convertToFormat(QImage::Format_ARGB32));
        const QColor mid = got.pixelColor(w / 2, h / 2);
        QVERIFY(mid.red() > 200 && mid.green() < 60 && mid.blue() < 60);
        got.save(QStringLiteral("/tmp/shots/graph_clipboard.png"));
        // Back to the default resolution, which typedNumbersKeptOrIgnored also expects after its
        // Cancel.
        gr_wmf_prefs.resx = gr_wmf_prefs.resy = 300;
    }
};

// Supplies main, which creates the QApplication these widgets need and runs the slots.
QTEST_MAIN(GraphPrefsXvfbTest)
#include "graph_prefs_xvfb_test.moc"
