// Saving the Graph window as a Windows metafile, which this system cannot
// write, as a user does it under a window manager: Ctrl+Shift+S typed to
// the graph window, the metafile type chosen in the save dialog with the X
// pointer, a name typed, Return; the message box that says the metafile
// cannot be written answered with Return. The box belongs to the graph
// window (the window manager is told so, and keeps the graph window over
// the main window after it). The window is then not titled with the file
// that was not saved, and the next Ctrl+S asks for a name again instead
// of trying that file once more.
#include <QtTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "kernel/graphics/device/gr_devlist.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/graph/graph_frame.h"

namespace {

GraphFrame *graph_window() { return GraphFrame::frames().empty() ? nullptr : GraphFrame::frames().front(); }

QString tab_title()
{
    GraphFrame *g = graph_window();
    QMdiArea *area = g ? g->findChild<QMdiArea *>() : nullptr;
    QMdiSubWindow *tab = area ? area->activeSubWindow() : nullptr;
    return tab ? tab->windowTitle() : QString();
}

// The texts of a window's labels, joined.
QString label_texts(QWidget *w)
{
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            out << l->text();
    return out.join(QLatin1Char(' '));
}

// Keys typed through the X server to the graph window once it is active.
bool keys_to_graph(const QString &keys)
{
    GraphFrame *g = graph_window();
    if (!g)
        return false;
    g->activateWindow();
    if (!QTest::qWaitFor([g] { return g->isActiveWindow(); }, 10000))
        return false;
    return ui_x_keys({keys});
}

}  // namespace

class GraphMetafileSaveXwmTest : public QObject {
    Q_OBJECT
private slots:
    // The graph windows let go of their devices and the devices go, so
    // that nothing of them is left at the end of the run.
    void cleanupTestCase() { gr_device_free_all(); }
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(desktop_start_shown());
        for (const char *line : {"gdi init 6 4 255 255 255", "gdi linergb = 0 0 255", "gdi penchange",
                                 "gdi line 1000 1000 31000 20000", "gdi end"})
            QVERIFY2(desktop_x_type_command(QString::fromLatin1(line)), line);
        QTRY_VERIFY_WITH_TIMEOUT(graph_window() && graph_window()->isVisible(), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(graph_window()));
    }

    void aMetafileNameIsNotKept_data()
    {
        QTest::addColumn<QString>("type");   // the pattern of the type chosen
        QTest::addColumn<QString>("typed");
        QTest::newRow("Enhanced Metafile") << "*.emf" << "m1.emf";
        QTest::newRow("Windows Metafile") << "*.wmf" << "m2";
    }

    void aMetafileNameIsNotKept()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QTemporaryDir dir;
        dialog_folder = dir.path().toStdString();
        const QString before = tab_title();
        QVERIFY(!before.isEmpty());

        // The save dialog: the type and the name, then Return; the message
        // box that follows answered with Return too.
        bool typed_in = false;
        QString said;
        WId box_owner = 0;
        QWidget *dialog = nullptr;
        QTimer box_poll;
        box_poll.setInterval(50);
        connect(&box_poll, &QTimer::timeout, this, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || m == dialog || !m->isVisible() || qobject_cast<QFileDialog *>(m))
                return;
            box_poll.stop();
            said = label_texts(m);
            // The window the window manager was told the box belongs to.
            (void)QTest::qWaitFor([m] { return ui_x_transient_for(m) != 0; }, 20000);
            box_owner = ui_x_transient_for(m);
            qt_keep_picture(m, QStringLiteral("graph_metafile_save_box.png"));
            if (QTest::qWaitForWindowActive(m))
                ui_x_keys({QStringLiteral("Return")});
            else
                m->close();
        });
        qt_when_modal([&](QWidget *w) {
            dialog = w;
            auto *types = w->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *name = w->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            int row = -1;
            for (int i = 0; types && i < types->count(); ++i)
                if (types->itemText(i).contains(type))
                    row = i;
            if (!name || row < 0 || !QTest::qWaitForWindowActive(w) || !ui_x_click(types, types->rect().center()) ||
                !QTest::qWaitFor([types] { return types->view()->isVisible(); }, 10000)) {
                w->close();
                return;
            }
            QAbstractItemView *v = types->view();
            ui_x_click(v->viewport(), v->visualRect(types->model()->index(row, 0)).center());
            QTest::qWaitFor([types] { return !types->view()->isVisible(); }, 10000);
            if (types->currentIndex() != row || !ui_x_click(name, name->rect().center()) ||
                !ui_x_keys({QStringLiteral("ctrl+a")}) ||
                !ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
                             dir.filePath(typed)})) {
                w->close();
                return;
            }
            typed_in = name->text() == dir.filePath(typed);
            box_poll.start();
            ui_x_keys({QStringLiteral("Return")});
        });
        QVERIFY(keys_to_graph(QStringLiteral("ctrl+shift+s")));
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget() && !box_poll.isActive() && dialog, 20000);
        QVERIFY(typed_in);
        QVERIFY2(said.contains(QLatin1String("cannot be written on this system")), qPrintable(said));
        QWidget *main = gui_main_frame();
        QVERIFY2(box_owner == graph_window()->winId(),
                 qPrintable(QStringLiteral("the box belongs to 0x%1, not to the graph window 0x%2 (main window 0x%3)")
                                .arg(QString::number(box_owner, 16), QString::number(graph_window()->winId(), 16),
                                     QString::number(main ? main->winId() : 0, 16))));
        // After OK the graph window is still over the main window.
        const auto graph_over_main = [main] {
            const QList<WId> order = ui_x_stacking();
            return main && order.indexOf(graph_window()->winId()) > order.indexOf(main->winId());
        };
        QTRY_VERIFY_WITH_TIMEOUT(graph_over_main(), 20000);
        qt_keep_screen(graph_window(), QStringLiteral("graph_metafile_after_box.png"));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        // The title names no file that was not saved.
        QCOMPARE(tab_title(), before);

        // Ctrl+S: the save dialog again (closed with Escape), not the
        // metafile tried once more.
        QString next;
        qt_when_modal([&](QWidget *w) {
            next = QString::fromLatin1(w->metaObject()->className());
            if (QTest::qWaitForWindowActive(w))
                ui_x_keys({QStringLiteral("Escape")});
            else
                w->close();
        });
        QVERIFY(keys_to_graph(QStringLiteral("ctrl+s")));
        QTRY_VERIFY_WITH_TIMEOUT(!next.isEmpty() && !QApplication::activeModalWidget(), 20000);
        QCOMPARE(next, QStringLiteral("QFileDialog"));
    }
};

QTEST_MAIN(GraphMetafileSaveXwmTest)
#include "graph_metafile_save_xwm_test.moc"
