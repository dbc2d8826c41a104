// The overwrite indicator of the do-file editor's status bar, on a real X
// server under a window manager: the Insert key typed through the X server
// into the text switches between inserting and overwriting, and the
// indicator says which at once, before the caret moves again.
#include <QtTest>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "tests/qt/desktop_session.h"
#include "tests/qt/doedit/doedit_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *work = nullptr;

}  // namespace

class DoeditOverwriteIndicatorXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(doedit_session_start(work, frame)); }
    void cleanupTestCase() { delete work; }
    void insertKeySwitchesTheIndicator_data();
    void insertKeySwitchesTheIndicator();
};

void DoeditOverwriteIndicatorXwmTest::insertKeySwitchesTheIndicator_data()
{
    QTest::addColumn<QStringList>("keys");      // xdotool key names, typed at the start of the text
    QTest::addColumn<QString>("indicator");     // the overwrite pane's text afterwards
    QTest::addColumn<QString>("firstLine");     // the text's first line afterwards
    QTest::newRow("Insert once: overwriting") << QStringList{"Insert"} << "OVR" << "display 1";
    QTest::newRow("Insert twice: inserting again") << QStringList{"Insert", "Insert"} << "" << "display 1";
    QTest::newRow("Insert, then a letter overwrites") << QStringList{"Insert", "X"} << "OVR" << "Xisplay 1";
    QTest::newRow("Insert twice, then a letter goes in")
        << QStringList{"Insert", "Insert", "X"} << "" << "Xdisplay 1";
    QTest::newRow("Insert, a letter, Insert: inserting again")
        << QStringList{"Insert", "X", "Insert"} << "" << "Xisplay 1";
}

void DoeditOverwriteIndicatorXwmTest::insertKeySwitchesTheIndicator()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, indicator);
    QFETCH(QString, firstLine);
    if (!ui_x_available())
        QSKIP("the keys are typed through the X server with xdotool");
    const QString path = work->filePath(QStringLiteral("%1.do").arg(QTest::currentDataTag()).replace(' ', '_'));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("display 1\ndisplay 2\n");
    }
    CDoEditor *d = doedit_open_clicked(frame, path);
    QVERIFY(d);
    DoEditView *v = d->ActiveView();
    QVERIFY(v);
    QLabel *ovr = d->statusPane(DOEDIT_STATUS_OVR);
    QVERIFY(ovr && ovr->isVisible());
    QCOMPARE(ovr->text(), QString());
    // The caret at the start of the text, then the keys.
    QVERIFY(ui_x_keys({QStringLiteral("ctrl+Home")}));
    QTRY_COMPARE(v->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0L);
    const long pos = 0;
    QVERIFY(ui_x_keys(keys));
    QTRY_COMPARE(v->overwriteMode(), indicator == QLatin1String("OVR"));
    QTRY_COMPARE(v->text(0).chopped(1), firstLine);
    // Nothing else moved the caret when only Insert was typed.
    if (!keys.contains(QStringLiteral("X")))
        QCOMPARE(v->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), pos);
    QTRY_COMPARE(ovr->text(), indicator);
}

QTEST_MAIN(DoeditOverwriteIndicatorXwmTest)
#include "doedit_overwrite_indicator_xwm_test.moc"
