// Closing a SEM Builder window that holds an unsaved diagram, on Xvfb with
// a window manager, as a user closes it: the close box of its frame
// clicked through the X server brings the question naming the diagram;
// Cancel keeps the window and the changes and tells the model nothing,
// Don't Save tells the model the diagram exits and closes the window.
#include <QtTest>

#include <QAbstractButton>
#include <QMessageBox>

#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/qt/user_input.h"

namespace {
// The program's question (the fixture's closing answers it itself).
int (*const asking)(QWidget *, const QString &) = SemBuilderDoc::ask_hook;
}  // namespace

class SemCloseXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("no X server with a window manager");
        QVERIFY(sem_qt_start());
        QVERIFY(sem_qt_define_logger());
    }
    void closeBox_data();
    void closeBox();
    void cleanupTestCase() { sem_qt_close_all(); }
};

void SemCloseXwmTest::closeBox_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Cancel") << "BTN_CANCEL" << false;
    QTest::newRow("Don't Save") << "BTN_DONT_SAVE" << true;
}

void SemCloseXwmTest::closeBox()
{
    QFETCH(QString, button);
    QFETCH(bool, closes);
    SemBuilderDoc::ask_hook = asking;
    gr_device *dev = nullptr;
    QPointer<SemBuilderFrame> f = sem_qt_shown_frame(&dev, 900, 640);
    QVERIFY(f);
    // The model marks the diagram changed.
    QCOMPARE(cmd_exec_builtin_string("_sedi dirty b 1"), 0);
    int left = 0, right = 0, top = 0;
    QTRY_VERIFY(ui_x_frame_extents(f, &left, &right, &top));
    QTest::qWait(200);
    sem_qt_ring();
    QString asked;
    bool pressed = false;
    const QString caption = SemBuilderFrame::Text("ui_ex", button.toLatin1().constData());
    qt_when_modal([&](QWidget *box) {
        if (auto *mb = qobject_cast<QMessageBox *>(box)) asked = mb->text();
        for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
            if (b->text().remove(QLatin1Char('&')) == QString(caption).remove(QLatin1Char('&')))
                pressed = ui_click_button(b);
        if (!pressed) box->close();
    });
    QVERIFY(ui_x_click_close_box(f));
    // (The device goes with the frame: the message reads it only while the
    // frame is there.)
    QTRY_VERIFY2(!asked.isEmpty(), qPrintable(QStringLiteral("no question was asked; window %1, changed %2").arg(f && f->isVisible()).arg(f ? int(dev->sem.dirty) : -1)));
    QVERIFY2(pressed, qPrintable(caption));
    QVERIFY2(asked.contains(QLatin1String("b")), qPrintable(asked));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    if (closes) {
        QTRY_VERIFY(f.isNull() || !f->isVisible());
        QCOMPARE(sem_qt_ring(), "\xff" + sem_qt_line("Exit", "", "") + "\r");
    } else {
        QTest::qWait(200);
        QVERIFY(f && f->isVisible());
        QCOMPARE(int(dev->sem.dirty), 1);
        QCOMPARE(sem_qt_ring(), std::string());
        sem_qt_close_all();
    }
}

QTEST_MAIN(SemCloseXwmTest)
#include "sem_close_xwm_test.moc"
