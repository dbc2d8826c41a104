// The "Import Haver" dialog and its options dialog on a real display:
// opened through gui_import_haver_dialog over a main window, a database
// listed and loaded, the options dialog opened from its button, and both
// closed by their buttons; a picture of each is kept.
// Kernel headers first: Qt defines slots as a word of its own.
#include "kernel/data/haver/haver_catalogue.h"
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
#include <QTest>

#include <unistd.h>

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

class HaverImportXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void bothDialogsOnScreen()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        kbd_ring_attach(ring, sizeof ring);
        settings_net.haverdll = KORVA_TEST_HAVER_STUB;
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
};

QTEST_MAIN(HaverImportXvfbTest)
#include "haver_import_dialog_xvfb_test.moc"
