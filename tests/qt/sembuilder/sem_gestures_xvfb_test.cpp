// The SEM Builder's canvas driven with the mouse, on a real X server with
// the test model's two boxes and the path between them: a tool chosen by
// its key on the canvas, then a click, a drag or a rubber band, and the
// signal line the model is told (or none), with the coordinates worked out
// from the page and the model's extent as the user's pixels map to model
// units; the text tool's click opens the text dialog, and a text typed
// there, hostile bytes and a line break in it, reaches the model's object
// as typed; the arrow keys nudge a selection only with a tool that moves
// selections. The cursor follows the tool; a double-click with the pointer
// asks for the selections dialog; the wheel scrolls, and zooms with Ctrl.
// A picture is kept.
#include <QtTest>

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <string>

#include "tests/qt/desktop_session.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/sembuilder/sem_text_dialog.h"
#include "ui/sembuilder/sem_view.h"

namespace {

SemBuilderFrame *frame = nullptr;
gr_device *dev = nullptr;

// The default sizes of new variables that the model sets (model units).
constexpr double OBSERVED_W = 3000, OBSERVED_H = 2000, LATENT_W = 2600, LATENT_H = 2600;

// A model point as a pixel of the canvas, and a pixel as the model's
// coordinates written as the signals write them.
QPoint pixel(double xm, double ym)
{
    const int32_t *r = dev->scr_draw_rect;
    const double s = (r[2] - r[0] - 1) / double(dev->st.x_extent);
    return QPoint(int(std::lround(r[0] + xm * s)), int(std::lround(r[3] - ym * s)));
}
std::string model(QPoint p)
{
    const int32_t *r = dev->scr_draw_rect;
    const double w = r[2] - r[0] - 1;
    char b[96];
    std::snprintf(b, sizeof b, "%f %f", double(float(p.x()) - float(r[0])) / w * dev->st.x_extent,
                  double(float(r[3]) - float(p.y())) / w * dev->st.x_extent);
    return b;
}
// A model length in pixels across and down, as the canvas rounds it.
int across(double s) { return int(((dev->scr_draw_rect[2] - dev->scr_draw_rect[0] - 1) * 2 * s / dev->st.x_extent + 1) * 0.5); }
int down(double s) { return int(((dev->scr_draw_rect[3] - dev->scr_draw_rect[1] - 1) * 2 * s / dev->st.y_extent + 1) * 0.5); }

QPoint centre_of(int n)
{
    const sem_draw_object *o = sem_object(dev, n);
    return o ? QPoint(int(o->bounds[0] + o->bounds[2]) / 2, int(o->bounds[1] + o->bounds[3]) / 2) : QPoint();
}

// Pixels of the diagram by name: the boxes' centres, an empty point above
// the path, a point left of and above the first box, and one 3 pixels in
// from the page's right edge.
QPoint place(const QString &name)
{
    if (name == QLatin1String("box0")) return centre_of(0);
    if (name == QLatin1String("box1")) return centre_of(1);
    if (name == QLatin1String("empty")) return pixel(16000, 18000);
    if (name == QLatin1String("before box0")) return pixel(3000, 15000);
    if (name == QLatin1String("inside box0")) return pixel(11000, 5000);
    if (name == QLatin1String("right edge")) return QPoint(dev->scr_draw_rect[2] - 3, pixel(0, 18000).y());
    return QPoint(-1, -1);
}

QString line_of(const char *verb, const std::string &arg, const char *label)
{
    return QString::fromStdString(sem_qt_line(verb, arg, label));
}

// The lines the model was told, taken off the ring, one a line.
QString told()
{
    QStringList out;
    for (const std::string &l : sem_qt_ring_lines()) out << QString::fromStdString(l);
    return out.join(QLatin1Char('\n'));
}

// A press at from, moves to to in steps with the button held, and the
// release there; a click when both are the same point.
void gesture(QWidget *v, QPoint from, QPoint to, Qt::KeyboardModifiers mods)
{
    QTest::mousePress(v, Qt::LeftButton, mods, from);
    if (from != to)
        for (int i = 1; i <= 4; ++i) {
            const QPointF at = QPointF(from) + QPointF(to - from) * (i / 4.0);
            QMouseEvent move(QEvent::MouseMove, at, v->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, mods);
            QCoreApplication::sendEvent(v, &move);
        }
    QTest::mouseRelease(v, Qt::LeftButton, mods, to);
}

struct gesture_row {
    const char *name;
    Qt::Key tool;                 // the tool's key on the canvas
    Qt::KeyboardModifiers tool_mods;
    bool box0_selected;           // the first box selected before
    const char *from, *to;        // places (to: the same place moved by the offset)
    QPoint offset;
    Qt::KeyboardModifiers mods;
    // The line the model is told, from the press and release points;
    // empty: nothing; "dialog": the text dialog.
    std::function<QString(QPoint, QPoint)> expected;
};

const std::vector<gesture_row> &rows()
{
    const auto none = Qt::NoModifier, shift = Qt::ShiftModifier;
    static const std::vector<gesture_row> table = {
        {"pointer click on a box selects it", Qt::Key_S, none, false, "box0", "box0", {}, none,
         [](QPoint, QPoint) { return line_of("Selected", "0", "select objects"); }},
        {"pointer click on the selected box sends nothing", Qt::Key_S, none, true, "box0", "box0", {}, none,
         [](QPoint, QPoint) { return QString(); }},
        {"pointer click on empty space deselects", Qt::Key_S, none, true, "empty", "empty", {}, none,
         [](QPoint, QPoint) { return line_of("Selected", "", "select objects"); }},
        {"pointer rubber band takes what it touches", Qt::Key_S, none, false, "before box0", "inside box0", {}, none,
         [](QPoint, QPoint) { return line_of("Selected", "0", "select objects"); }},
        {"shift rubber band around the one selected box empties the selection", Qt::Key_S, none, true,
         "before box0", "inside box0", {}, shift,
         [](QPoint, QPoint) { return line_of("Selected", "", "select objects"); }},
        {"shift press on the selected box without moving moves it by nothing", Qt::Key_S, none, true, "box0", "box0",
         {}, shift, [](QPoint, QPoint) { return line_of("MovedBy", "0.000000 0.000000", "move selection"); }},
        {"observed variable dragged 6 pixels is a default box at the press", Qt::Key_O, none, false, "empty", "empty",
         QPoint(6, 6), none,
         [](QPoint a, QPoint) {
             return line_of("AddObserved", model(a) + " " + model(a), "Add observed variable");
         }},
        {"observed variable dragged 30 pixels is the dragged box", Qt::Key_O, none, false, "empty", "empty",
         QPoint(30, 30), none,
         [](QPoint a, QPoint b) {
             return line_of("AddObserved", model(b) + " " + model(a), "Add observed variable");
         }},
        {"observed variable clicked by the right edge ends at the edge", Qt::Key_O, none, false, "right edge",
         "right edge", {}, none,
         [](QPoint a, QPoint) {
             const QPoint p(dev->scr_draw_rect[2] - across(OBSERVED_W), a.y());
             return line_of("AddObserved", model(p) + " " + model(p), "Add observed variable");
         }},
        {"generalized response clicked", Qt::Key_G, none, false, "empty", "empty", {}, none,
         [](QPoint a, QPoint) {
             return line_of("AddObserved", model(a) + " " + model(a) + " 1", "Add observed variable");
         }},
        {"latent variable clicked", Qt::Key_L, none, false, "empty", "empty", {}, none,
         [](QPoint a, QPoint) { return line_of("AddLatent", model(a) + " " + model(a), "Add latent variable"); }},
        {"multilevel latent variable clicked", Qt::Key_U, none, false, "empty", "empty", {}, none,
         [](QPoint a, QPoint) {
             return line_of("AddLatent", model(a) + " " + model(a) + " 1", "Add latent variable");
         }},
        {"area dragged along one axis sends nothing", Qt::Key_A, none, false, "empty", "empty", QPoint(40, 0), none,
         [](QPoint, QPoint) { return QString(); }},
        {"area clicked is a default area at the press", Qt::Key_A, none, false, "empty", "empty", {}, none,
         [](QPoint a, QPoint) { return line_of("AddArea", model(a) + " " + model(a), "add area"); }},
        {"area dragged is the dragged area", Qt::Key_A, none, false, "empty", "empty", QPoint(30, 20), none,
         [](QPoint a, QPoint b) { return line_of("AddArea", model(b) + " " + model(a), "add area"); }},
        {"path from one box to the other", Qt::Key_P, none, false, "box0", "box1", {}, none,
         [](QPoint a, QPoint b) { return line_of("AddPath", model(b) + " " + model(a) + " 0 1", "Add path"); }},
        {"path released over its own start sends nothing", Qt::Key_P, none, false, "box0", "box0", QPoint(5, 3),
         none, [](QPoint, QPoint) { return QString(); }},
        {"covariance from one box to the other", Qt::Key_C, none, false, "box1", "box0", {}, none,
         [](QPoint a, QPoint b) {
             return line_of("AddCov", model(b) + " " + model(a) + " 1 0", "Add covariance");
         }},
        {"measurement model clicked", Qt::Key_M, none, false, "empty", "empty", {}, none,
         [](QPoint a, QPoint) { return line_of("AddComposite", "measurement " + model(a), "add composite"); }},
        {"text clicked opens the text dialog", Qt::Key_T, none, false, "empty", "empty", {}, none,
         [](QPoint, QPoint) { return QStringLiteral("dialog"); }},
    };
    return table;
}

}  // namespace

class SemGesturesXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(sem_qt_start());
        QVERIFY(sem_qt_define_logger());
        frame = sem_qt_shown_frame(&dev, 960, 700);
        QVERIFY(frame);
        QTRY_COMPARE(sem_object_count(dev), 3);
        dev->sem.observed_w = OBSERVED_W;
        dev->sem.observed_h = OBSERVED_H;
        dev->sem.latent_w = LATENT_W;
        dev->sem.latent_h = LATENT_H;
    }
    void zoomBoxShowsTheZoomOfTheDiagram();
    void gestures_data();
    void gestures();
    void arrowKeys_data();
    void arrowKeys();
    // Before the wheel scrolls the page away.
    void pathToolsLightTheirNodes_data();
    void pathToolsLightTheirNodes();
    void hoverBoxIsWhereTheClickPlacesIt_data();
    void hoverBoxIsWhereTheClickPlacesIt();
    void cursorFollowsTheTool_data();
    void cursorFollowsTheTool();
    void doubleClickAndWheel_data();
    void doubleClickAndWheel();
    void textTypedInTheDialogReachesTheModel();
    void cleanupTestCase()
    {
        if (frame)
            qt_keep_picture(frame, QStringLiteral("sem_gestures.png"));
        sem_qt_close_all();
    }
};

