// The question that may be silenced for good, on a real display: the box
// with its check box, ticked with the mouse and answered No; the next
// question with that value name is answered Yes without a window.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <QtTest>

#include "kernel/interp/core/files/adopath.h"
#include "platform/settings_store.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/prefs/pref_manager.h"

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

class DataEditorPrefs : public CPrefManager {
public:
    DataEditorPrefs() : CPrefManager("DataEditor") {}
    void SetDefaults(gui_placement *p) override { *p = gui_placement{}; }
    void Load() override {}
    void Save() override {}
    void Reset() override { DeleteSection(); }
};

}  // namespace

class VerifyXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { sysdirs.base = KORVA_SOURCE_DIR "/ado/base/"; }

    void tickedAndAnsweredNoSilencesIt()
    {
        DataEditorPrefs m;
        m.Reset();
        bool had_check = false;
        QString check_text;
        when_modal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->checkBox()) {
                w->close();
                return;
            }
            had_check = true;
            check_text = box->checkBox()->text();
            QTest::mouseClick(box->checkBox(), Qt::LeftButton, {}, QPoint(8, box->checkBox()->height() / 2));
            const QPixmap shot = box->grab();
            const QString work = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath());
            shot.save(work + "/verify_question.png");
            QDir().mkpath("/tmp/shots");
            shot.save("/tmp/shots/verify_question.png");
            QTest::mouseClick(box->buttons()[1], Qt::LeftButton);
        });
        QCOMPARE(m.AskYesNoVerify(nullptr, "Change the Data Editor to edit mode?",
                                  "Changes you make in edit mode change the data in memory.", "EditModeNoWarn", "Korva"),
                 7);
        QVERIFY(had_check);
        QCOMPARE(check_text, QString::fromStdString(gui_msgbox_text("CHK_DO_NOT_SHOW_THIS_MESSAGE_AGAIN")));
        QCOMPARE(m.GetIntRaw("EditModeNoWarn", 0), 1);
        bool shown = false;
        QTimer::singleShot(300, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                shown = true;
                w->close();
            }
        });
        QCOMPARE(m.AskYesNoVerify(nullptr, "Again?", "", "EditModeNoWarn", "Korva"), 6);
        QTest::qWait(400);
        QVERIFY(!shown);
    }
};

QTEST_MAIN(VerifyXvfbTest)
#include "verify_xvfb_test.moc"
