// The "Import Haver" dialog and its options dialog on a real display:
// opened through gui_import_haver_dialog over a main window, a database
// listed and loaded, the options dialog opened from its button, and both
// closed by their buttons; a picture of each is kept. Then the grids as a
// user works them: the database's check box, Load, a filter typed and
// applied, Check All from a row's menu, a row's check box, the headers'
// sorts and the header's column menu, and Cancel.
// Kernel headers first: Qt defines slots as a word of its own.
#include "kernel/data/haver/haver_catalogue.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/settings/settings_network.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/winhost/window/app_link.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QMenu>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/importdlg/haver_import_dialog.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

namespace fs = std::filesystem;

// The keyboard ring the dialog types into.
char ring[1 << 16];

namespace {

// The texts of the catalogue's observation r that the series grid shows
// (the visible columns), joined by blanks and lowered.
QString shown_texts(HaverImportDialog &dlg, QTableView *grid, uint64_t r)
{
    QStringList parts;
    for (int c = 1; c <= 16; ++c)
        if (!grid->isColumnHidden(c))
            parts << QString::fromStdString(haver_catalogue_text(dlg.catalogue(), r, c + 1)).trimmed();
    return parts.join(QLatin1Char(' ')).toLower();
}

// Clicks the check box drawn in the item's cell.
bool click_check_box(QTableWidget *t, int row)
{
    QStyleOptionViewItem opt;
    opt.initFrom(t->viewport());
    opt.rect = t->visualRect(t->model()->index(row, 0));
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = t->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, t->viewport());
    if (!box.isValid())
        return false;
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, box.center());
    return true;
}

}  // namespace

class HaverImportXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        kbd_ring_attach(ring, sizeof ring);
        settings_net.haverdll = KORVA_TEST_HAVER_STUB;
    }

    void bothDialogsOnScreen()
    {
        const fs::path d = fs::temp_directory_path() / ("korva_hvx_" + std::to_string(getpid()));
        fs::create_directories(d);
        std::ofstream(d / "haverdb.DAT") << std::string(3000, 'x');
        std::ofstream(d / "emptydb.DAT") << "x";
        std::snprintf(perm_settings.haverdir, sizeof perm_settings.haverdir, "%s", d.c_str());
        QMainWindow main;
        main.resize(900, 700);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        app_link.main_frame = &main;
        haver_import_install();
        bool seen_main = false, seen_options = false;
        std::string typed;
        qt_when_modal([&](QWidget *w) {
            auto *dlg = dynamic_cast<HaverImportDialog *>(w);
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), gui_text_ui_ex("IMPORT_HAVER_TITLE.WIN"));
            auto *dbs = w->findChild<QTableWidget *>("databases");
            QCOMPARE(dbs->rowCount(), 2);
            dbs->item(1, 0)->setCheckState(Qt::Checked);
            QTest::mouseClick(w->findChild<QPushButton *>("load"), Qt::LeftButton);
            auto *grid = w->findChild<QTableView *>("series");
            QCOMPARE(grid->model()->rowCount(), 10);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(1, 0)).center());
            QCOMPARE(grid->model()->data(grid->model()->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
            qt_keep_picture(w, "haver_import_dialog.png");
            seen_main = true;
            qt_when_modal([&](QWidget *o) {
                o->findChild<QLineEdit *>("start")->setText("1998q1");
                o->findChild<QComboBox *>("aggregation")->setCurrentIndex(0);
                qt_keep_picture(o, "haver_options_dialog.png");
                seen_options = true;
                QTest::mouseClick(o->findChild<QPushButton *>("ok"), Qt::LeftButton);
                QTimer::singleShot(0, w, [w] { QTest::mouseClick(w->findChild<QPushButton *>("ok"), Qt::LeftButton); });
            });
            QTest::mouseClick(w->findChild<QPushButton *>("options"), Qt::LeftButton);
        });
        dlg_import_haver();
        QVERIFY(seen_main);
        QVERIFY(seen_options);
        QCOMPARE(qt_keys_drained(), std::string("import haver (GDPQ)@haverdb, fin(1998q1)  aggmethod(force)\r"));
        app_link.main_frame = nullptr;
        fs::remove_all(d);
    }

    // The databases grid, Load, the filter, the check boxes, the menus and
    // the header of the series grid, each as a user works them (mouse
    // clicks and typed keys), over the stand-in library's database.
    void userDrivesTheGrids()
    {
        const fs::path d = fs::temp_directory_path() / ("korva_hvu_" + std::to_string(getpid()));
        fs::create_directories(d);
        std::ofstream(d / "haverdb.DAT") << std::string(3000, 'x');
        std::ofstream(d / "emptydb.DAT") << "x";
        std::snprintf(perm_settings.haverdir, sizeof perm_settings.haverdir, "%s", d.c_str());
        qt_keys_drained();
        HaverImportDialog dlg(nullptr);
        dlg.resize(900, 650);
        QVERIFY(ui_show(&dlg));
        auto *dbs = dlg.findChild<QTableWidget *>("databases");
        auto *load = dlg.findChild<QPushButton *>("load");
        auto *filter = dlg.findChild<QLineEdit *>("filter");
        auto *apply = dlg.findChild<QPushButton *>("apply");
        auto *grid = dlg.findChild<QTableView *>("series");
        QAbstractItemModel *m = grid->model();
        dsa_store *cat = dlg.catalogue();

        // A click in the database's check box makes Load available; Load
        // lists its series and is greyed again.
        QCOMPARE(dbs->item(1, 1)->text(), QString("haverdb"));
        QVERIFY(!load->isEnabled());
        QVERIFY(click_check_box(dbs, 1));
        QCOMPARE(dbs->item(1, 0)->checkState(), Qt::Checked);
        QVERIFY(load->isEnabled());
        QVERIFY(ui_click_button(load));
        const int all = m->rowCount();
        QVERIFY(all > 5);
        QCOMPARE(uint64_t(all), dsa_nobs(cat));
        QVERIFY(!load->isEnabled());

        // Two words typed: Apply becomes available; applied, the grid shows
        // the series whose shown texts hold either word, whatever the case.
        QVERIFY(!apply->isEnabled());
        QTest::mouseClick(filter, Qt::LeftButton);
        QTest::keyClicks(filter, "gdp ANNUAL");
        QVERIFY(apply->isEnabled());
        QVERIFY(ui_click_button(apply));
        QVERIFY(!apply->isEnabled());
        int want = 0;
        for (uint64_t r = 1; r <= dsa_nobs(cat); ++r) {
            const QString t = shown_texts(dlg, grid, r);
            want += t.contains("gdp") || t.contains("annual");
        }
        QVERIFY(want > 0 && want < all);
        QCOMPARE(m->rowCount(), want);

        // Check All from a row's menu checks the rows shown, no others.
        QVERIFY(ui_context_menu_choose(grid->viewport(), grid->visualRect(m->index(0, 2)).center(), "Check All"));
        int on = 0;
        for (uint64_t r = 1; r <= dsa_nobs(cat); ++r)
            on += dsa_get_byte(cat, HCAT_CHECKED, r);
        QCOMPARE(on, want);
        for (int r = 0; r < m->rowCount(); ++r)
            QCOMPARE(m->data(m->index(r, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));

        // The filter emptied by keys: every series again.
        QTest::keyClick(filter, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(filter, Qt::Key_Backspace);
        QVERIFY(apply->isEnabled());
        QVERIFY(ui_click_button(apply));
        QCOMPARE(m->rowCount(), all);

        // A click on a row's check box outside the selection changes it alone.
        const int before = on;
        int unchecked_row = -1;
        for (int r = 0; r < m->rowCount() && unchecked_row < 0; ++r)
            if (m->data(m->index(r, 0), Qt::CheckStateRole).toInt() == int(Qt::Unchecked))
                unchecked_row = r;
        QVERIFY(unchecked_row >= 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m->index(unchecked_row, 0)).center());
        QCOMPARE(m->data(m->index(unchecked_row, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        on = 0;
        for (uint64_t r = 1; r <= dsa_nobs(cat); ++r)
            on += dsa_get_byte(cat, HCAT_CHECKED, r);
        QCOMPARE(on, before + 1);

        // The Series header clicked sorts by the name, clicked again the
        // other way.
        auto names = [&] {
            QStringList v;
            for (int r = 0; r < m->rowCount(); ++r)
                v << m->data(m->index(r, 2), Qt::DisplayRole).toString();
            return v;
        };
        QHeaderView *h = grid->horizontalHeader();
        auto click_header = [&](int c) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
        };
        click_header(2);
        QStringList up = names(), sorted = up;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(up, sorted);
        click_header(2);
        QStringList down = names();
        std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(down, sorted);
        // The check-box column's header sorts by the check marks.
        click_header(0);
        int last = -1;
        for (int r = 0; r < m->rowCount(); ++r) {
            const int c = m->data(m->index(r, 0), Qt::CheckStateRole).toInt();
            QVERIFY(c >= last);
            last = c;
        }

        // The header's menu hides the Description column.
        QVERIFY(!grid->isColumnHidden(3));
        QVERIFY(ui_context_menu_choose(h->viewport(), QPoint(h->sectionViewportPosition(3) + 5, h->height() / 2), "Description"));
        QVERIFY(grid->isColumnHidden(3));
        qt_keep_picture(&dlg, "haver_import_user.png");

        // Cancel types nothing.
        QVERIFY(ui_click_button(dlg.findChild<QPushButton *>("cancel")));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(qt_keys_drained(), std::string());
        fs::remove_all(d);
    }
};

QTEST_MAIN(HaverImportXvfbTest)
#include "haver_import_dialog_xvfb_test.moc"