// Chooses the tool by its key on the canvas and sets the selection to the
// first box (or none) as a click with the pointer does; the ring emptied.
static SemBuilderView *ready(Qt::Key tool, Qt::KeyboardModifiers tool_mods, bool box0_selected)
{
    frame->activateWindow();
    if (!QTest::qWaitFor([] { return frame->isActiveWindow(); }, 20000)) return nullptr;
    SemBuilderView *v = frame->ActiveView();
    if (!v) return nullptr;
    QTest::keyClick(v, Qt::Key_S);
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, box0_selected ? centre_of(0) : place("empty"));
    if (tool != Qt::Key_S) QTest::keyClick(v, tool, tool_mods);
    sem_qt_ring();
    return v;
}

// The diagram opens laid out at 100 percent, and the frame's zoom box says
// so (not the first of its steps).
void SemGesturesXvfbTest::zoomBoxShowsTheZoomOfTheDiagram()
{
    auto *box = frame->findChild<QComboBox *>(QStringLiteral("sem_zoom_box"));
    QVERIFY(box);
    QCOMPARE(dev->sem.zoom, 100);
    QTRY_COMPARE(box->currentText(), QStringLiteral("100%"));
}

void SemGesturesXvfbTest::gestures_data()
{
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < rows().size(); ++i)
        QTest::newRow(rows()[i].name) << int(i);
}

void SemGesturesXvfbTest::gestures()
{
    QFETCH(int, row);
    const gesture_row &r = rows()[size_t(row)];
    SemBuilderView *v = ready(r.tool, r.tool_mods, r.box0_selected);
    QVERIFY(v);
    QCOMPARE(dev->sem.selection, r.box0_selected ? std::vector<int32_t>{0} : std::vector<int32_t>{});
    const QPoint from = place(QLatin1String(r.from)), to = place(QLatin1String(r.to)) + r.offset;
    const QString expected = r.expected(from, to);
    QString dialog;
    if (expected == QLatin1String("dialog"))
        qt_when_modal([&dialog](QWidget *w) {
            dialog = w->windowTitle();
            if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
        });
    gesture(v, from, to, r.mods);
    if (expected == QLatin1String("dialog")) {
        QTRY_COMPARE(dialog, SemBuilderFrame::Text("ui_ex", "SEM_TITLE_ADD_TEXT"));
        // Cancel sends nothing.
        QCOMPARE(told(), QString());
        return;
    }
    QCOMPARE(told(), expected);
}

