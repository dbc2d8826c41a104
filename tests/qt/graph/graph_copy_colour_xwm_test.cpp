// The colour mapping of the clipboard as a user sets it, under a window
// manager: a graph drawn by commands typed through the X server, the graph
// window's Edit > Preferences... clicked, the Clipboard page's "Color
// mapping" list opened and a mapping clicked, OK clicked, then Ctrl+C typed
// to the graph window. The picture and the SVG that the clipboard then
// holds show the graph's blue box in the colour that mapping gives it.
#include <QtTest>

#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "kernel/graphics/device/gr_devlist.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_blue_box.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_prefs_dialog.h"

namespace {

// The dialog's OK button, found by its text as a user reads it.
QPushButton *ok_button(QWidget *dialog)
{
    const QString ok = graph_prefs_text("ui_ex", "BTN_OK").remove(QLatin1Char('&'));
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->isVisible() && b->text().remove(QLatin1Char('&')) == ok)
            return b;
    return nullptr;
}

}  // namespace

class GraphCopyColourXwmTest : public QObject {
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
        QVERIFY(graph_type_blue_box());
    }

    void theCopyTakesTheChosenMapping_data()
    {
        QTest::addColumn<int>("mapping");   // row of the list
        QTest::addColumn<int>("red");       // the box's pixel in the copied picture
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<QString>("fill");  // the box's fill in the copied SVG
        QTest::newRow("As-is") << 1 << 0 << 0 << 255 << "fill:#0000FF";
        QTest::newRow("Grayscale 1: the mean") << 2 << 85 << 85 << 85 << "fill:#555555";
        QTest::newRow("Grayscale 2: the luminance") << 3 << 29 << 29 << 29 << "fill:#1D1D1D";
        QTest::newRow("Grayscale 3: the largest") << 4 << 255 << 255 << 255 << "fill:#FFFFFF";
    }

    void theCopyTakesTheChosenMapping()
    {
        QFETCH(int, mapping);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(QString, fill);
        GraphFrame *f = GraphFrame::frames().front();
        f->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(f->isActiveWindow(), 20000);

        QString shown;   // the list's text after the click
        bool ok_clicked = false;
        qt_when_modal([&](QWidget *m) {
            auto *pages = m->findChild<QTabWidget *>();
            // A loaded machine may take seconds to give the new window the
            // focus: the wait ends on it, not on a short bound.
            if (!pages || !QTest::qWaitForWindowActive(m, 20000)) {
                m->close();
                return;
            }
            QTabBar *tabs = pages->tabBar();
            if (!ui_x_click(tabs, tabs->tabRect(2).center()) ||
                !QTest::qWaitFor([pages] { return pages->currentIndex() == 2; }, 10000)) {
                m->close();
                return;
            }
            QWidget *page = pages->currentWidget();
            auto *list = page->findChild<QComboBox *>(QStringLiteral("c1041"));
            if (!list || !ui_x_click(list, list->rect().center()) ||
                !QTest::qWaitFor([list] { return list->view()->isVisible(); }, 10000)) {
                m->close();
                return;
            }
            // The list takes no release for a double-click's time after it
            // opens (the release of the click that opened it).
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QAbstractItemView *v = list->view();
            ui_x_click(v->viewport(), v->visualRect(list->model()->index(mapping, 0)).center());
            QTest::qWaitFor([list] { return !list->view()->isVisible(); }, 10000);
            shown = list->currentText();
            qt_keep_picture(m, QStringLiteral("graph_copy_colour_%1.png").arg(mapping));
            if (QPushButton *ok = ok_button(m)) {
                ok_clicked = ui_x_click(ok, ok->rect().center());
                return;
            }
            m->close();
        });
        QVERIFY(ui_x_click_menu_path(f->menuBar(), {QStringLiteral("Edit"), QStringLiteral("Preferences...")}));
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
        QVERIFY(ok_clicked);
        QCOMPARE(shown, QString::fromLatin1(host_graph_prefs_color_mapping(mapping)));

        // Ctrl+C to the graph window.
        QGuiApplication::clipboard()->clear();
        f->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(f->isActiveWindow(), 20000);
        QVERIFY(ui_x_keys({QStringLiteral("ctrl+c")}));
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->mimeData() &&
                                     QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png")),
                                 20000);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QImage got;
        QVERIFY(got.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
        const QColor box = got.pixelColor(got.width() / 2, got.height() / 2);
        QCOMPARE(box.red(), red);
        QCOMPARE(box.green(), green);
        QCOMPARE(box.blue(), blue);
        const QColor corner = got.pixelColor(2, 2);
        QCOMPARE(corner, QColor(255, 255, 255));
        QVERIFY2(data->data(QStringLiteral("image/svg+xml")).contains(fill.toLatin1()), qPrintable(fill));
        qt_keep_pixmap(QPixmap::fromImage(got), QStringLiteral("graph_copy_colour_copy_%1.png").arg(mapping));
    }
};

QTEST_MAIN(GraphCopyColourXwmTest)
#include "graph_copy_colour_xwm_test.moc"
