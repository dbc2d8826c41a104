// Printing the Graph window as a user does it, under a window manager: a
// graph drawn by commands typed through the X server. Its Print (Ctrl+P)
// asks for the destination in the print dialog, which belongs to the graph
// window: Escape prints nothing; with no print server the dialog offers a
// PDF file, and the file named in it is the graph's page. Then translate
// @Graph with the Graph2prn translator typed the same way: with the window
// on the screen its drawing is the printed page (the printer file is read
// back as a picture); once the window is closed (Alt+F4) there is nothing
// to print and no file is made.
#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_blue_box.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_frame.h"

namespace {

// No print server on any machine, set before the program starts: the print
// dialog then offers a PDF file only.
const bool no_printer = qt_no_print_server();

QString work_dir() { return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()); }

// The first page of a PDF file as a picture at 20 dots per inch; a null
// image when it cannot be rendered.
QImage pdf_page(const QString &file)
{
    const QString stem = work_dir() + QStringLiteral("/page");
    QFile::remove(stem + QStringLiteral("-1.png"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("20"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), file, stem});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    return QImage(stem + QStringLiteral("-1.png"));
}

}  // namespace

class GraphPrintFileXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("xdotool, pdftoppm and an X server are needed");
        QVERIFY(desktop_start_shown());
        QVERIFY(graph_type_blue_box());
    }

    void printAsksForTheDestinationFirst()
    {
        GraphFrame *g = GraphFrame::frames().empty() ? nullptr : GraphFrame::frames().front();
        QVERIFY(g);
        const QString path = work_dir() + QStringLiteral("/dialog.pdf");
        QFile::remove(path);
        // The dialog runs modally inside the key press that opened it: what
        // the user does in it is done from a timer while it is up.
        struct seen_t {
            bool dialog = false, owned = false, typed = false;
        };
        auto print_dialog = [] { return qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()); };
        // A timer looks for the dialog every tenth of a second and answers it
        // from inside its own event loop, once.
        auto answer = [&](seen_t *seen, const QString &file) {
            auto *poll = new QTimer(this);
            poll->setInterval(100);
            QObject::connect(poll, &QTimer::timeout, this, [&, seen, file, poll] {
                QPrintDialog *d = print_dialog();
                if (!d || !d->isVisible())
                    return;
                poll->stop();
                poll->deleteLater();
                seen->dialog = true;
                seen->owned = QTest::qWaitFor([&] { return ui_x_transient_for(d) == g->winId(); }, 10000);
                qt_keep_picture(d, QStringLiteral("graph_print_dialog.png"));
                if (file.isEmpty()) {
                    ui_x_keys({QStringLiteral("Escape")});
                    return;
                }
                QLineEdit *field = nullptr;
                for (QLineEdit *e : d->findChildren<QLineEdit *>())
                    if (e->isVisible() && e->isEnabled() && !e->isReadOnly() &&
                        e->text().endsWith(QStringLiteral(".pdf")))
                        field = e;
                if (!field) {
                    ui_x_keys({QStringLiteral("Escape")});
                    return;
                }
                ui_x_click(field, field->rect().center());
                QTest::qWaitFor([&] { return field->hasFocus(); }, 5000);
                ui_x_keys({QStringLiteral("ctrl+a")});
                ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), file});
                seen->typed = QTest::qWaitFor([&] { return field->text() == file; }, 5000);
                ui_x_keys({QStringLiteral("Return")});
            });
            poll->start();
        };
        // Ctrl+P to the graph window: the print dialog, owned by it; Escape
        // closes it and nothing is printed or said.
        QVERIFY(ui_x_activate(g));
        const int32_t before = desktop_results_total();
        seen_t first;
        answer(&first, QString());
        QVERIFY(ui_x_keys({QStringLiteral("ctrl+p")}));
        QTRY_VERIFY_WITH_TIMEOUT(first.dialog && !print_dialog(), 30000);
        QVERIFY(first.owned);
        QCOMPARE(desktop_results_after(before), QStringList());
        QVERIFY(!QFile::exists(path));
        // Again, the file typed into the dialog's output field: the graph's
        // page is written there.
        QVERIFY(ui_x_activate(g));
        seen_t second;
        answer(&second, path);
        QVERIFY(ui_x_keys({QStringLiteral("ctrl+p")}));
        QTRY_VERIFY_WITH_TIMEOUT(second.dialog && !print_dialog(), 30000);
        QVERIFY(second.typed);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 20000);
        const QImage page = pdf_page(path);
        QVERIFY(!page.isNull());
        qt_keep_pixmap(QPixmap::fromImage(page), QStringLiteral("graph_print_dialog_page.png"));
        const QColor mid = page.pixelColor(page.width() / 2, page.height() / 2);
        QVERIFY2(mid.blue() > 200 && mid.red() < 60 && mid.green() < 60, qPrintable(mid.name()));
        QCOMPARE(page.pixelColor(1, 1), QColor(255, 255, 255));
    }

    void theWindowsDrawingIsPrinted_data()
    {
        QTest::addColumn<bool>("open");       // the Graph window is on the screen
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rc");
        QTest::addColumn<QString>("message"); // "" none
        QTest::newRow("window open: its page") << true << "open.prn" << 0 << "";
        QTest::newRow("window closed: nothing") << false << "closed.prn" << 601 << "no Graph window open";
    }

    void theWindowsDrawingIsPrinted()
    {
        QFETCH(bool, open);
        QFETCH(QString, file);
        QFETCH(int, rc);
        QFETCH(QString, message);
        if (!open && !GraphFrame::frames().empty()) {
            // Closed by the window manager's close (Alt+F4 to the active window).
            GraphFrame *f = GraphFrame::frames().front();
            f->activateWindow();
            QTRY_VERIFY(f->isActiveWindow());
            QVERIFY(ui_x_keys({QStringLiteral("alt+F4")}));
            QTRY_VERIFY_WITH_TIMEOUT(GraphFrame::frames().empty(), 20000);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(GraphFrame::frames().empty(), !open);
        const QString path = work_dir() + QLatin1Char('/') + file;
        QFile::remove(path);
        const int32_t before = desktop_results_total();
        QVERIFY(desktop_x_type_command(QStringLiteral("translate @Graph %1, translator(Graph2prn)").arg(path)));
        QCOMPARE(interp.last_rc, rc);
        const QStringList said = desktop_results_after(before);
        if (message.isEmpty()) {
            QVERIFY2(said.filter(QRegularExpression(QStringLiteral("^r\\(\\d+\\);$"))).isEmpty(), qPrintable(said.join('\n')));
        } else {
            QVERIFY2(said.contains(message), qPrintable(said.join('\n')));
            QVERIFY(!QFile::exists(path));
            return;
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(5), QByteArray("%PDF-"));
        f.close();
        // The page is the graph: the blue box in its middle, white at a corner.
        const QImage page = pdf_page(path);
        QVERIFY(!page.isNull());
        qt_keep_pixmap(QPixmap::fromImage(page), QStringLiteral("graph_print_file.png"));
        const QColor mid = page.pixelColor(page.width() / 2, page.height() / 2);
        QVERIFY2(mid.blue() > 200 && mid.red() < 60 && mid.green() < 60, qPrintable(mid.name()));
        QCOMPARE(page.pixelColor(1, 1), QColor(255, 255, 255));
    }
};

QTEST_MAIN(GraphPrintFileXwmTest)
#include "graph_print_file_xwm_test.moc"
