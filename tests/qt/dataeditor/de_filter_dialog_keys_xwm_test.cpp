// The Data Editor's Filter Observations dialog as a user works it under a
// window manager, through the X server: the From and To boxes' arrows and
// the Up and Down keys step the number the box shows, and Enter of the
// keypad applies the filter as Enter does.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/kernel_main.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/filter_dialog.h"
#include "ui/dataeditor/grid_filter.h"

namespace {

int run(const std::string &lines)
{
    qt_keys_drained();
    kbd_push_text(lines.c_str());
    int rc = 0;
    while (kbd_ring_count() > 0) {
        interp.main_busy = 0;
        if (cmd_next_line(0, 1) != 0) break;
        interp.main_busy = 1;
        cmd_execute_line();
        interp.main_busy = 0;
        rc = interp.last_rc;
    }
    return rc;
}

QMainWindow *frame = nullptr;
DataDocument doc;
QMainWindow *link_frame() { return frame; }
DataGrid *link_grid() { return doc.grid; }

}  // namespace

class DeFilterDialogKeysXwmTest : public QObject {
    Q_OBJECT
    CDataEditorFilterDlg *dlg_ = nullptr;
    // The dialog shown, given the focus by the window manager, with "By
    // observation #" clicked.
    bool open_by_observation()
    {
        if (!de_show_filter_dialog(frame, &dlg_)) return false;
        if (!QTest::qWaitForWindowExposed(dlg_) || !ui_x_activate(dlg_)) return false;
        if (!dlg_->by_obs->isChecked() && !ui_x_click(dlg_->by_obs, QPoint(8, dlg_->by_obs->height() / 2)))
            return false;
        return QTest::qWaitFor([this] { return dlg_->by_obs->isChecked() && dlg_->to->isEnabled(); }, 5000);
    }
    // The box's text replaced by typed digits, the box clicked first.
    static bool retype(QLineEdit *box, const QString &digits)
    {
        if (!ui_x_click(box, QPoint(box->width() / 2, box->height() / 2))) return false;
        if (!QTest::qWaitFor([box] { return box->hasFocus(); }, 5000)) return false;
        if (!ui_x_keys({QStringLiteral("End"), QStringLiteral("shift+Home"), QStringLiteral("BackSpace")}))
            return false;
        if (!ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), digits}))
            return false;
        return QTest::qWaitFor([box, digits] { return box->text() == digits; }, 5000);
    }

private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static char arg0[] = "de_filter_dialog_keys_xwm_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        QCOMPARE(run("clear\rset obs 100\rgenerate price = _n * 10\r"), 0);
        frame = new QMainWindow;
        frame->setWindowTitle(QStringLiteral("Data Editor"));
        frame->resize(900, 600);
        frame->setCentralWidget(new QLabel(QStringLiteral("grid"), frame));
        const dataed_frame_info info{1, 0, &dataed_font_block()};
        QCOMPARE(dataed_doc_create_grid(&doc, &info), 0);
        doc.grid->ep.resize(doc.grid, 600, 500);
        de_frame_link.frame = link_frame;
        de_frame_link.grid = link_grid;
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
    }
    void cleanupTestCase()
    {
        delete dlg_;
        dataed_doc_close(&doc);
        de_frame_link = de_frame_link_t{};
        delete frame;
    }
    void stepsFollowTheBox_data();
    void stepsFollowTheBox();
    void keypadEnterApplies();
};

// The box, the digits typed into it first (none: its number as the dialog
// opened, To the dataset's 100 observations), the step (the upper or lower
// half of the box's arrows clicked, or a key pressed in the box), how many
// times, and what the box shows then.
void DeFilterDialogKeysXwmTest::stepsFollowTheBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("shown");
    QTest::newRow("To's lower arrow from the limit") << "to" << "" << "arrow down" << 1 << "99";
    QTest::newRow("To's upper arrow at the limit") << "to" << "100" << "arrow up" << 2 << "100";
    QTest::newRow("From's upper arrow after 40 typed") << "from" << "40" << "arrow up" << 1 << "41";
    QTest::newRow("To's lower arrow after 30 typed") << "to" << "30" << "arrow down" << 2 << "28";
    QTest::newRow("Down in To") << "to" << "100" << "Down" << 2 << "98";
    QTest::newRow("Up in From") << "from" << "7" << "Up" << 1 << "8";
    QTest::newRow("Down in From at 1") << "from" << "1" << "Down" << 1 << "1";
}

void DeFilterDialogKeysXwmTest::stepsFollowTheBox()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, step);
    QFETCH(int, times);
    QFETCH(QString, shown);
    // A fresh dialog for each case, so that To opens at the limit.
    delete dlg_;
    dlg_ = nullptr;
    QVERIFY(open_by_observation());
    QLineEdit *edit = box == "to" ? dlg_->to : dlg_->from;
    QSpinBox *arrows = box == "to" ? dlg_->to_spin : dlg_->from_spin;
    QCOMPARE(dlg_->to->text(), QString("100"));
    if (!typed.isEmpty()) QVERIFY(retype(edit, typed));
    for (int i = 0; i < times; ++i) {
        if (step.startsWith("arrow")) {
            const int y = step == "arrow up" ? arrows->height() / 4 : arrows->height() * 3 / 4;
            QVERIFY(ui_x_click(arrows, QPoint(arrows->width() / 2, y)));
        } else {
            if (!edit->hasFocus()) QVERIFY(ui_x_click(edit, QPoint(edit->width() / 2, edit->height() / 2)));
            QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 5000));
            QVERIFY(ui_x_keys({step}));
        }
        QTest::qWait(150);
    }
    QVERIFY2(QTest::qWaitFor([edit, shown] { return edit->text() == shown; }, 3000), qPrintable(edit->text()));
    if (box == "to") qt_keep_screen(dlg_, QStringLiteral("de_filter_dialog_steps.png"));
}

void DeFilterDialogKeysXwmTest::keypadEnterApplies()
{
    delete dlg_;
    dlg_ = nullptr;
    dataed_set_obs_filter(doc.grid, "", "");
    QVERIFY(de_show_filter_dialog(frame, &dlg_));
    QVERIFY(QTest::qWaitForWindowExposed(dlg_) && ui_x_activate(dlg_));
    QVERIFY(QTest::qWaitFor([this] { return dlg_->expression->hasFocus(); }, 5000));
    QVERIFY(ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                        QStringLiteral("price>900")}));
    QVERIFY(QTest::qWaitFor([this] { return dlg_->expression->text() == "price>900"; }, 5000));
    QVERIFY(ui_x_keys({QStringLiteral("KP_Enter")}));
    QVERIFY2(QTest::qWaitFor([] { return QString(doc.grid->if_text) == "if price>900"; }, 3000), doc.grid->if_text);
    QCOMPARE(doc.grid->n_rows, (int64_t)10);
    QVERIFY(dlg_->isVisible());
}

QTEST_MAIN(DeFilterDialogKeysXwmTest)
#include "de_filter_dialog_keys_xwm_test.moc"
