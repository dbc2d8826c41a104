// The do-file editor's Edit > Insert File on a real X server under a window
// manager: the editor opened by the doedit command, the caret put with the
// keys, the menu item clicked and the files named in the chooser by typing,
// all through the X server. Every byte of each file goes in, NUL bytes
// included, each file right after the one before it, and the text that was
// there stays whole after them; one Undo takes it all out again.
#include <QtTest>

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>

#include "tests/qt/desktop_session.h"
#include "tests/qt/doedit/doedit_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *work = nullptr;

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray text_of(DoEditView *v) { return QByteArray::fromStdString(v->AllText()); }

}  // namespace

class DoeditInsertFileXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(doedit_session_start(work, frame));
    }
    void insertsEveryByte_data();
    void insertsEveryByte();
    void cleanupTestCase()
    {
        for (CDoEditor *d : CDoEditor::Frames())
            for (int i = 0; i < d->ChildCount(); ++i)
                if (DoEditView *v = d->Child(i); v && v->Document())
                    v->Document()->SetModifiedFlag(false);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        delete work;
    }
};

void DoeditInsertFileXwmTest::insertsEveryByte_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("caretKey");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("a NUL in the first file, caret at the start")
        << QByteArray("ABCDEFGHIJ") << "ctrl+Home" << QByteArray("x\0yyyy", 6) << QByteArray("Z")
        << QByteArray("x\0yyyyZABCDEFGHIJ", 17);
    QTest::newRow("NULs in both files, caret at the end")
        << QByteArray("T\n") << "ctrl+End" << QByteArray("a\0\n", 3) << QByteArray("\0b\n", 3)
        << QByteArray("T\na\0\n\0b\n", 8);
    QTest::newRow("no NUL")
        << QByteArray("mid") << "ctrl+Home" << QByteArray("one\n") << QByteArray("two\n")
        << QByteArray("one\ntwo\nmid");
}

void DoeditInsertFileXwmTest::insertsEveryByte()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, caretKey);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, after);
    static int n = 0;
    ++n;
    const QString base = work->filePath(QStringLiteral("base%1.do").arg(n));
    const QString one = work->filePath(QStringLiteral("first%1.do").arg(n));
    const QString two = work->filePath(QStringLiteral("second%1.do").arg(n));
    QVERIFY(write_file(base, before) && write_file(one, first) && write_file(two, second));

    CDoEditor *d = doedit_open_clicked(frame, base);
    QVERIFY(d);
    DoEditView *v = d->ActiveView();
    QVERIFY(ui_x_keys({caretKey}));
    QTRY_VERIFY_WITH_TIMEOUT(v->Send(QsciScintillaBase::SCI_GETCURRENTPOS) ==
                                 (caretKey == QLatin1String("ctrl+Home") ? 0 : (long)before.size()),
                             10000);

    // The chooser, once up, gets the two names typed into its name field.
    bool typed = false;
    QTimer *watch = ui_when_other_modal(d, [&](QWidget *w) {
        auto *chooser = qobject_cast<QFileDialog *>(w);
        auto *field = chooser ? chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!field)
            return;
        QTRY_VERIFY_WITH_TIMEOUT(chooser->isActiveWindow(), 20000);
        if (!ui_x_click(field, field->rect().center()))
            return;
        if (!ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                         QStringLiteral("\"%1\" \"%2\"").arg(one, two)}))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(field->text().contains(QFileInfo(two).fileName()), 20000);
        typed = ui_file_name_enter(chooser, field);
    });
    QVERIFY(ui_x_click_menu_path(d->menuBar(), {"Edit", "Insert File..."}));
    QTRY_VERIFY_WITH_TIMEOUT(typed, 30000);
    delete watch;
    QTRY_COMPARE_WITH_TIMEOUT(text_of(v), after, 10000);
    // One undo step holds the whole insertion.
    QVERIFY(ui_x_keys({QStringLiteral("ctrl+z")}));
    QTRY_COMPARE_WITH_TIMEOUT(text_of(v), before, 10000);
}

QTEST_MAIN(DoeditInsertFileXwmTest)
#include "doedit_insert_file_xwm_test.moc"
