// The do-file editor's File > Open on a real X server under a window
// manager: Ctrl+O pressed in the editor, the chooser's file-type list
// opened with a click and a type chosen with the keys, then the names the
// chooser lists read back. Each type that names several patterns lists
// the files of every one of them, and no other file.
#include <QtTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QListView>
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

// The names the chooser lists in its folder, sorted and joined by blanks.
QString listed(QFileDialog *chooser)
{
    auto *view = chooser->findChild<QListView *>(QStringLiteral("listView"));
    if (!view || !view->model())
        return QStringLiteral("<no list>");
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r)
        names << view->model()->index(r, 0, root).data().toString();
    names.sort();
    return names.join(QLatin1Char(' '));
}

}  // namespace

class DoeditOpenFilterXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(doedit_session_start(work, frame));
        for (const char *name : {"a.do", "b.ado", "c.krhlp", "d.hlp", "e.txt", "f.kavu"}) {
            QFile f(work->filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("x\n") == 2);
        }
    }
    void listsEveryPattern_data();
    void listsEveryPattern();
    void cleanupTestCase()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        delete work;
    }
};

void DoeditOpenFilterXwmTest::listsEveryPattern_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("names");
    QTest::newRow("do-files and ado-files") << 0 << "a.do b.ado";
    QTest::newRow("help files of both kinds") << 2 << "c.krhlp d.hlp";
    QTest::newRow("one pattern") << 4 << "f.kavu";
}

void DoeditOpenFilterXwmTest::listsEveryPattern()
{
    QFETCH(int, downs);
    QFETCH(QString, names);
    const QString base = work->filePath(QStringLiteral("a.do"));
    CDoEditor *d = doedit_open_clicked(frame, base);
    QVERIFY(d);

    // The chooser, once up: its type list opened with the pointer, the
    // type chosen with Down and Return, the listing read, then Escape.
    QString shown, type;
    bool done = false;
    QTimer *watch = ui_when_other_modal(d, [&](QWidget *w) {
        auto *chooser = qobject_cast<QFileDialog *>(w);
        auto *types = chooser ? chooser->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")) : nullptr;
        if (!types)
            return;
        QTRY_VERIFY_WITH_TIMEOUT(chooser->isActiveWindow(), 20000);
        if (!ui_x_click(types, types->rect().center()))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(types->view()->isVisible(), 20000);
        for (int i = 0; i < downs; ++i)
            ui_x_keys({QStringLiteral("Down")});
        ui_x_keys({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(!types->view()->isVisible() && types->currentIndex() == downs, 20000);
        type = types->currentText();
        // The folder is read in the background: the listing settles on
        // the names the type lets through.
        (void)QTest::qWaitFor([&] { return listed(chooser) == names; }, 10000);
        shown = listed(chooser);
        done = ui_x_keys({QStringLiteral("Escape")});
    });
    QVERIFY(ui_x_keys({QStringLiteral("ctrl+o")}));
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    delete watch;
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QVERIFY2(shown == names, qPrintable(type + QStringLiteral(": ") + shown));
}

QTEST_MAIN(DoeditOpenFilterXwmTest)
#include "doedit_open_filter_xwm_test.moc"
