// Radio groups (plain and pane buttons), spinners and hyperlinks in dialog
// windows on the offscreen platform: what is on at creation and which
// actions run, clicks, Space and the arrow keys, seton against a check box
// inside the group, pane-button colours as pixels, the spinner's member
// programs with the dialog on the screen and closed, typing into it, its
// arrows, and the link's place, look and click.
#include <QAbstractButton>
#include <QCheckBox>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <cstring>

#include "tests/qt/dialogs/dialog_fixture.h"
#include "tests/unit/interp/err_capture.h"
#include "ui/dialogs/dialog_windows.h"
#include "tests/qt/user_input.h"

namespace {

using F = dialog_fixture;
using runs_t = std::vector<std::string>;

const char *const RADIO_DLG =
    "VERSION 14.0\nPOSITION . . 320 240\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
    "  RADIO r1 10 10 120 ., label(One) first onclickon(program on1) onclickoff(program off1)\n"
    "  RADIO r2 10 30 120 ., label(Two) default(1) onclickon(program on2) onclickoff(program off2)\n"
    "  CHECKBOX c 10 50 120 ., label(Between)\n"
    "  RADIO r3 10 70 120 ., label(Three) last onclickon(program on3) onclickoff(program off3)\n"
    "  RADIO p1 150 10 100 30, label(Left) first panebutton\n"
    "  RADIO p2 150 50 100 30, label(Right) last panebutton default(1)\n"
    "END\n"
    "PROGRAM on1\nBEGIN\nEND\nPROGRAM off1\nBEGIN\nEND\nPROGRAM on2\nBEGIN\nEND\nPROGRAM off2\nBEGIN\nEND\n"
    "PROGRAM on3\nBEGIN\nEND\nPROGRAM off3\nBEGIN\nEND\n";

const char *const SPIN_DLG =
    "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
    "  SPINNER s 10 10 60 ., min(0) max(100) default(5) onchange(program sch)\n"
    "  SPINNER plain 10 40 . .\n"
    "  SPINNER upside 10 70 60 ., min(10) max(5)\n"
    "  EDIT e 100 10 100 .\n"
    "END\nPROGRAM sch\nBEGIN\nEND\n";

double value_of(const std::string &path) { return F::num(path + ".value"); }

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// Every component of c times f, truncated.
QColor times(const QColor &c, double f)
{
    return rgb((int)std::trunc(c.red() * f), (int)std::trunc(c.green() * f), (int)std::trunc(c.blue() * f));
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor &c) { return c.name(); }

}  // namespace

class DialogChoiceControlsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(F::start()); }
    void cleanupTestCase() { F::finish(); }
    void cleanup()
    {
        F::run("_dialog discard");
        F::runs.clear();
    }

    void radioGroupAtCreation()
    {
        F::write("rad", RADIO_DLG);
        QCOMPARE(F::run("_dialog show rad"), 0);
        // The second button is on; the group's actions ran in order, the
        // off action for the first and third, the on action for the second.
        QCOMPARE(F::runs, (runs_t{"off1", "on2", "off3"}));
        QCOMPARE(value_of("rad_dlg.main.r1"), 0.0);
        QCOMPARE(value_of("rad_dlg.main.r2"), 1.0);
        QCOMPARE(value_of("rad_dlg.main.r3"), 0.0);
        auto *r1 = qobject_cast<QRadioButton *>(F::widget("rad_dlg.main.r1"));
        auto *r2 = qobject_cast<QRadioButton *>(F::widget("rad_dlg.main.r2"));
        QVERIFY(r1 && r2);
        QVERIFY(!r1->isChecked() && r2->isChecked());
        // An ordinary button is 16 high, 2 below its y, as wide as its label
        // needs; its pos keeps the default height.
        const QFontMetrics fm(QApplication::font("QMessageBox"));
        QStyle *st = QApplication::style();
        const int need = fm.horizontalAdvance("One") + 4 + st->pixelMetric(QStyle::PM_IndicatorWidth) +
                         st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 3;
        QCOMPARE(r1->geometry(), QRect(10, 12, std::min(need, 120), 16));
        int32_t p[4];
        std::memcpy(p, cls_payload(F::obj("rad_dlg.main.r1.pos")), sizeof p);
        QCOMPARE(p[3], 20);
        // A pane button fills its box; the second group has its own links.
        QCOMPARE(F::widget("rad_dlg.main.p1")->geometry(), QRect(150, 12, 100, 30));
        QCOMPARE(value_of("rad_dlg.main.p2"), 1.0);
        QCOMPARE(value_of("rad_dlg.main.p1"), 0.0);
    }

    void radioGroupWithoutAChoiceStartsWithTheFirst()
    {
        F::write("rnone", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                          "  RADIO a 10 10 100 ., label(A) first\n  RADIO b 10 30 100 ., label(B)\n"
                          "  RADIO c 10 50 100 ., label(C) last\nEND\n");
        QCOMPARE(F::run("_dialog show rnone"), 0);
        QCOMPARE(value_of("rnone_dlg.main.a"), 1.0);
        QCOMPARE(value_of("rnone_dlg.main.b"), 0.0);
        QCOMPARE(value_of("rnone_dlg.main.c"), 0.0);
    }

    void radioClicksSpaceAndArrows()
    {
        F::write("rad", RADIO_DLG);
        QCOMPARE(F::run("_dialog show rad"), 0);
        QWidget *w = F::window("rad_dlg");
        w->show();
        QApplication::setActiveWindow(w);
        auto *r1 = qobject_cast<QRadioButton *>(F::widget("rad_dlg.main.r1"));
        auto *r2 = qobject_cast<QRadioButton *>(F::widget("rad_dlg.main.r2"));
        auto *r3 = qobject_cast<QRadioButton *>(F::widget("rad_dlg.main.r3"));
        auto *c = qobject_cast<QCheckBox *>(F::widget("rad_dlg.main.c"));
        QCOMPARE(F::run(".rad_dlg.main.c.seton"), 0);
        struct step {
            const char *what;
            std::function<void()> act;
            runs_t runs;
            double v1, v2, v3;
        } steps[] = {
            {"click three", [&] { QTest::mouseClick(r3, Qt::LeftButton, {}, QPoint(4, r3->height() / 2)); },
             {"off1", "off2", "on3"}, 0, 0, 1},
            {"space on one",
             [&] {
                 r1->setFocus();
                 QTest::keyClick(r1, Qt::Key_Space);
             },
             {"on1", "off2", "off3"}, 1, 0, 0},
            {"click one again", [&] { QTest::mouseClick(r1, Qt::LeftButton, {}, QPoint(4, r1->height() / 2)); },
             {"on1", "off2", "off3"}, 1, 0, 0},
        };
        for (const step &s : steps) {
            F::runs.clear();
            s.act();
            QVERIFY2(F::runs == s.runs, s.what);
            QCOMPARE(value_of("rad_dlg.main.r1"), s.v1);
            QCOMPARE(value_of("rad_dlg.main.r2"), s.v2);
            QCOMPARE(value_of("rad_dlg.main.r3"), s.v3);
            QCOMPARE(r1->isChecked(), s.v1 == 1);
            QCOMPARE(r2->isChecked(), s.v2 == 1);
            QCOMPARE(r3->isChecked(), s.v3 == 1);
            // The check box inside the group is none of the group's.
            QCOMPARE(c->checkState(), Qt::Checked);
            QCOMPARE(value_of("rad_dlg.main.c"), 1.0);
        }
        // Up and Down move among adjacent radio buttons only: the check
        // box after the second stops Down there. Nothing is turned on.
        F::runs.clear();
        r1->setFocus();
        QTest::keyClick(r1, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), r2);
        QTest::keyClick(r2, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), r2);
        QTest::keyClick(r2, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), r1);
        QTest::keyClick(r1, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), r1);
        QCOMPARE(F::runs, runs_t{});
        QCOMPARE(value_of("rad_dlg.main.r1"), 1.0);
        // A disabled button is not turned on by a press.
        QCOMPARE(F::run(".rad_dlg.main.r3.disable"), 0);
        QVERIFY(!r3->isEnabled());
        QTest::mouseClick(r3, Qt::LeftButton, {}, QPoint(4, r3->height() / 2));
        QCOMPARE(value_of("rad_dlg.main.r3"), 0.0);
    }

    void setonTouchesOnlyTheGroupsRadioButtons()
    {
        F::write("rad", RADIO_DLG);
        QCOMPARE(F::run("_dialog show rad"), 0);
        QCOMPARE(F::run(".rad_dlg.main.c.seton"), 0);
        F::runs.clear();
        QCOMPARE(F::run(".rad_dlg.main.r3.seton"), 0);
        QCOMPARE(F::runs, (runs_t{"off1", "off2", "on3"}));
        QCOMPARE(value_of("rad_dlg.main.r2"), 0.0);
        QCOMPARE(value_of("rad_dlg.main.r3"), 1.0);
        QVERIFY(qobject_cast<QRadioButton *>(F::widget("rad_dlg.main.r3"))->isChecked());
        QCOMPARE(qobject_cast<QCheckBox *>(F::widget("rad_dlg.main.c"))->checkState(), Qt::Checked);
        QCOMPARE(value_of("rad_dlg.main.c"), 1.0);
        // The members of a radio button: its label and place.
        QCOMPARE(F::run(".rad_dlg.main.r1.setlabel \"First one\""), 0);
        QCOMPARE(F::str("rad_dlg.main.r1.label"), "First one");
        QCOMPARE(qobject_cast<QRadioButton *>(F::widget("rad_dlg.main.r1"))->text(), QStringLiteral("First one"));
        QCOMPARE(F::run(".rad_dlg.main.r1.setposition 20 100"), 0);
        QCOMPARE(F::widget("rad_dlg.main.r1")->pos(), QPoint(20, 100));
        QCOMPARE(F::run(".rad_dlg.main.r1.setposition 1 2 3 4 5"), 101);
        QCOMPARE(F::run(".rad_dlg.main.r1.setposition 10 x"), 198);
    }

    void radioMembersOnAClosedDialog()
    {
        F::write("rad", RADIO_DLG);
        QCOMPARE(F::run("_dialog create rad"), 0);
        struct row {
            const char *line;
            int rc;
        } rows[] = {
            {".rad_dlg.main.r3.seton", 0},
            {".rad_dlg.main.r1.disable", 0},
            {".rad_dlg.main.r1.setlabel Later", 0},
            {".rad_dlg.main.r1.setposition 10 .", 0},
            {".rad_dlg.main.r1.setposition 1 2 3 4 5", 101},
            {".rad_dlg.main.r1.setposition 10 x", 198},
        };
        for (const row &r : rows)
            QVERIFY2(F::run(r.line) == r.rc, r.line);
        QCOMPARE(F::runs, runs_t{});
        QCOMPARE(value_of("rad_dlg.main.r3"), 1.0);
        QCOMPARE(F::num("rad_dlg.main.r1.disabled"), 1.0);
        QCOMPARE(F::str("rad_dlg.main.r1.label"), "Later");
        // The showing turns the button set on on, as the last choice made.
        QCOMPARE(F::run("_dialog run rad_dlg"), 0);
        QVERIFY(qobject_cast<QRadioButton *>(F::widget("rad_dlg.main.r3"))->isChecked());
        QCOMPARE(value_of("rad_dlg.main.r3"), 1.0);
        QVERIFY(!F::widget("rad_dlg.main.r1")->isEnabled());
        QCOMPARE(qobject_cast<QRadioButton *>(F::widget("rad_dlg.main.r1"))->text(), QStringLiteral("Later"));
        // Closed again, the first button chosen: the buttons after it that
        // were on (r2 by its default, r3 chosen before) give way to it.
        F::run("_dialog discard");
        QCOMPARE(F::run("_dialog create rad"), 0);
        QCOMPARE(value_of("rad_dlg.main.r2"), 1.0);
        QCOMPARE(F::run(".rad_dlg.main.r1.seton"), 0);
        QCOMPARE(value_of("rad_dlg.main.r2"), 0.0);
        QCOMPARE(value_of("rad_dlg.main.p2"), 1.0);   // another group
        QCOMPARE(F::run("_dialog run rad_dlg"), 0);
        QVERIFY(qobject_cast<QRadioButton *>(F::widget("rad_dlg.main.r1"))->isChecked());
        QVERIFY(!qobject_cast<QRadioButton *>(F::widget("rad_dlg.main.r2"))->isChecked());
        QCOMPARE(value_of("rad_dlg.main.r1"), 1.0);
        QCOMPARE(value_of("rad_dlg.main.p2"), 1.0);
    }

    void middleBeforeFirstFails()
    {
        F::write("rbad", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                         "  RADIO m 10 10 100 ., label(M) middle\n  RADIO l 10 30 100 ., label(L) last\nEND\n");
        QCOMPARE(F::run("_dialog show rbad"), 0);
        QVERIFY(!F::on_screen("rbad_dlg"));
        QVERIFY(!F::window("rbad_dlg"));
        // A first button left without its last one does not spoil the
        // next dialog's groups.
        F::write("ropen", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                          "  RADIO f 10 10 100 ., label(F) first\n  RADIO x 10 30 100 ., label(X) first\nEND\n");
        QCOMPARE(F::run("_dialog show ropen"), 0);
        QVERIFY(!F::on_screen("ropen_dlg"));
        F::write("rnone", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                          "  RADIO a 10 10 100 ., label(A) first\n  RADIO c 10 50 100 ., label(C) last\nEND\n");
        QCOMPARE(F::run("_dialog show rnone"), 0);
        QCOMPARE(value_of("rnone_dlg.main.a"), 1.0);
    }

    void paneButtonColours()
    {
        F::write("rad", RADIO_DLG);
        QCOMPARE(F::run("_dialog show rad"), 0);
        auto *p1 = qobject_cast<QAbstractButton *>(F::widget("rad_dlg.main.p1"));
        auto *p2 = qobject_cast<QAbstractButton *>(F::widget("rad_dlg.main.p2"));
        QVERIFY(p1 && p2);
        QVERIFY(!qobject_cast<QRadioButton *>(p1));
        const QColor base = p1->palette().color(QPalette::Active, QPalette::Light);
        struct look {
            const char *what;
            QAbstractButton *button;
            double fill, pen;
        };
        auto check = [&](const look &l) {
            const QImage img = l.button->grab().toImage();
            const int h = img.height(), wd = img.width();
            const QColor fill = times(base, l.fill);
            const QColor pen = times(fill, l.pen);
            // The frame, one pixel on every edge.
            for (QPoint at : {QPoint(0, h / 2), QPoint(wd - 1, h / 2), QPoint(wd / 2, 0), QPoint(wd / 2, h - 1)})
                QVERIFY2(QColor(img.pixel(at)) == pen,
                         qPrintable(QString("%1 frame %2 want %3").arg(l.what, describe(img.pixel(at)), describe(pen))));
            // The gradient ends at the fill at the bottom and starts at
            // trunc(0.05 c + 242.25) at the top (left of the label).
            const QColor bottom = img.pixel(2, h - 2);
            QVERIFY2(near(bottom, fill, 2), qPrintable(QString("%1 bottom %2").arg(l.what, describe(bottom))));
            const QColor topwant = rgb((int)std::trunc(0.05 * fill.red() + 242.25),
                                       (int)std::trunc(0.05 * fill.green() + 242.25),
                                       (int)std::trunc(0.05 * fill.blue() + 242.25));
            const QColor top = img.pixel(2, 1);
            QVERIFY2(near(top, topwant, 2), qPrintable(QString("%1 top %2").arg(l.what, describe(top))));
        };
        // On: the fill is 0.9 of the base; off: the base; the frame 0.8 of
        // the fill, 0.9 when disabled.
        check({"on", p2, 0.9, 0.8});
        check({"off", p1, 1.0, 0.8});
        QCOMPARE(F::run(".rad_dlg.main.p2.disable"), 0);
        check({"on disabled", p2, 1.0, 0.9});
        // A click turns the tile on and repaints it.
        QCOMPARE(F::run(".rad_dlg.main.p2.enable"), 0);
        QTest::mouseClick(p1, Qt::LeftButton);
        QCOMPARE(value_of("rad_dlg.main.p1"), 1.0);
        QCOMPARE(value_of("rad_dlg.main.p2"), 0.0);
        check({"clicked on", p1, 0.9, 0.8});
        check({"clicked off", p2, 1.0, 0.8});
    }

    void spinnerCreationAndGeometry()
    {
        F::write("spin", SPIN_DLG);
        QCOMPARE(F::run("_dialog show spin"), 0);
        auto *e = qobject_cast<QLineEdit *>(F::widget("spin_dlg.main.s"));
        auto *arrows = qobject_cast<DialogUpDown *>(F::widget("spin_dlg.main.s", "cwnd2"));
        QVERIFY(e && arrows);
        QCOMPARE(e->text(), QStringLiteral("5"));
        QCOMPARE(value_of("spin_dlg.main.s"), 5.0);
        QVERIFY(e->alignment() & Qt::AlignRight);
        QVERIFY(!e->validator());
        // The arrows take the right end of the field's box.
        QCOMPARE(e->x(), 10);
        QCOMPARE(e->height(), 22);
        QCOMPARE(arrows->x(), e->x() + e->width());
        QCOMPARE(e->width() + arrows->width(), 60);
        QCOMPARE(arrows->height(), 22);
        // No range or default: 0 to 100, showing 0, the default width 60.
        auto *plain = qobject_cast<QLineEdit *>(F::widget("spin_dlg.main.plain"));
        QCOMPARE(plain->text(), QStringLiteral("0"));
        QCOMPARE(F::num("spin_dlg.main.plain.min"), 0.0);
        QCOMPARE(F::num("spin_dlg.main.plain.max"), 100.0);
        QCOMPARE(plain->width() + F::widget("spin_dlg.main.plain", "cwnd2")->width(), 60);
        // A maximum below the minimum is raised to it.
        QCOMPARE(F::num("spin_dlg.main.upside.min"), 10.0);
        QCOMPARE(F::num("spin_dlg.main.upside.max"), 10.0);
        // Nothing ran while it was made.
        QCOMPARE(F::runs, runs_t{});
    }

    void spinnerMembers()
    {
        F::write("spin", SPIN_DLG);
        QCOMPARE(F::run("_dialog show spin"), 0);
        auto *e = qobject_cast<QLineEdit *>(F::widget("spin_dlg.main.s"));
        struct row {
            const char *line;
            int rc;
            double value;
            const char *shown;
            runs_t runs;
        } rows[] = {
            {".spin_dlg.main.s.setvalue 150", 198, 5, "5", {}},
            {".spin_dlg.main.s.setvalue abc", 109, 5, "5", {}},
            {".spin_dlg.main.s.setvalue 42", 0, 42, "42", {"sch"}},
            {".spin_dlg.main.s.setvalue -1", 198, 42, "42", {}},
            {".spin_dlg.main.s.setdefault 8", 0, 42, "42", {}},
            {".spin_dlg.main.s.setdefault 101", 198, 42, "42", {}},
            {".spin_dlg.main.s.setrange 20 .", 0, 42, "42", {}},
            {".spin_dlg.main.s.setrange 50 .", 0, 50, "50", {"sch"}},
            {".spin_dlg.main.s.setrange 0 10", 0, 0, "0", {"sch"}},
            {".spin_dlg.main.s.setrange 1 2 3", 101, 0, "0", {}},
        };
        for (const row &r : rows) {
            F::runs.clear();
            QVERIFY2(F::run(r.line) == r.rc, r.line);
            QVERIFY2(value_of("spin_dlg.main.s") == r.value, r.line);
            QVERIFY2(e->text() == QString::fromUtf8(r.shown), r.line);
            QVERIFY2(F::runs == r.runs, r.line);
        }
        QCOMPARE(F::num("spin_dlg.main.s.defaultval"), 8.0);
        QCOMPARE(F::num("spin_dlg.main.s.min"), 0.0);
        QCOMPARE(F::num("spin_dlg.main.s.max"), 10.0);
        // A quoted default is refused aloud, whatever debug says.
        {
            err_capture cap;
            QCOMPARE(F::run(".spin_dlg.main.s.setdefault \"3\""), 109);
            QVERIFY2(cap.text().find("Quoted string not allowed") != std::string::npos, cap.text().c_str());
        }
        QCOMPARE(F::num("spin_dlg.main.s.defaultval"), 8.0);
        // The arrows follow the range: they stop at 10.
        auto *arrows = qobject_cast<DialogUpDown *>(F::widget("spin_dlg.main.s", "cwnd2"));
        QCOMPARE(F::run(".spin_dlg.main.s.setvalue 9"), 0);
        F::runs.clear();
        ui_press_shown(arrows->up());
        QCOMPARE(e->text(), QStringLiteral("10"));
        ui_press_shown(arrows->up());
        QCOMPARE(e->text(), QStringLiteral("10"));
        QCOMPARE(value_of("spin_dlg.main.s"), 10.0);
        ui_press_shown(arrows->down());
        QCOMPARE(value_of("spin_dlg.main.s"), 9.0);
        QCOMPARE(F::runs, (runs_t{"sch", "sch"}));
        // enable, disable, show and hide act on both windows.
        QCOMPARE(F::run(".spin_dlg.main.s.disable"), 0);
        QVERIFY(!e->isEnabled() && !arrows->isEnabled());
        QCOMPARE(F::run(".spin_dlg.main.s.hide"), 0);
        QVERIFY(e->isHidden() && arrows->isHidden());
        QCOMPARE(F::run(".spin_dlg.main.s.show"), 0);
        QCOMPARE(F::run(".spin_dlg.main.s.enable"), 0);
        QVERIFY(e->isEnabled() && arrows->isEnabled() && !e->isHidden() && !arrows->isHidden());
        // A move takes the arrows along.
        QCOMPARE(F::run(".spin_dlg.main.s.setposition 20 30 80 ."), 0);
        QCOMPARE(e->pos(), QPoint(20, 30));
        QCOMPARE(e->width() + arrows->width(), 80);
        QCOMPARE(arrows->x(), e->x() + e->width());
        QCOMPARE(arrows->y(), 30);
    }

    void spinnerTyping()
    {
        F::write("spin", SPIN_DLG);
        QCOMPARE(F::run("_dialog show spin"), 0);
        QWidget *w = F::window("spin_dlg");
        w->show();
        QApplication::setActiveWindow(w);
        auto *e = qobject_cast<QLineEdit *>(F::widget("spin_dlg.main.s"));
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, "250");
        // Stored at the range's end, shown as typed while the user types...
        QCOMPARE(value_of("spin_dlg.main.s"), 100.0);
        QCOMPARE(e->text(), QStringLiteral("250"));
        QCOMPARE(F::runs, (runs_t{"sch", "sch", "sch"}));
        // ... and as stored once the field loses the focus, with no action.
        F::runs.clear();
        F::widget("spin_dlg.main.e")->setFocus();
        QCOMPARE(e->text(), QStringLiteral("100"));
        QCOMPARE(value_of("spin_dlg.main.s"), 100.0);
        QCOMPARE(F::runs, runs_t{});
        // Other characters bring the stored value back; the action runs for
        // the corrected text too.
        e->setFocus();
        e->end(false);
        F::runs.clear();
        QTest::keyClick(e, Qt::Key_A);
        QCOMPARE(e->text(), QStringLiteral("100"));
        QCOMPARE(value_of("spin_dlg.main.s"), 100.0);
        QCOMPARE(F::runs, (runs_t{"sch", "sch"}));
        // Up and Down in the field step it.
        e->setText("40");
        QTest::keyClick(e, Qt::Key_Down);
        QCOMPARE(e->text(), QStringLiteral("39"));
        QCOMPARE(value_of("spin_dlg.main.s"), 39.0);
        QTest::keyClick(e, Qt::Key_Up);
        QTest::keyClick(e, Qt::Key_Up);
        QCOMPARE(value_of("spin_dlg.main.s"), 41.0);
        // Tab leaves for the next control.
        QTest::keyClick(e, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), F::widget("spin_dlg.main.plain"));
    }

    void spinnerMembersOnAClosedDialog()
    {
        F::write("spin", SPIN_DLG);
        QCOMPARE(F::run("_dialog create spin"), 0);
        struct row {
            const char *line;
            int rc;
        } rows[] = {
            {".spin_dlg.main.s.setvalue 150", 198},
            {".spin_dlg.main.s.setrange 20 .", 0},
            {".spin_dlg.main.s.disable", 0},
            {".spin_dlg.main.s.setposition 20 .", 0},
            {".spin_dlg.main.s.setposition 10 x", 198},
        };
        for (const row &r : rows)
            QVERIFY2(F::run(r.line) == r.rc, r.line);
        QCOMPARE(F::runs, runs_t{});
        // The value came into the new range though no window exists.
        QCOMPARE(value_of("spin_dlg.main.s"), 20.0);
        QCOMPARE(F::num("spin_dlg.main.s.min"), 20.0);
        QCOMPARE(F::num("spin_dlg.main.s.max"), 100.0);
        QCOMPARE(F::run("_dialog run spin_dlg"), 0);
        auto *e = qobject_cast<QLineEdit *>(F::widget("spin_dlg.main.s"));
        QCOMPARE(e->text(), QStringLiteral("20"));
        QVERIFY(!e->isEnabled());
        QVERIFY(!F::widget("spin_dlg.main.s", "cwnd2")->isEnabled());
        QCOMPARE(e->x(), 20);
    }

    void hyperlinkPlaceLookAndClick()
    {
        F::write("hl", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                       "  HLINK h 10 20 200 ., label(\"Open help\") onpush(program hp)\n"
                       "  HYPERLINK r 10 50 100 ., label(\"Right\") right\n"
                       "  HLINK c 10 80 30 ., label(\"A link much wider than its box\") center\n"
                       "  HLINK n 10 110 100 ., label(Silent)\nEND\nPROGRAM hp\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show hl"), 0);
        const QFontMetrics fm(QApplication::font("QMessageBox"));
        auto *h = qobject_cast<QLabel *>(F::widget("hl_dlg.main.h"));
        QVERIFY(h);
        // As wide as its text, three units below its y, 17 high.
        QCOMPARE(h->geometry(), QRect(10, 23, fm.horizontalAdvance("Open help"), 17));
        const int rw = fm.horizontalAdvance("Right");
        QCOMPARE(F::widget("hl_dlg.main.r")->geometry(), QRect(10 + 100 - rw, 53, rw, 17));
        // Wider than its box: cut to the box, its left edge kept.
        QCOMPARE(F::widget("hl_dlg.main.c")->geometry(), QRect(10, 83, 30, 17));
        QCOMPARE(h->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(h->palette().color(QPalette::WindowText), h->palette().color(QPalette::Link));
        // Underlined while the mouse is over it, as before once it left.
        QVERIFY(!h->font().underline());
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), h->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(h, &enter);
        QVERIFY(h->font().underline());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(h, &leave);
        QVERIFY(!h->font().underline());
        // A click runs onpush; a link without one does nothing.
        QTest::mouseClick(h, Qt::LeftButton);
        QCOMPARE(F::runs, runs_t{"hp"});
        QTest::mouseClick(F::widget("hl_dlg.main.n"), Qt::LeftButton);
        QCOMPARE(F::runs, runs_t{"hp"});
        // A longer label keeps the width; a move places it again.
        QCOMPARE(F::run(".hl_dlg.main.h.setlabel \"Open the whole help\""), 0);
        QCOMPARE(h->text(), QStringLiteral("Open the whole help"));
        QCOMPARE(h->width(), fm.horizontalAdvance("Open help"));
        QCOMPARE(F::str("hl_dlg.main.h.label"), "Open the whole help");
        QCOMPARE(F::run(".hl_dlg.main.h.setposition 30 40 20 ."), 0);
        QCOMPARE(h->geometry(), QRect(30, 43, 20, 17));
        // Not a Tab stop.
        QCOMPARE(F::num("hl_dlg.main.h._dlg_tabstop"), 0.0);
        // Closed, the members change only the object.
        F::run("_dialog discard");
        QCOMPARE(F::run("_dialog create hl"), 0);
        QCOMPARE(F::run(".hl_dlg.main.h.setlabel Later"), 0);
        QCOMPARE(F::run(".hl_dlg.main.h.hide"), 0);
        QCOMPARE(F::str("hl_dlg.main.h.label"), "Later");
        QCOMPARE(F::run("_dialog run hl_dlg"), 0);
        QCOMPARE(qobject_cast<QLabel *>(F::widget("hl_dlg.main.h"))->text(), QStringLiteral("Later"));
        QVERIFY(F::widget("hl_dlg.main.h")->isHidden());
    }

    void groupBoxLabelKeptForTheNextShowing()
    {
        F::write("gbx", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                        "  GROUPBOX g 10 10 200 80, label(Before)\nEND\n");
        QCOMPARE(F::run("_dialog create gbx"), 0);
        QCOMPARE(F::run(".gbx_dlg.main.g.setlabel Closed"), 0);
        QCOMPARE(F::run("_dialog run gbx_dlg"), 0);
        QCOMPARE(qobject_cast<QGroupBox *>(F::widget("gbx_dlg.main.g"))->title(), QStringLiteral("Closed"));
        F::run("_dialog discard");
        QCOMPARE(F::run("_dialog show gbx"), 0);
        QCOMPARE(F::run(".gbx_dlg.main.g.setlabel Shown"), 0);
        QCOMPARE(F::str("gbx_dlg.main.g.label"), "Shown");
    }
};

QTEST_MAIN(DialogChoiceControlsTest)
#include "dialog_choice_controls_test.moc"
