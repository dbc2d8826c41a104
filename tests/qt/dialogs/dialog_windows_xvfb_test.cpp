// A dialog on a real X server: two tabs, the bar, a check box, an edit and
// a button, driven by commands, member programs and typed keys, checked in
// the widget tree and in a picture of the window.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <string>
#include <vector>

#include "tests/qt/dialogs/dialog_fixture.h"

namespace {

using F = dialog_fixture;

}  // namespace

class DialogWindowsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(F::start()); }
    void cleanupTestCase() { F::close_down(); }

    void aDialogWithTabsBarCheckBoxAndEdit()
    {
        F::write("look", "VERSION 14.0\nPOSITION . . 320 180\nOK ok1\nCANCEL can1\nSUBMIT sub1\nHELP h1\nRESET r1\n"
                         "DIALOG main, title(\"Looking\") tabtitle(\"Main\")\nBEGIN\n"
                         "  CHECKBOX c 10 10 200 ., label(\"Use weights\")\n"
                         "  EDIT e 10 40 200 ., default(\"mpg weight\")\n"
                         "  BUTTON b 10 80 . ., label(Press)\n"
                         "  CHECKBOX g 10 110 290 50, label(\"Group option\") groupbox\n"
                         "END\n"
                         "DIALOG opts, tabtitle(\"Options\")\nBEGIN\n"
                         "  EDIT o 10 10 100 .\nEND\n");
        QCOMPARE(F::run("_dialog show look"), 0);
        QWidget *w = F::window("look_dlg");
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Looking"));
        QVERIFY(w->windowFlags() & Qt::Dialog);
        auto *tabs = qobject_cast<QTabWidget *>(F::widget("look_dlg", "_dlg_thwnd"));
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Options"));
        QVERIFY(tabs->tabBar()->isVisible());
        // Commands and keys drive it.
        QCOMPARE(F::run(".look_dlg.main.c.seton"), 0);
        auto *c = qobject_cast<QCheckBox *>(F::widget("look_dlg.main.c"));
        QCOMPARE(c->checkState(), Qt::Checked);
        auto *e = qobject_cast<QLineEdit *>(F::widget("look_dlg.main.e"));
        e->setFocus();
        e->end(false);
        QTest::keyClicks(e, " length");
        QCOMPARE(F::str("look_dlg.main.e.value"), "mpg weight length");
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), F::widget("look_dlg.main.b"));
        for (const char *name : {"ok1", "can1", "sub1", "h1", "r1"})
            QVERIFY2(F::widget(std::string("look_dlg.") + name)->isVisible(), name);
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_windows.png");
        // The picture: the box is ticked where the box sits (a dark mark on
        // the light box), the page is drawn.
        const QImage shot = w->grab().toImage();
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), w->size() * w->devicePixelRatio());
        const QRect box = c->geometry().translated(F::widget("look_dlg.main", "_dlg_dwnd")->pos());
        int dark = 0;
        for (int y = box.top(); y < box.bottom(); ++y)
            for (int x = box.left(); x < box.left() + box.height(); ++x)
                dark += qGray(shot.pixel(x, y)) < 96 ? 1 : 0;
        QVERIFY2(dark > 5, qPrintable(QString::number(dark)));
        // Ctrl+Tab shows the second page.
        QTest::keyClick(e, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(F::num("look_dlg._dlg_activetab"), 1.0);
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_windows_tab2.png");
    }

    void tabVisitsThePageInOrderThenTheBar()
    {
        // A page of the kinds of control, in a sequence where each kind
        // follows another (an edit before a check box, a radio group, the
        // two combo boxes, a spinner, variable fields, a button, lists, the
        // fields with a button of their own, a colour), with controls that
        // take no Tab stop between them, and a second page.
        F::write("order", "VERSION 14.0\nPOSITION . . 420 430\nOK ok1\nCANCEL can1\nSUBMIT sub1\n"
                          "DIALOG main, title(\"Order\") tabtitle(\"Main\")\nBEGIN\n"
                          "  EDIT e 10 10 150 .\n"
                          "  CHECKBOX c 10 35 150 ., label(Tick)\n"
                          "  TEXT t 10 60 150 ., label(Words)\n"
                          "  RADIO r1 10 80 150 ., label(One) first\n"
                          "  RADIO r2 10 100 150 ., label(Two) last\n"
                          "  COMBOBOX cb 10 125 150 ., dropdownlist contents(items)\n"
                          "  COMBOBOX cd 170 125 150 ., dropdown contents(items)\n"
                          "  SPINNER s 10 150 60 ., min(0) max(9)\n"
                          "  VARLIST v 10 175 200 .\n"
                          "  VARLIST fv 220 175 190 ., fv\n"
                          "  GROUPBOX g 220 10 190 60, label(Box)\n"
                          "  BUTTON b 10 200 . ., label(Press)\n"
                          "  LISTBOX lb 220 80 150 40, contents(items)\n"
                          "  EXP x 10 230 300 ., label(\"Create...\")\n"
                          "  FILE f 10 260 300 ., label(\"Browse...\")\n"
                          "  COLOR col 10 290 60 .\n"
                          "  CHECKBOX gc 10 320 190 50, label(\"Grouped\") groupbox\n"
                          "  TREEVIEW tv 220 300 150 60, contents(items)\n"
                          "  HLINK h 10 380 100 ., label(Link)\n"
                          "  FRAME fr 220 370 150 20\n"
                          "  EDIT z 10 400 150 .\n"
                          "END\n"
                          "DIALOG opts, tabtitle(\"Options\")\nBEGIN\n  EDIT o 10 10 100 .\nEND\n"
                          "LIST items\nBEGIN\n  alpha\n  beta\nEND\n");
        QCOMPARE(F::run("_dialog show order"), 0);
        QWidget *w = F::window("order_dlg");
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        QVERIFY(QTest::qWaitFor([w] { return w->isActiveWindow(); }, 20000));
        // The stops in order: a control's window, or the part of it that
        // takes the focus (the edit of an expression or file field before
        // its button; the "..." button after a variable field, which only
        // Tab reaches: Shift+Tab goes from the field to the control before).
        struct stop {
            const char *control;
            const char *part;
            bool backward;
        };
        const std::vector<stop> order = {
            {"main.e", "cwnd", true},   {"main.c", "cwnd", true},    {"main.r1", "cwnd", true},
            {"main.r2", "cwnd", true},  {"main.cb", "cwnd", true},   {"main.cd", "cwnd", true},
            {"main.s", "cwnd", true},   {"main.v", "cwnd", true},    {"main.fv", "cwnd", true},
            {"main.fv", "cwnd3", false}, {"main.b", "cwnd", true},   {"main.lb", "cwnd", true},
            {"main.x", "cwnd2", true},  {"main.x", "cwnd", true},    {"main.f", "cwnd2", true},
            {"main.f", "cwnd", true},   {"main.col", "cwnd", true},  {"main.gc", "cwnd", true},
            {"main.tv", "cwnd", true},  {"main.z", "cwnd", true},    {"ok1", "cwnd", true},
            {"can1", "cwnd", true},     {"sub1", "cwnd", true},
        };
        std::vector<QWidget *> forward, backward;
        auto named = [&](QWidget *f) {
            for (const stop &s : order)
                if (f && F::widget(std::string("order_dlg.") + s.control, s.part) == f)
                    return QStringLiteral("%1 %2").arg(s.control, s.part);
            return f ? QString::fromLatin1(f->metaObject()->className()) : QStringLiteral("nothing");
        };
        for (const stop &s : order) {
            QWidget *it = F::widget(std::string("order_dlg.") + s.control, s.part);
            QVERIFY2(it && it->isVisible() && it->isEnabled(), s.control);
            forward.push_back(it);
            // Shift+Tab from the first stop to the last, then back along.
            if (s.backward)
                backward.insert(backward.begin() + (backward.empty() ? 0 : 1), it);
        }
        // The user clicks into the first edit.
        QTest::mouseClick(forward[0], Qt::LeftButton, {}, QPoint(5, forward[0]->height() / 2));
        QTRY_COMPARE(QApplication::focusWidget(), forward[0]);
        // Tab from each stop to the next, from the last button round to the
        // first control; then Shift+Tab from there back round to it.
        for (const bool back : {false, true}) {
            const std::vector<QWidget *> &stops = back ? backward : forward;
            for (size_t k = 1; k <= stops.size(); ++k) {
                QWidget *from = QApplication::focusWidget();
                QWidget *want = stops[k % stops.size()];
                QTest::keyClick(from, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
                QVERIFY2(QApplication::focusWidget() == want,
                         qPrintable(QStringLiteral("%1 from %2 went to %3, not %4")
                                        .arg(back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"), named(from),
                                             named(QApplication::focusWidget()), named(want))));
            }
        }
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_tab_order.png");
        F::run("_dialog discard order");
    }
};

QTEST_MAIN(DialogWindowsXvfbTest)
#include "dialog_windows_xvfb_test.moc"