// An arrow key on the canvas after the first box was selected: a nudge of
// 1 pixel (10 with Shift) with the pointer; nothing with the path tool
// (whose choice emptied the selection), nor with the text tool when the
// model selected the box again (no text dialog opens).
void SemGesturesXvfbTest::arrowKeys_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("pointer, Right") << int(Qt::Key_S) << int(Qt::Key_Right) << 0 << 1 << 0;
    QTest::newRow("pointer, Shift+Up") << int(Qt::Key_S) << int(Qt::Key_Up) << int(Qt::ShiftModifier) << 0 << -10;
    QTest::newRow("path, Down") << int(Qt::Key_P) << int(Qt::Key_Down) << 0 << 0 << 0;
    QTest::newRow("text, Right, the model's selection") << int(Qt::Key_T) << int(Qt::Key_Right) << 0 << 0 << 0;
}

void SemGesturesXvfbTest::arrowKeys()
{
    QFETCH(int, tool);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, dx);
    QFETCH(int, dy);
    const bool model_selects = tool == Qt::Key_T;
    SemBuilderView *v = ready(model_selects ? Qt::Key_S : Qt::Key(tool), Qt::NoModifier, true);
    QVERIFY(v);
    if (tool == Qt::Key_S || model_selects) QTRY_VERIFY(dev->sem.selection_rect[2] > dev->sem.selection_rect[0]);
    if (model_selects) {
        QTest::keyClick(v, Qt::Key(tool));
        QCOMPARE(qt_run("_sedi selected b 0"), 0);
        QCOMPARE(dev->sem.selection, std::vector<int32_t>{0});
        sem_qt_ring();
    }
    // A dialog the key opened (it runs modal inside the key's handling) is
    // noted and cancelled.
    QString dialog;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&dialog] {
        if (QWidget *w = QApplication::activeModalWidget(); w && w->isVisible()) {
            dialog = w->windowTitle();
            if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
        }
    });
    watch.start();
    QTest::keyClick(v, Qt::Key(key), Qt::KeyboardModifiers(mods));
    watch.stop();
    QCOMPARE(dialog, QString());
    if (dx == 0 && dy == 0) {
        QCOMPARE(told(), QString());
        return;
    }
    const double unit = dev->st.x_extent / double(dev->scr_draw_rect[2] - dev->scr_draw_rect[0] - 1);
    char arg[96];
    std::snprintf(arg, sizeof arg, "%f %f", dx * unit, -dy * unit);
    QCOMPARE(told(), QString::fromStdString(sem_qt_line("MovedBy", arg, "move selection")));
}

// The cursor over the canvas, the pointer moved there without a button.
void SemGesturesXvfbTest::cursorFollowsTheTool_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("cursor");
    QTest::newRow("pointer over empty space") << int(Qt::Key_S) << "empty" << int(Qt::ArrowCursor);
    QTest::newRow("pointer over the selected box") << int(Qt::Key_S) << "box0" << int(Qt::SizeAllCursor);
    QTest::newRow("observed variable over empty space") << int(Qt::Key_O) << "empty" << int(Qt::CrossCursor);
    QTest::newRow("text anywhere") << int(Qt::Key_T) << "box1" << int(Qt::IBeamCursor);
}

void SemGesturesXvfbTest::cursorFollowsTheTool()
{
    QFETCH(int, tool);
    QFETCH(QString, at);
    QFETCH(int, cursor);
    SemBuilderView *v = ready(Qt::Key(tool), Qt::NoModifier, true);
    QVERIFY(v);
    QTest::mouseMove(v, place(at) + QPoint(1, 1));
    QTest::mouseMove(v, place(at));
    QTRY_COMPARE(int(v->cursor().shape()), cursor);
}

// A double-click and the wheel on the canvas: a double-click with the
// pointer asks for the selections dialog, with another tool it adds
// nothing; the wheel scrolls three lines a notch (nothing below 40), and
// with Ctrl zooms instead of scrolling.
void SemGesturesXvfbTest::doubleClickAndWheel_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    QTest::newRow("double-click, pointer") << "double-click S"
                                           << QString::fromStdString(sem_qt_line("SelectionsDlg", "", ""));
    QTest::newRow("double-click, path") << "double-click P" << QString();
    QTest::newRow("wheel a notch down") << "wheel -120" << "scrolled 3 lines";
    QTest::newRow("wheel below 40") << "wheel -30" << "scrolled 0 lines";
    QTest::newRow("Ctrl+wheel up") << "ctrl wheel 120" << "scrolled 0 lines, zoomed in";
    QTest::newRow("Ctrl+wheel down") << "ctrl wheel -120" << "scrolled 0 lines, zoomed out";
}

