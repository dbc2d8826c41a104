// Printing the Graph window into a printer file as a user does it, under a
// window manager: a graph drawn by commands typed through the X server,
// then translate @Graph with the Graph2prn translator typed the same way.
// With the window on the screen its drawing is the printed page (the
// printer file is read back as a picture); once the window is closed
// (Alt+F4) there is nothing to print and no file is made.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_blue_box.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_frame.h"

namespace {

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
