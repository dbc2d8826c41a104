// The SEM Builder on a real X server: the test model's two boxes and the
// path between them open in a builder frame; a click on a box paints it in
// the selection colour over the diagram, and a drag of the selection sends
// "MovedBy", which a test-local model object logs with its four arguments.
// The Tools bar's buttons show the tools' pictures. The pictures are kept
// for a look.
#include <QCursor>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <string>

#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "ui/sembuilder/sem_tools.h"

namespace {

QImage screen_of(QWidget *v)
{
    const QPoint at = v->mapToGlobal(QPoint(0, 0));
    return v->screen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage();
}

int count_rgb(const QImage &img, QRgb rgb)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) ++n;
    return n;
}

}  // namespace

class SemBuilderXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(sem_qt_start());
        // The model object: its signal() keeps every call's four arguments.
        QVERIFY(sem_qt_define_logger());
    }
    void cleanupTestCase() { sem_qt_close_all(); }

    void toolButtonsShowTheirPictures()
    {
        // Every tool on the Tools bar is a picture drawn on its button,
        // each unlike the others; a click on one takes its tool.
        gr_device *dev = nullptr;
        SemBuilderFrame *f = sem_qt_shown_frame(&dev, 900, 640);
        QVERIFY(f);
        QTest::qWait(200);
        QToolBar *bar = f->toolsBar();
        QVERIFY(bar && bar->isVisible());
        QList<QImage> pictures;
        for (const sem_tool_row &r : SEM_TOOL_ROWS) {
            QAction *a = nullptr;
            if (!r.tip_key[0])
                continue;   // the two tools that are on no bar
            const QString tip = SemBuilderFrame::Text("ui_core", r.tip_key) + QStringLiteral(" (");
            for (QAction *x : bar->actions())
                if (x->toolTip().startsWith(tip))
                    a = x;
            QVERIFY2(a, r.word);
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
            QVERIFY2(button && button->isVisible(), r.word);
            QVERIFY2(!button->icon().isNull(), r.word);
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            const QImage shot = button->grab().toImage();
            int ink = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    ink += c.blue() > c.red() + 40 && qGray(c.rgb()) < 120 ? 1 : 0;
                }
            QVERIFY2(ink > 15, qPrintable(QStringLiteral("%1: %2 pixels of ink").arg(r.word).arg(ink)));
            for (const QImage &other : pictures)
                QVERIFY2(other != shot, r.word);
            pictures << shot;
        }
        QCOMPARE(pictures.size(), 13);
        qt_keep_picture(bar, QStringLiteral("sem_tools.png"));
        sem_qt_ring();
        QAction *latent = nullptr;
        for (QAction *x : bar->actions())
            if (x->toolTip().startsWith(SemBuilderFrame::Text("ui_core", "SEM_ADD_LATENT_VARIABLE") + " ("))
                latent = x;
        QVERIFY(latent);
        QWidget *b = bar->widgetForAction(latent);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(b->width() / 2, b->height() / 2));
        QCOMPARE(int(dev->sem.tool), 105);
        sem_qt_close_all();
    }

    void clickSelectsAndDragMoves()
    {
        gr_device *dev = nullptr;
        SemBuilderFrame *f = sem_qt_shown_frame(&dev, 900, 640);
        QVERIFY(f);
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        QVERIFY(v);
        QTest::qWait(200);
        QCOMPARE(sem_object_count(dev), 3);
        f->Command(40100);
        sem_qt_ring();
        const QImage before = screen_of(v);
        before.save(QStringLiteral("/tmp/shots/sem_builder_diagram.png"));
        // The diagram's black outlines on the white page, nothing selected.
        QCOMPARE(count_rgb(before, SEM_SELECT_RGB), 0);
        QVERIFY(count_rgb(before, qRgb(0, 0, 0)) > 100);
        const sem_draw_object *box = sem_object(dev, 0);
        QVERIFY(box);
        const int left = static_cast<int>(box->bounds[0]), top = static_cast<int>(box->bounds[1]);
        const int right = static_cast<int>(box->bounds[2]), bottom = static_cast<int>(box->bounds[3]);
        const QPoint inside((left + right) / 2, (top + bottom) / 2);
        QCOMPARE(semgui_object_at(dev, inside.x(), inside.y()), 0);

        // A click selects the box: the model hears it, and the box is drawn
        // again in the selection colour.
        QTest::mouseClick(v, Qt::LeftButton, {}, inside);
        QTest::qWait(150);
        QCOMPARE(dev->sem.selection, std::vector<int32_t>({0}));
        const QImage selected = screen_of(v);
        qt_keep_picture(v, QStringLiteral("sem_builder_selected.png"));
        selected.save(QStringLiteral("/tmp/shots/sem_builder_selected.png"));
        QVERIFY(count_rgb(selected, SEM_SELECT_RGB) > 40);
        const int mid = (top + bottom) / 2;
        bool edge_blue = false;
        for (int x = left - 1; x <= left + 1; ++x)
            if ((selected.pixel(x, mid) & 0xFFFFFF) == (SEM_SELECT_RGB & 0xFFFFFF)) edge_blue = true;
        QVERIFY(edge_blue);
        // The second box stays black.
        const sem_draw_object *other = sem_object(dev, 1);
        const int ox = static_cast<int>(other->bounds[0]);
        QVERIFY((selected.pixel(ox, mid) & 0xFFFFFF) != (SEM_SELECT_RGB & 0xFFFFFF));
        std::string queued = sem_qt_ring();
        QVERIFY2(queued.find(sem_qt_line("Selected", "0", "select objects")) != std::string::npos, queued.c_str());

        // A drag of the selected box by 40 pixels right and 20 up: while
        // it moves the diagram is not rendered again.
        // (The pointer itself goes along: the drag's auto-scroll timer reads
        // where it is.)
        QCursor::setPos(v->mapToGlobal(inside));
        QTest::qWait(50);
        const int renders = v->renderCount();
        QTest::mousePress(v, Qt::LeftButton, {}, inside);
        for (int i = 1; i <= 8; ++i) {
            QCursor::setPos(v->mapToGlobal(inside + QPoint(5 * i, -(5 * i) / 2)));
            QMouseEvent move(QEvent::MouseMove, QPointF(inside + QPoint(5 * i, -(5 * i) / 2)),
                             v->mapToGlobal(QPointF(inside + QPoint(5 * i, -(5 * i) / 2))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(v, &move);
            QTest::qWait(20);
        }
        const QImage moving = screen_of(v);
        moving.save(QStringLiteral("/tmp/shots/sem_builder_moving.png"));
        QCOMPARE(v->renderCount(), renders);
        QTest::mouseRelease(v, Qt::LeftButton, {}, inside + QPoint(40, -20));
        QTest::qWait(100);
        queued = sem_qt_ring();
        const size_t at = queued.find("\"MovedBy\"");
        QVERIFY2(at != std::string::npos, queued.c_str());
        // Run the queued line as the interpreter would: the model object
        // logs the builder name, verb, offset in model units and label.
        QVERIFY(queued.front() == '\xff');
        const size_t end = queued.find('\r');
        const std::string line = queued.substr(1, end - 1);
        QCOMPARE(cmd_exec_expanded(line.c_str(), 0, 0), 0);
        const kv_outcome shown = kv_test_run("sg__global.calls");
        const double unit = dev->st.x_extent / double(dev->scr_draw_rect[2] - dev->scr_draw_rect[0] - 1);
        char expected[128];
        std::snprintf(expected, sizeof expected, "b|MovedBy|%f %f|move selection", 40 * unit, 20 * unit);
        QVERIFY2(shown.shown.find(expected) != std::string::npos, (shown.shown + " / " + expected).c_str());
    }
};

QTEST_MAIN(SemBuilderXvfbTest)
#include "sem_builder_xvfb_test.moc"
