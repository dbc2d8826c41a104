// The log and translate dialogs on a real X server, run through their own
// modal loops: each is pictured (kept in /tmp/shots for a look), its texts
// must fit their controls, and a click ends it with the line it submits.
#include <QtTest>

#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/output/log/log_records.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/filedlg/log_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "tests/qt/qt_test_util.h"

namespace {

// The answer handed to whichever file dialog asks; a test fills it before it triggers the action.
file_dialog_answer reply;
void choose(const file_dialog_request &, file_dialog_answer *a) { *a = reply; }

// init() does not empty this list, so translateDialog's comparison with a single message counts on
// no earlier test having raised a box.
QStringList boxes;
void answer_box(QMessageBox *box)
{
    boxes << box->text();
    box->accept();
}

// Every label, radio button and push button shows its whole text.
void texts_fit(QWidget *d)
{
    // A control narrower than its size hint would clip its text. A failed check leaves only this
    // helper, so the caller still goes on to take the picture.
    for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    for (QLabel *l : d->findChildren<QLabel *>())
        QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
    for (QGroupBox *g : d->findChildren<QGroupBox *>())
        QVERIFY2(g->width() >= g->fontMetrics().horizontalAdvance(g->title()), qPrintable(g->title()));
}

}  // namespace

class LogDialogsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(8192) == 0);
        file_dialog_hooks.choose = choose;
        gui_msgbox_hooks.run = answer_box;
        QVERIFY(gui_msgbox_can_show());
    }
    // Keys left by one test would otherwise turn up in the next one's comparison.
    void init() { qt_keys_drained(); }

    void logOptionsWhileOpen()
    {
        // A log that looks open and running, with no file behind it, is enough to make the 'O'
        // action offer Logup1.
        logs.unnamed.fd = 1000;
        logs.unnamed.on = 1;
        std::snprintf(logs.unnamed.filename, sizeof logs.unnamed.filename, "/d/session.kmcl");
        bool seen = false;
        // Registered before the action, because log_menu_action does not return until the dialog
        // closes. A failed check inside the callback leaves only the callback, so seen stays false
        // and the test fails afterwards as well.
        qt_when_modal([&](QWidget *w) {
            auto *d = qobject_cast<QDialog *>(w);
            QVERIFY(d);
            QCOMPARE(d->objectName(), QStringLiteral("Logup1"));
            QVERIFY(QTest::qWaitForWindowExposed(d));
            texts_fit(d);
            qt_keep_picture(d, QStringLiteral("log_options_open.png"));
            QVERIFY(d->findChild<QRadioButton *>("1103")->isChecked());
            QTest::mouseClick(d->findChild<QRadioButton *>("1105"), Qt::LeftButton);
            QTest::mouseClick(d->findChild<QPushButton *>("1"), Qt::LeftButton);
            seen = true;
        });
        log_menu_action('O');
        // Reset ahead of the checks: a failed one returns at once, and a log still marked open
        // would send the next test's 'O' action to the wrong dialog.
        logs.unnamed.fd = 0;
        logs.unnamed.on = 0;
        QVERIFY(seen);
        QCOMPARE(qt_keys_drained(), std::string("log off\r"));
    }

    void existingFileQuestion()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("old.kmcl");
        QFile f(file);
        // An empty file will do, since its existence alone raises the question.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        reply = file_dialog_answer{};
        reply.accepted = true;
        reply.path = file.toStdString();
        bool seen = false;
        qt_when_modal([&](QWidget *w) {
            auto *d = qobject_cast<QDialog *>(w);
            QVERIFY(d);
            QCOMPARE(d->objectName(), QStringLiteral("Logapnd"));
            QVERIFY(QTest::qWaitForWindowExposed(d));
            texts_fit(d);
            qt_keep_picture(d, QStringLiteral("log_file_exists.png"));
            // Button numbers have meaning only within one dialog: 1104 appends here but closes the
            // log in Logup1.
            QTest::mouseClick(d->findChild<QRadioButton *>("1104"), Qt::LeftButton);
            QTest::mouseClick(d->findChild<QPushButton *>("1"), Qt::LeftButton);
            seen = true;
        });
        log_menu_action('O');
        QVERIFY(seen);
        QCOMPARE(qt_keys_drained(), "log using \"" + file.toStdString() + "\", append\r");
    }

    void translateDialog()
    {
        // The dialog starts from this global width and writes an accepted one back, so it is set
        // before the test and restored after it.
        translate_line_width = 79;
        bool seen = false;
        qt_when_modal([&](QWidget *w) {
            auto *d = qobject_cast<QDialog *>(w);
            QVERIFY(d);
            QCOMPARE(d->objectName(), QStringLiteral("Translate"));
            QVERIFY(QTest::qWaitForWindowExposed(d));
            texts_fit(d);
            auto *in = d->findChild<QLineEdit *>("1001");
            auto *out = d->findChild<QLineEdit *>("1002");
            auto *width = d->findChild<QLineEdit *>("1003");
            QCOMPARE(width->text(), QStringLiteral("79"));
            in->setText("/d/session.kmcl");
            out->setText("/d/session.log");
            qt_keep_picture(d, QStringLiteral("translate_dialog.png"));
            // A width out of range is refused and the dialog stays.
            width->setText("256");
            // 256 is one above the limit. answer_box accepts the message during this click, so the
            // dialog is still open when the click returns.
            QTest::mouseClick(d->findChild<QPushButton *>("1"), Qt::LeftButton);
            QVERIFY(d->isVisible());
            QCOMPARE(boxes, QStringList{"The line width must be between 40 and 255."});
            // Selected so that the typed digits replace the field's text instead of joining it;
            // 120 is in range, and the next click ends the loop.
            width->selectAll();
            QTest::keyClicks(width, "120");
            QTest::mouseClick(d->findChild<QPushButton *>("1"), Qt::LeftButton);
            seen = true;
        });
        log_menu_action('a');
        QVERIFY(seen);
        QCOMPARE(qt_keys_drained(), std::string("translate \"/d/session.kmcl\" \"/d/session.log\", replace "
                                                "linesize(120) translator(kmcl2log)\r"));
        QCOMPARE(translate_line_width, 120);
        translate_line_width = 79;
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included below
// for its meta-object to be linked.
QTEST_MAIN(LogDialogsXvfbTest)

#include "log_dialogs_xvfb_test.moc"
