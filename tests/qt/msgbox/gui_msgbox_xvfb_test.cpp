// A message box on a real display: shown modally with its buttons in label
// order, the icon and texts in the window, answered by a click; a picture
// of it is kept for a look.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <QtTest>

#include "kernel/interp/core/files/adopath.h"
#include "ui/msgbox/gui_msgbox.h"

namespace {

// Runs act on the modal window once it is up (polled, so a slow start does
// not leave the modal loop waiting for nobody).
void when_modal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget(); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

void keep_picture(QWidget *w, const QString &name)
{
    const QPixmap shot = w->grab();
    const QString work = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath());
    shot.save(work + "/" + name);
    QDir().mkpath("/tmp/shots");
    shot.save("/tmp/shots/" + name);
}

}  // namespace

class MsgBoxXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { sysdirs.base = KORVA_SOURCE_DIR "/ado/base/"; }

    void shownAndAnsweredByAClick()
    {
        QVERIFY(gui_msgbox_can_show());
        QStringList buttons;
        QString text, info;
        bool visible = false;
        when_modal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box) {
                w->close();
                return;
            }
            visible = box->isVisible();
            text = box->text();
            info = box->informativeText();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            keep_picture(box, "msgbox_three_labels.png");
            QTest::mouseClick(box->buttons()[2], Qt::LeftButton);
        });
        const std::string cancel = gui_msgbox_text("BTN_CANCEL");
        const int answer = gui_msgbox(GUI_MB_WARNING, nullptr, "Save the changes to the data?\n\nThey are lost otherwise.",
                                      nullptr, "Save", cancel.c_str(), "Discard", (const char *)nullptr);
        QVERIFY(visible);
        QCOMPARE(answer, 2);
        QCOMPARE(buttons, (QStringList{"Save", QString::fromStdString(cancel), "Discard"}));
        QCOMPARE(text, QString("Save the changes to the data?"));
        QCOMPARE(info, QString("They are lost otherwise."));
    }

    void escapeAnswersCancel()
    {
        when_modal([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
        const std::string cancel = gui_msgbox_text("BTN_CANCEL");
        QCOMPARE(gui_msgbox(GUI_MB_QUESTION, nullptr, "Go on?", nullptr, "Go", cancel.c_str(), "Later",
                            (const char *)nullptr),
                 1);
    }
};

QTEST_MAIN(MsgBoxXvfbTest)
#include "gui_msgbox_xvfb_test.moc"
