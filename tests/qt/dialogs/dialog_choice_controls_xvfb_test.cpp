// A dialog on a real X server with a radio group, a group of pane buttons,
// a spinner and a hyperlink, driven by commands, clicks and typed keys,
// checked in the widget tree and in a picture of the window.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include "tests/qt/dialogs/dialog_fixture.h"
#include "ui/dialogs/dialog_windows.h"

namespace {

using F = dialog_fixture;

}  // namespace

class DialogChoiceControlsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(F::start()); }
    void cleanupTestCase() { F::close_down(); }

    void radioPanesSpinnerAndLink()
    {
        F::write("pick", "VERSION 14.0\nPOSITION . . 330 200\nOK ok1\nCANCEL can1\n"
                         "DIALOG main, title(\"Choices\")\nBEGIN\n"
                         "  RADIO a 10 10 140 ., label(\"Mean\") first\n"
                         "  RADIO b 10 30 140 ., label(\"Median\") default(1)\n"
                         "  RADIO c 10 50 140 ., label(\"Mode\") last\n"
                         "  RADIO p 170 10 70 28, label(\"Table\") first panebutton\n"
                         "  RADIO q 245 10 70 28, label(\"Graph\") last panebutton\n"
                         "  SPINNER s 170 60 70 ., min(1) max(20) default(3)\n"
                         "  HLINK h 10 90 200 ., label(\"Show the options\") onpush(program opt)\n"
                         "END\nPROGRAM opt\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show pick"), 0);
        QWidget *w = F::window("pick_dlg");
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Choices"));
        auto *b = qobject_cast<QRadioButton *>(F::widget("pick_dlg.main.b"));
        auto *c = qobject_cast<QRadioButton *>(F::widget("pick_dlg.main.c"));
        QVERIFY(b && c && b->isChecked() && b->isVisible());
        // A click on the third button, then the second pane button.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
        QTRY_VERIFY(c->isChecked());
        QVERIFY(!b->isChecked());
        QCOMPARE(F::num("pick_dlg.main.c.value"), 1.0);
        auto *q = qobject_cast<QAbstractButton *>(F::widget("pick_dlg.main.q"));
        QTest::mouseClick(q, Qt::LeftButton);
        QCOMPARE(F::num("pick_dlg.main.q.value"), 1.0);
        QCOMPARE(F::num("pick_dlg.main.p.value"), 0.0);
        // The spinner: an arrow click and a typed number beyond the range.
        auto *e = qobject_cast<QLineEdit *>(F::widget("pick_dlg.main.s"));
        auto *arrows = qobject_cast<DialogUpDown *>(F::widget("pick_dlg.main.s", "cwnd2"));
        QVERIFY(e && arrows && arrows->isVisible());
        QTest::mouseClick(arrows->up(), Qt::LeftButton);
        QCOMPARE(e->text(), QStringLiteral("4"));
        // The field has the focus once the window is active: until then
        // the Tab below would move no focus and the field would never
        // lose it.
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        e->selectAll();
        QTest::keyClicks(e, "99");
        QCOMPARE(F::num("pick_dlg.main.s.value"), 20.0);
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_COMPARE(e->text(), QStringLiteral("20"));
        // The link runs its action.
        auto *h = qobject_cast<QLabel *>(F::widget("pick_dlg.main.h"));
        F::runs.clear();
        QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(3, h->height() / 2));
        QCOMPARE(F::runs, std::vector<std::string>{"opt"});
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_choice_controls.png");
        // The picture: the pane button turned on is darker than the one
        // off, inside their frames; the link is drawn in the link colour.
        const QImage shot = w->grab().toImage();
        QVERIFY(!shot.isNull());
        const QPoint page = F::widget("pick_dlg.main", "_dlg_dwnd")->pos();
        auto inside = [&](QWidget *x) {
            const QRect r = x->geometry().translated(page);
            return QColor(shot.pixel(r.left() + 2, r.bottom() - 2));
        };
        QWidget *p = F::widget("pick_dlg.main.p");
        QVERIFY2(qGray(inside(q).rgb()) < qGray(inside(p).rgb()),
                 qPrintable(inside(q).name() + " " + inside(p).name()));
        const QRect link = h->geometry().translated(page);
        const QColor want = h->palette().color(QPalette::Link);
        int linked = 0;
        for (int y = link.top(); y <= link.bottom(); ++y)
            for (int x = link.left(); x <= link.right(); ++x) {
                const QColor px = shot.pixel(x, y);
                linked += std::abs(px.blue() - want.blue()) < 40 && std::abs(px.red() - want.red()) < 40 &&
                                  std::abs(px.green() - want.green()) < 40
                              ? 1
                              : 0;
            }
        QVERIFY2(linked > 10, qPrintable(QString::number(linked)));
    }
};

QTEST_MAIN(DialogChoiceControlsXvfbTest)
#include "dialog_choice_controls_xvfb_test.moc"