void SemGesturesXvfbTest::doubleClickAndWheel()
{
    QFETCH(QString, action);
    QFETCH(QString, expected);
    const QStringList words = action.split(QLatin1Char(' '));
    if (words[0] == QLatin1String("double-click")) {
        SemBuilderView *v = ready(words[1] == QLatin1String("S") ? Qt::Key_S : Qt::Key_P, Qt::NoModifier, false);
        QVERIFY(v);
        const QPoint at = place("empty");
        QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(v, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(told(), expected);
        return;
    }
    SemBuilderView *v = ready(Qt::Key_S, Qt::NoModifier, false);
    QVERIFY(v);
    const bool ctrl = words[0] == QLatin1String("ctrl");
    const int delta = words.last().toInt();
    // A zoom at which the page is taller than the window, scrolled to the
    // middle, so that it can scroll either way.
    QTest::keyClick(v, Qt::Key_0, Qt::ControlModifier);
    for (int i = 0; i < 7; ++i) QTest::keyClick(v, Qt::Key_Equal, Qt::ControlModifier);
    QTRY_VERIFY2(v->scrollMax(false) > 6 * v->lineStep(), qPrintable(frame->zoomText() + QStringLiteral(" max %1 step %2").arg(v->scrollMax(false)).arg(v->lineStep())));
    v->Scroll(false, 4, v->scrollMax(false) / 2);
    const int mid = v->scrollPos(false);
    const QString zoom = frame->zoomText();
    const int step = v->lineStep();
    QWheelEvent wheel(QPointF(place("empty")), v->mapToGlobal(QPointF(place("empty"))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(v, &wheel);
    QApplication::processEvents();
    QString got = QStringLiteral("scrolled %1 lines").arg((v->scrollPos(false) - mid) / step);
    if (frame->zoomText() != zoom)
        got += QString(frame->zoomText()).remove(QLatin1Char('%')).toInt() > QString(zoom).remove(QLatin1Char('%')).toInt()
                   ? QStringLiteral(", zoomed in")
                   : QStringLiteral(", zoomed out");
    QTest::keyClick(v, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(got, expected);
}

// A text typed into the text dialog that the text tool's click opens, on
// two lines and holding the bytes that mean something on a command line,
// reaches the model's object exactly as typed, its line break as byte 26,
// at the click's model point truncated to whole units; then the model is
// asked to update its dialogs.
void SemGesturesXvfbTest::textTypedInTheDialogReachesTheModel()
{
    SemBuilderView *v = ready(Qt::Key_T, Qt::NoModifier, false);
    QVERIFY(v);
    const QString first = QStringLiteral("cost $HOME `x' \"q\" \\ ${a}"), second = QStringLiteral("two");
    bool typed = false;
    qt_when_modal([&](QWidget *w) {
        auto *d = qobject_cast<SemTextDialog *>(w);
        if (!d) return;
        QTest::keyClicks(d->edit(), first);
        QTest::keyClick(d->edit(), Qt::Key_Return);
        QTest::keyClicks(d->edit(), second);
        typed = true;
        ui_click_button(d->okButton());
        // A text the sender refused keeps the dialog open: closed here, so
        // that the check below reports it.
        if (d->isVisible()) d->reject();
    });
    const QPoint at = place("empty");
    const QStringList xy = QString::fromStdString(model(at)).split(QLatin1Char(' '));
    const std::string pos = std::to_string(int(xy[0].toDouble())) + " " + std::to_string(int(xy[1].toDouble()));
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(typed);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The lines run as the interpreter runs what it reads.
    QVERIFY(kv_test_run("sg__global.calls = J(0, 1, \"\")").rc == 0);
    qt_run_queued_lines();
    const kv_outcome o = kv_test_run(
        "sg__global.calls == (\"b|AddText|" + pos + " \" + char(34) + \"cost $HOME \" + char(96) + \"x' \" + "
        "char(34) + \"q\" + char(34) + \" \" + char(92) + \" ${a}\" + char(26) + \"two\" + char(34) + \"|add text\" \\ "
        "\"b|UpdateDlg|text|\")");
    QCOMPARE(o.rc, 0);
    QVERIFY2(QString::fromStdString(o.shown).trimmed() == QLatin1String("1"),
             (kv_test_run("sg__global.calls").shown + " at " + pos).c_str());
}

// The left side of a box, half way down, is drawn green (its smoothed
// edge blends the green with what lies beside it).
static bool lit_green(SemBuilderView *v, int n)
{
    // The grab paints the page again, and a new page lays out its objects
    // afresh: the object is looked up after it.
    const QImage img = v->grab().toImage();
    const sem_draw_object *o = sem_object(dev, n);
    const QColor c = img.pixelColor(int(o->bounds[0]), int(o->bounds[1] + o->bounds[3]) / 2);
    return c.green() > 2 * c.red() + 60 && c.green() > 2 * c.blue() + 60;
}

// With the path and covariance tools the node under the pointer is lit
// green, and while a path is drawn its start and its target; the other
// nodes stay black, and the pointer lights nothing.
void SemGesturesXvfbTest::pathToolsLightTheirNodes_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("held");   // pressed on the first box and dragged
    QTest::addColumn<bool>("box0_lit");
    QTest::addColumn<bool>("box1_lit");
    QTest::newRow("path, over the second box") << int(Qt::Key_P) << false << false << true;
    QTest::newRow("covariance, over the second box") << int(Qt::Key_C) << false << false << true;
    QTest::newRow("path, drawn from the first box to the second") << int(Qt::Key_P) << true << true << true;
    QTest::newRow("pointer, over the second box") << int(Qt::Key_S) << false << false << false;
}

void SemGesturesXvfbTest::pathToolsLightTheirNodes()
{
    QFETCH(int, tool);
    QFETCH(bool, held);
    QFETCH(bool, box0_lit);
    QFETCH(bool, box1_lit);
    SemBuilderView *v = ready(Qt::Key(tool), Qt::NoModifier, false);
    QVERIFY(v);
    const QPoint to = place(QStringLiteral("box1"));
    if (held) QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, place(QStringLiteral("box0")));
    for (const QPoint at : {to + QPoint(1, 1), to}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), v->mapToGlobal(QPointF(at)), Qt::NoButton,
                         held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &move);
    }
    QTRY_COMPARE(lit_green(v, 1), box1_lit);
    QCOMPARE(lit_green(v, 0), box0_lit);
    if (held) QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, to);
    sem_qt_ring();
}

