// The Paste Special dialog opened on a real X server by the grid's Paste
// Special command over a text with a names row: the widget tree (the radio
// chosen at opening, the names box, the preview's columns and rows in the
// fixed-width face, no pager for three columns, the place over the grid's
// window), a screenshot, and OK typed as a user would (Enter), which hands
// the options to the grid's paste.

#include <string>
#include <vector>

#include "kernel/data/store/strval.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/parallel.h"
#include "tests/qt/dataeditor/grid_fixture.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_actions.h"
#include "ui/dataeditor/paste_options_dialog.h"
#include "ui/dataeditor/windows/grid_menus.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/shell/gui_ui_helpers.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace grid_fixture;

namespace {

std::vector<uint8_t> record;
int fake_paste(DataGrid *, const void *options)
{
    const auto *b = static_cast<const uint8_t *>(options);
    record.assign(b, b + 7);
    return 0;
}

}  // namespace

class PasteOptionsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        areas_register();
        strval_pools_start(1);
        par.processors = 1;
        par_set_processors(1);
        QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 2));
    }
    void cleanupTestCase() { dsa_destroy(dsa_sys.cur); }
    void dialogOnScreen();
};

void PasteOptionsXvfbTest::dialogOnScreen()
{
    grid_fixture::editor e;
    QVERIFY(e.open(1));
    e.g->ep.paste = fake_paste;
    QString text = "Total Sales,Region,Note\n";
    for (int i = 1; i <= 12; ++i)
        text += QString("%1,%2,\"item %3, boxed\"\n").arg(i * 125.5).arg(i % 2 ? "east" : "west").arg(i);
    QApplication::clipboard()->setText(text);
    QTRY_VERIFY(QApplication::clipboard()->text() == text);

    GridFrameWidget owner(e.g);
    owner.resize(900, 700);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    de_actions_install();

    // The command runs the dialog modally; the checks run inside its loop.
    bool looked = false;
    // (once the dialog is up: the context menu's own loop comes first)
    qt_when_modal([&](QWidget *w) {
        auto *d = qobject_cast<CPasteSpecialDlg *>(w);
        if (!d) {
            w->close();
            return;
        }
        looked = true;
        // A failed check below leaves the loop by Cancel.
        struct closer {
            QDialog *d;
            ~closer()
            {
                if (d->isVisible()) d->reject();
            }
        } close_on_exit{d};
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(d->rad_comma->isChecked());
        QVERIFY(ui_click_check(d->chk_names));
        QVERIFY(ui_click_check(d->chk_quotes));
        QVERIFY(ui_click_check(d->chk_strip));
        // Centred over the grid's window, 450 high.
        QCOMPARE(d->height(), 450);
        QVERIFY(std::abs(d->geometry().center().x() - owner.geometry().center().x()) <= 12);
        QCOMPARE(d->preview->model()->columnCount(), 3);
        QCOMPARE(d->preview->model()->rowCount(), 12);
        QCOMPARE(d->PreviewHeader(0), QString("totalsales"));
        QCOMPARE(d->PreviewCell(0, 2), QString("item 1, boxed"));
        QCOMPARE(d->preview->font().family(), gui_fixed_font_face());
        QCOMPARE(d->preview_label->text(), QString("Preview: showing rows 1 to 12 of 12"));
        QVERIFY(d->page_label->isHidden());
        QVERIFY(d->chk_names->isEnabled());
        // The preview fills the room below the options; OK and Cancel sit
        // at the bottom right.
        QVERIFY(d->preview->geometry().top() > d->group->geometry().bottom());
        QVERIFY(d->preview->geometry().bottom() < d->ok->geometry().top());
        QVERIFY(d->cancel->geometry().right() > d->width() - 40);
        QDir().mkpath("/tmp/shots");
        const QImage shot = d->grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save("/tmp/shots/paste_special.png"));
        // Enter is OK: the options go to the grid's paste, the dialog closes.
        d->ok->setFocus();
        QTest::keyClick(d, Qt::Key_Return);
    });
    // Paste Special from the grid's context menu: a right click on a cell,
    // its item clicked.
    QAction caption(dataed_menu_text("EDIT_PASTE_SPECIAL", "Ctrl+Alt+V"));
    QVERIFY(ui_context_menu_choose(owner.cells(), QPoint(owner.cells()->width() / 2, owner.cells()->height() / 2),
                                  ui_caption(&caption)));
    de_actions_remove();
    QVERIFY(looked);
    const std::vector<uint8_t> want = {1, 1, 1, ',', 0, 1, 0};
    QCOMPARE(record, want);
}

QTEST_MAIN(PasteOptionsXvfbTest)
#include "paste_options_xvfb_test.moc"