// The faint box the variable tools show under the pointer is the box a
// click there adds: its lower left corner at the pointer, kept on the page.
void SemGesturesXvfbTest::hoverBoxIsWhereTheClickPlacesIt_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("at");
    QTest::newRow("observed, empty space") << int(Qt::Key_O) << "empty";
    QTest::newRow("observed, 3 pixels from the right edge") << int(Qt::Key_O) << "right edge";
    QTest::newRow("generalized response, empty space") << int(Qt::Key_G) << "empty";
}

void SemGesturesXvfbTest::hoverBoxIsWhereTheClickPlacesIt()
{
    QFETCH(int, tool);
    QFETCH(QString, at);
    SemBuilderView *v = ready(Qt::Key(tool), Qt::NoModifier, false);
    QVERIFY(v);
    const QPoint p = place(at);
    QTest::mouseMove(v, p + QPoint(1, 1));
    QTest::mouseMove(v, p);
    // The click's box, from the corners it sends.
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, p);
    const int w = across(OBSERVED_W), h = down(OBSERVED_H);
    const int32_t *r = dev->scr_draw_rect;
    const int left = std::clamp(p.x(), int(r[0]), int(r[2]) - w), bottom = std::clamp(p.y(), int(r[1]) + h, int(r[3]));
    const std::string corner = model(QPoint(left, bottom));
    QCOMPARE(told(), line_of("AddObserved", corner + " " + corner + (tool == Qt::Key_G ? " 1" : ""),
                             "Add observed variable"));
    // The pointer rests there: the outline in the preview's colour along
    // the box's top and left sides, and none where a box centred on the
    // pointer would have them.
    QCursor::setPos(v->mapToGlobal(p + QPoint(1, 1)));
    QCursor::setPos(v->mapToGlobal(p));
    const QColor faint(175, 203, 255);
    QTRY_COMPARE(v->grab().toImage().pixelColor(left + w / 2, bottom - h), faint);
    const QImage shot = v->grab().toImage();
    QCOMPARE(shot.pixelColor(left, bottom - h / 2), faint);
    QVERIFY(shot.pixelColor(left + w / 2, p.y() - h / 2) != faint);
}

QTEST_MAIN(SemGesturesXvfbTest)
#include "sem_gestures_xvfb_test.moc"
