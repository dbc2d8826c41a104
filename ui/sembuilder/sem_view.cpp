// The builder's canvas window.
#include "ui/sembuilder/sem_view.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "include/korva/host/graph.h"
#include "include/korva/host/sem.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/sembuilder/sem_frame.h"

namespace {

// Displays one diagram device in a widget and turns mouse, keyboard, wheel and timer events into
// calls on the host. The diagram is rendered into the device's back buffer only when a flag asks
// for it; each paint copies that buffer and adds the selection, then the frames, handles and
// previews, reading the drag state that the host keeps in gr_sem_fields. Scrolling moves the page
// rectangle inside the device and asks for a new render. The list below holds every view from
// construction to destruction, so that a device can be traced back to its view.
std::vector<SemBuilderView *> live_views;

constexpr QRgb WORKSPACE_RGB = 0xFFF8F8F8;   // RGB(248, 248, 248)
constexpr QRgb MINOR_RGB = 0xFFE6E6FF;       // RGB(230, 230, 255)
constexpr QRgb MAJOR_RGB = 0xFFBFBFFF;       // RGB(191, 191, 255)
// The fourth idle tick in a row is one too many. With a timer of 1000 ms, whose first tick comes
// at once, that is about three seconds after the start.
constexpr int BUSY_TICKS_ALLOWED = 3;

// The codes are those of SEM_TOOL_ROWS: 103 to 106 place a single variable, 109 to 114 a whole set
// or model.
bool is_variable_tool(int t) { return t >= 103 && t <= 106; }
bool is_composite_tool(int t) { return t >= 109 && t <= 114; }
constexpr int TOOL_POINTER = 100, TOOL_ZOOM = 101, TOOL_MOVE = 102, TOOL_PATH = 107, TOOL_COV = 108,
              TOOL_TEXT = 115, TOOL_AREA = 116;

// Host rectangles exclude their right and bottom edges, QRect includes them: {10, 10, 20, 20}
// becomes 10 to 19, ten pixels wide.
QRect rect_of(const int32_t r[4]) { return QRect(QPoint(r[0], r[1]), QPoint(r[2] - 1, r[3] - 1)); }

// A drag may run in any direction, so the corners are sorted: {30, 40, 10, 20} becomes (10, 20) to
// (30, 40). Both corners count as inside here, unlike in rect_of.
QRect normalised(const int32_t f[4])
{
    return QRect(QPoint(std::min(f[0], f[2]), std::min(f[1], f[3])), QPoint(std::max(f[0], f[2]), std::max(f[1], f[3])));
}

void draw_handle(QPainter &p, QPoint c, bool filled)
{
    const QRect h(c.x() - 2, c.y() - 2, 5, 5);
    p.fillRect(h, filled ? QColor(SEM_SELECT_RGB) : QColor(Qt::white));
    // drawRect with a thin pen covers one pixel more than the rectangle's size, so it is shrunk by
    // one to stay on the 5 by 5 square.
    p.drawRect(h.adjusted(0, 0, -1, -1));
}

void draw_frame(QPainter &p, const QRect &r, bool handles)
{
    p.setPen(QPen(QColor(SEM_SELECT_RGB), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    if (!handles) return;
    for (int h = 1; h <= 8; ++h) {
        int32_t hr[4];
        // The outline drawn above reaches one pixel beyond the size of r, hence the + 1; the
        // handles then sit on the visible line.
        host_sem_handle_rect(hr, h, r.left(), r.top(), r.width() + 1, r.height() + 1);
        const QRect q(hr[0], hr[1], 5, 5);
        p.fillRect(q, Qt::white);
        p.drawRect(q.adjusted(0, 0, -1, -1));
    }
}

// Fills a triangle with its tip at to, using the painter's current pen and brush. Length and half
// width follow the zoom: 5 and 1.5 pixels at 100, 10 and 3 at 200.
void arrowhead(QPainter &p, QPointF from, QPointF to, int zoom)
{
    const double len = zoom * 5 / 100.0, half = zoom * 3 / 100.0 / 2;
    const double dx = to.x() - from.x(), dy = to.y() - from.y(), d = std::hypot(dx, dy);
    // Without a distance there is no direction, and the division below would be by zero.
    if (d < 1e-9) return;
    const double ux = dx / d, uy = dy / d;
    const QPointF base(to.x() - ux * len, to.y() - uy * len);
    const QPointF pts[3] = {QPointF(std::round(to.x()), std::round(to.y())),
                            QPointF(std::round(base.x() - uy * half), std::round(base.y() + ux * half)),
                            QPointF(std::round(base.x() + uy * half), std::round(base.y() - ux * half))};
    p.drawPolygon(pts, 3);
}

}  // namespace

// Pixels between two lines: zoom 100 at 96 DPI with 8 divisions gives 12, zoom 50 gives 6. A
// divisor of zero or less falls back to the default.
double sem_grid_spacing(int zoom, double dpi, int divisions)
{
    if (divisions <= 0) divisions = SEM_GRID_DIVISIONS;
    return zoom / 100.0 * dpi / divisions;
}

void sem_grid_lines(double s, int page_left, int page_top, const QRect &part, std::vector<int> *xs,
                    std::vector<int> *ys)
{
    xs->clear();
    ys->clear();
    // Lines closer than 4 pixels are left out. This also keeps k at 4 or more, so the remainders
    // below never divide by zero.
    if (s < 4) return;
    const int k = static_cast<int>(s);
    // The remainder ties the lines to the page's edge and not to the window's, so the grid travels
    // with the page when it scrolls.
    const int rx = (page_left - 1) % k, ry = (page_top - 1) % k;
    const int x0 = part.x(), y0 = part.y(), w = part.width(), h = part.height();
    // With s = 12, a page and part starting at 6 and a width of 50, rx is 5 and i runs from 1 to
    // 4, giving lines at 17, 29, 41 and 53.
    for (int i = static_cast<int>(std::ceil(x0 / s)); i <= static_cast<int>(std::floor((x0 + w - rx) / s)); ++i)
        xs->push_back(static_cast<int>(i * s + rx));
    for (int i = static_cast<int>(std::ceil(y0 / s)); i <= static_cast<int>(std::floor((y0 + h - ry) / s)); ++i)
        ys->push_back(static_cast<int>(i * s + ry));
}

void sem_paint_background(QPainter &p, gr_device *dev, const QRect &client, double dpi, bool grid)
{
    p.fillRect(client, QColor(WORKSPACE_RGB));
    const QRect page = rect_of(host_graph_draw_rect(dev));
    p.fillRect(page, Qt::white);
    // The grid is worked out only for the part of the page that is in view.
    const QRect part = page.intersected(client);
    if (grid && !part.isEmpty()) {
        const int zoom = host_sem_state(dev).zoom > 0 ? host_sem_state(dev).zoom : 100;
        const double s = sem_grid_spacing(zoom, dpi, SEM_GRID_DIVISIONS);
        std::vector<int> xs, ys;
        const QRgb colours[2] = {MINOR_RGB, MAJOR_RGB};
        // The major lines come second, so they cover the minor ones where both fall on the same
        // pixel. When zoomed far out the minor grid drops below 4 pixels first and the major one
        // can remain.
        const double spacings[2] = {s, s * SEM_GRID_DIVISIONS};
        for (int g = 0; g < 2; ++g) {
            sem_grid_lines(spacings[g], page.left(), page.top(), part, &xs, &ys);
            p.setPen(QPen(QColor(colours[g]), 0));
            for (int x : xs) p.drawLine(x, part.top(), x, part.top() + part.height());
            for (int y : ys) p.drawLine(part.left(), y, part.left() + part.width(), y);
        }
    }
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    // The border goes on last, so no grid line can run over it.
    p.drawRect(QRect(QPoint(page.left() - 1, page.top() - 1), QPoint(page.right() + 1, page.bottom() + 1)));
}

SemBuilderView::SemBuilderView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button arrive only with tracking on; the hover highlight and the
    // default box preview depend on them.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    live_views.push_back(this);
}

SemBuilderView::~SemBuilderView()
{
    live_views.erase(std::remove(live_views.begin(), live_views.end(), this), live_views.end());
    if (scroll_timer_) killTimer(scroll_timer_);
    if (busy_timer_) killTimer(busy_timer_);
    // A device still attached belongs to the view and is freed with it. dev_ is cleared and the
    // link back removed first, so a call during the freeing finds neither.
    if (gr_device *d = dev_) {
        dev_ = nullptr;
        host_graph_set_view(d, nullptr);
        host_graph_free(d);
    }
}

const std::vector<SemBuilderView *> &SemBuilderView::liveViews() { return live_views; }

// A null device matches nothing; without that test it would match a view that has no device.
SemBuilderView *SemBuilderView::ofDevice(const gr_device *dev)
{
    for (SemBuilderView *v : live_views)
        if (dev && v->dev_ == dev) return v;
    return nullptr;
}

// From here on the view's destructor frees the device, unless DetachDevice is called before.
void SemBuilderView::AttachDevice(gr_device *dev)
{
    dev_ = dev;
    if (dev) {
        host_graph_set_view(dev, this);
        if (host_sem_state(dev).zoom <= 0) host_sem_state(dev).zoom = 100;
    }
    rerender_ = true;
    update();
}

// Lets go of the device without freeing it; whoever detaches it has to see to that.
void SemBuilderView::DetachDevice()
{
    if (dev_) host_graph_set_view(dev_, nullptr);
    dev_ = nullptr;
    update();
}

bool SemBuilderView::showGrid() const { return dev_ && !host_sem_state(dev_).grid_hidden; }

// A positive dpi_ overrides the screen's own value; with no screen at all 96 is assumed.
double SemBuilderView::gridDpi() const
{
    if (dpi_ > 0) return dpi_;
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

void SemBuilderView::RenderNow()
{
    if (!dev_) return;
    gr_device *dev = dev_;
    // On failure the rerender flag stays set, so the next paint tries again. The size is at least
    // 1 by 1, even for a collapsed window.
    if (!host_graph_backbuffer(dev, std::max(1, width()), std::max(1, height()))) return;
    ++render_count_;
    host_graph_render(dev);
    // Both flags are cleared together because paintEvent renders when either one is set.
    rerender_ = false;
    host_graph_set_must_rerender(dev, 0);
    host_graph_close_pending(dev);
    UpdateScrollBars();
}

void SemBuilderView::resizeEvent(QResizeEvent *e)
{
    // The back buffer has the size of the widget, so a new size needs a new render.
    rerender_ = true;
    UpdateScrollBars();
    QWidget::resizeEvent(e);
}

bool SemBuilderView::OnCommand(int id)
{
    SemBuilderFrame *f = sem_frame_of(this);
    if (!f) return false;
    // The child window around this view is activated first, since the frame's commands work on its
    // active canvas and might otherwise act on another diagram.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *child = qobject_cast<QMdiSubWindow *>(p)) {
            if (QMdiArea *a = child->mdiArea()) a->setActiveSubWindow(child);
            break;
        }
    f->Command(id);
    return true;
}

void SemBuilderView::SetScrollBars(QScrollBar *horizontal, QScrollBar *vertical)
{
    hbar_ = horizontal;
    vbar_ = vertical;
    for (QScrollBar *b : {hbar_, vbar_})
        if (b)
            connect(b, &QScrollBar::actionTriggered, this,
                    [this, b](int action) { scrollBarAction(b == hbar_, action); });
    UpdateScrollBars();
}

void SemBuilderView::UpdateScrollBars()
{
    for (const bool horizontal : {true, false}) {
        QScrollBar *b = scrollBar(horizontal);
        if (!b) continue;
        const int max = scrollMax(horizontal);
        // The values set below only mirror the page's position, so nobody is told of them.
        const QSignalBlocker quiet(b);
        b->setRange(0, max);
        b->setPageStep(std::max(1, horizontal ? width() : height()));
        b->setSingleStep(lineStep());
        b->setValue(scrollPos(horizontal));
        // A page that fits the window needs no bar.
        b->setVisible(dev_ && max > 0);
    }
}

void SemBuilderView::scrollBarAction(bool horizontal, int action)
{
    QScrollBar *b = scrollBar(horizontal);
    if (!b) return;
    // The bar's actions as scroll requests; the bar then shows where the
    // view went, not where the slider alone would have gone.
    int request = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: request = 0; break;
    case QAbstractSlider::SliderSingleStepAdd: request = 1; break;
    case QAbstractSlider::SliderPageStepSub: request = 2; break;
    case QAbstractSlider::SliderPageStepAdd: request = 3; break;
    case QAbstractSlider::SliderMove: request = 4; break;
    case QAbstractSlider::SliderToMinimum: request = 6; break;
    case QAbstractSlider::SliderToMaximum: request = 7; break;
    default: break;
    }
    // The slider position matters for request 4 alone; Scroll ignores it for the others.
    if (request >= 0) Scroll(horizontal, request, b->sliderPosition());
    // Qt takes the bar's value from its slider position after this slot returns, so the position
    // written here is where the bar ends up.
    b->setSliderPosition(scrollPos(horizontal));
}

// Paints the selected objects into the composed image and works out the rectangle around the
// selected nodes. It leaves that rectangle in selection_rect, which paintOverlays reads, so it
// must run first.
void SemBuilderView::paintSelection(QImage &img)
{
    gr_sem_fields &sm = host_sem_state(dev_);
    // An empty diagram cannot have a selection, so leftover numbers are dropped.
    if (host_sem_object_count(dev_) == 0) {
        sm.selection.clear();
        return;
    }
    const int tool = sm.tool;
    const bool moving_tool =
        tool == TOOL_POINTER || is_variable_tool(tool) || is_composite_tool(tool) || tool == TOOL_AREA;
    const bool moving = sm.button_down && moving_tool && sm.moving;
    const int mode = moving ? 4 : 2;
    // Only a move shifts the painted objects; sizing, with a handle of 0 or more, does not. A drag
    // from (100, 100) to (130, 90) gives 30 and -10.
    const int dx = moving && sm.sizing_handle < 0 ? sm.drag_cur[0] - sm.drag_start[0] : 0;
    const int dy = moving && sm.sizing_handle < 0 ? sm.drag_cur[1] - sm.drag_start[1] : 0;
    // The union of the selected nodes' bounds, and the objects replayed.
    int32_t u[4] = {1, 0, 0, 0};
    std::vector<int32_t> replay;
    for (int32_t n : sm.selection) {
        const sem_draw_object *o = host_sem_object(dev_, n);
        // A selected number whose object no longer exists is skipped.
        if (!o) continue;
        const bool connector = sem_is_connector(host_sem_object_kind(o));
        if (!connector) {
            float f[4];
            host_sem_object_bounds(o, f);
            const int32_t b[4] = {static_cast<int32_t>(f[0]), static_cast<int32_t>(f[1]), static_cast<int32_t>(f[2]),
                                  static_cast<int32_t>(f[3])};
            if (u[0] > u[2]) std::copy(b, b + 4, u);
            else {
                u[0] = std::min(u[0], b[0]);
                u[1] = std::min(u[1], b[1]);
                u[2] = std::max(u[2], b[2]);
                u[3] = std::max(u[3], b[3]);
            }
        }
        // During a move the connectors are not painted along, and while sizing nothing is;
        // paintOverlays shows the frame in its place.
        if (moving && (connector || sm.sizing_handle >= 0)) continue;
        // A connector whose handle is held is drawn as a preview by paintOverlays instead.
        if (connector && sm.connector_handle >= 0) continue;
        replay.push_back(n);
    }
    host_sem_paint_objects(dev_, img.bits(), img.width(), img.height(), static_cast<int>(img.bytesPerLine()), replay,
                      mode, dx, dy);
    // The path tools light the node under the pointer, and while drawing the
    // start and the target of the path.
    if (tool == TOOL_PATH || tool == TOOL_COV) {
        std::vector<int32_t> ends;
        for (const int32_t n : {sm.path_target, sm.path_start, sm.hover})
            if (host_sem_object(dev_, n)) ends.push_back(n);
        if (!ends.empty())
            host_sem_paint_objects(dev_, img.bits(), img.width(), img.height(), static_cast<int>(img.bytesPerLine()),
                                   ends, 3, 0, 0);
    }
    if (tool != TOOL_ZOOM && tool != TOOL_MOVE && tool != TOOL_PATH && tool != TOOL_COV && tool != TOOL_TEXT)
        std::copy(u, u + 4, sm.selection_rect);
}

// Draws what belongs to the current tool on top of the diagram: the selected connector first, then
// one branch by tool. The order of the branches matters, as most of them return once they apply.
void SemBuilderView::paintOverlays(QPainter &p)
{
    gr_sem_fields &sm = host_sem_state(dev_);
    const int tool = sm.tool;
    const QRect sel = sm.selection_rect[0] < sm.selection_rect[2] ? rect_of(sm.selection_rect) : QRect();
    const bool down = sm.button_down != 0;
    // The outline and handles of the one selected connector.
    int number = -1;
    const sem_draw_object *one = host_sem_selected_object(dev_, &number);
    if (one && sem_is_connector(host_sem_object_kind(one)) &&
        (tool == TOOL_POINTER || tool == TOOL_PATH || tool == TOOL_COV)) {
        QPoint pt[4];
        for (int i = 0; i < 4; ++i) {
            int x = 0, y = 0;
            host_sem_object_point(one, i, &x, &y);
            pt[i] = QPoint(x, y);
        }
        const int taken = sm.connector_handle;
        // The held point follows the pointer, so the outline previews the result before the model
        // changes.
        if (taken >= 0) pt[taken] = QPoint(sm.drag_cur[0], sm.drag_cur[1]);
        p.setPen(QPen(QColor(SEM_SELECT_RGB), 0));
        p.setBrush(Qt::NoBrush);
        if (host_sem_object_kind(one) == SEM_KIND_CURVE) {
            QPainterPath path(pt[0]);
            path.cubicTo(pt[1], pt[2], pt[3]);
            p.drawPath(path);
            p.drawLine(pt[0], pt[1]);
            // Points 0 and 3 are the curve's ends and 1 its first control point; point 2 shapes
            // the curve but gets no handle.
            for (int i : {0, 1, 3}) draw_handle(p, pt[i], i == taken);
        } else {
            p.drawLine(pt[0], pt[1]);
            for (int i : {0, 1}) draw_handle(p, pt[i], i == taken);
        }
    }
    const bool move_overlay =
        tool == TOOL_POINTER || is_variable_tool(tool) || tool == TOOL_AREA || is_composite_tool(tool);
    if (move_overlay && sm.moving) {
        QRect frame;
        if (sm.sizing_handle >= 0 && !sel.isNull()) {
            int32_t out[4], ax = 0, ay = 0;
            host_sem_resize_box(out, sm.last_ctrl ? 0 : sm.sizing_handle, sm.selection_rect, sm.last_shift != 0,
                              sm.drag_cur[0] - sm.drag_start[0], sm.drag_cur[1] - sm.drag_start[1], &ax, &ay);
            frame = rect_of(out);
        } else if (sm.feedback[0] < sm.feedback[2] || sm.feedback[1] < sm.feedback[3]) {
            frame = normalised(sm.feedback);
        }
        if (!frame.isNull()) draw_frame(p, frame, false);
        // While something is moved or sized, its frame is the only overlay besides the connector
        // outline.
        return;
    }
    if (tool == TOOL_POINTER) {
        if (!sel.isNull()) draw_frame(p, sel, sm.resize != 0);
        // Compared with != because the band may be drawn up or to the left; normalised sorts the
        // corners afterwards.
        if (down && sm.connector_handle < 0 && (sm.feedback[0] != sm.feedback[2] || sm.feedback[1] != sm.feedback[3])) {
            p.setPen(QPen(Qt::black, 0, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(normalised(sm.feedback));
        }
        return;
    }
    if (is_variable_tool(tool) || tool == TOOL_AREA) {
        if (!sel.isNull()) {
            draw_frame(p, sel, sm.resize != 0);
            if (down) return;
        }
        QRect box;
        if (down) {
            box = normalised(sm.feedback);
        } else {
            const QPoint c = mapFromGlobal(QCursor::pos());
            // No preview appears when the pointer is outside the view or over the selection.
            if (!rect().contains(c) || sel.contains(c) || (c.x() <= 0 && c.y() <= 0)) return;
            if (tool == TOOL_AREA) {
                // The area tool has no default box, so it outlines the selection, and with none
                // the null box ends the method below.
                box = sel;
            } else {
                // The default box where a click here would place it.
                int32_t b[4];
                if (!host_sem_default_box(dev_, c.x(), c.y(), b)) return;
                box = rect_of(b);
            }
        }
        if (box.isNull()) return;
        p.setPen(QPen(QColor(down ? SEM_SELECT_RGB : SEM_OUTLINE_RGB), 0));
        p.setBrush(Qt::NoBrush);
        // A fifth of the height: 10 pixels for a box 50 high, used for the two inner lines of tool
        // 104 and the inner ellipse of tool 106.
        const int inset = static_cast<int>(box.height() * 0.2);
        if (tool == 103 || tool == TOOL_AREA) p.drawRect(box);
        else if (tool == 104) {
            p.drawRect(box);
            p.drawLine(box.left(), box.top() + inset, box.right(), box.top() + inset);
            p.drawLine(box.left(), box.bottom() - inset, box.right(), box.bottom() - inset);
        } else {
            p.drawEllipse(box);
            if (tool == 106) p.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
        }
        return;
    }
    if ((tool == TOOL_PATH || tool == TOOL_COV) && down && sm.connector_handle < 0 && sm.path_start >= 0) {
        const QPointF a(sm.feedback[0], sm.feedback[1]), b(sm.feedback[2], sm.feedback[3]);
        p.setPen(QPen(QColor(0, 255, 0), 2));
        p.drawLine(a, b);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 255, 0));
        const int zoom = sm.zoom > 0 ? sm.zoom : 100;
        arrowhead(p, a, b, zoom);
        // A covariance gets a head at both ends, a path only at its target.
        if (tool == TOOL_COV) arrowhead(p, b, a, zoom);
        return;
    }
    if (is_composite_tool(tool) && !sel.isNull()) draw_frame(p, sel, false);
}

void SemBuilderView::paintEvent(QPaintEvent *e)
{
    QPainter wp(this);
    const QRect r = e->rect().isEmpty() ? rect() : e->rect();
    // With no device, no frame, an unfinished page or a replay under way, only the workspace
    // colour is shown and nothing is rendered.
    if (!dev_ || !sem_frame_of(this) || !host_graph_page_done(dev_) || host_graph_replaying(dev_)) {
        wp.fillRect(r, QColor(WORKSPACE_RGB));
        return;
    }
    // An update this thin draws nothing.
    if (r.width() < 3 || r.height() < 3) return;
    if (rerender_ || host_graph_must_rerender(dev_)) {
        RenderNow();
        // Rendering runs host code, so the device is looked at again before it is used.
        if (!dev_) return;
    }
    unsigned char *data = nullptr;
    int w = 0, h = 0, stride = 0;
    if (!host_graph_backbuffer_pixels(dev_, &data, &w, &h, &stride)) {
        wp.fillRect(r, QColor(WORKSPACE_RGB));
        return;
    }
    // The overlays go onto a copy of the diagram, so that the back buffer
    // stays the diagram alone and a drag repaints without a render.
    compose_ = QImage(data, w, h, stride, QImage::Format_ARGB32_Premultiplied).copy();
    // Writes straight into the image's pixels, so it is done before a painter is opened on that
    // image.
    paintSelection(compose_);
    {
        // The block ends this painter before the image is drawn into the window.
        QPainter p(&compose_);
        paintOverlays(p);
    }
    wp.drawImage(r.topLeft(), compose_, r);
}

void SemBuilderView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !dev_ || !host_graph_page_done(dev_)) return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    // Marks a press that this view accepted. Moves with the button held and the release are
    // ignored without it, so a drag begun elsewhere has no effect here.
    host_sem_state(dev_).button_down = 1;
    const QPoint p = e->position().toPoint();
    host_sem_mouse_down(dev_, p.x(), p.y(), (e->modifiers() & Qt::ShiftModifier) != 0);
    update();
}

void SemBuilderView::mouseMoveEvent(QMouseEvent *e)
{
    if (!dev_) return;
    const bool button = (e->buttons() & Qt::LeftButton) != 0;
    if (button && !host_sem_state(dev_).button_down) return;
    const QPoint p = e->position().toPoint();
    host_sem_mouse_move(dev_, p.x(), p.y(), (e->modifiers() & Qt::ShiftModifier) != 0,
                      (e->modifiers() & Qt::ControlModifier) != 0, button);
    // The cursor the canvas asked for; the wait cursor while busy.
    static const Qt::CursorShape shapes[] = {Qt::ArrowCursor,   Qt::CrossCursor,   Qt::IBeamCursor,
                                             Qt::SizeAllCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::PointingHandCursor};
    // The code indexes the table above, so 2 gives the text cursor; anything outside 0 to 8 gives
    // the arrow.
    const int c = host_sem_state(dev_).cursor;
    setCursor(host_sem_state(dev_).busy ? Qt::WaitCursor : c >= 0 && c < 9 ? shapes[c] : Qt::ArrowCursor);
    update();
}

void SemBuilderView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !dev_ || !host_sem_state(dev_).button_down) return QWidget::mouseReleaseEvent(e);
    // Cleared before the host handles the release, so it already sees the button as up.
    host_sem_state(dev_).button_down = 0;
    const QPoint p = e->position().toPoint();
    host_sem_mouse_up(dev_, p.x(), p.y(), (e->modifiers() & Qt::ShiftModifier) != 0,
                    (e->modifiers() & Qt::ControlModifier) != 0);
    update();
}

void SemBuilderView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (!dev_ || e->button() != Qt::LeftButton || host_sem_state(dev_).tool != TOOL_POINTER) return;
    // The double click can interrupt an automatic scroll, so the timer and the canvas's own note
    // of it are both cleared.
    if (scroll_timer_) KillTimer(scroll_timer_);
    host_sem_state(dev_).scroll_timer = 0;
    host_sem_signal(host_graph_name(dev_), "SelectionsDlg", "", "");
}

void SemBuilderView::leaveEvent(QEvent *e)
{
    // The point (-1, -1) tells the canvas that the pointer is off it. A drag in progress is left
    // alone, since it may go on outside the window.
    if (dev_ && !host_sem_state(dev_).button_down) {
        const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
        host_sem_mouse_move(dev_, -1, -1, (m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0, false);
        update();
    }
    QWidget::leaveEvent(e);
}

void SemBuilderView::wheelEvent(QWheelEvent *e)
{
    if (!dev_) return;
    const QPoint d = e->angleDelta();
    if (e->modifiers() & Qt::ControlModifier) {
        if (d.y() != 0)
            if (SemBuilderFrame *f = sem_frame_of(this)) f->SetZoom(d.y() < 0 ? -2 : -1);
        e->accept();
        return;
    }
    const bool horizontal = d.x() != 0 && d.y() == 0;
    const int delta = horizontal ? d.x() : d.y();
    // An ordinary wheel notch is 120 units, so it scrolls three lines. A delta smaller than 40
    // gives zero and moves nothing.
    const int lines = delta / 40;
    if (lines != 0) {
        // A positive vertical delta scrolls up; a horizontal one right.
        const int target = scrollPos(horizontal) + (horizontal ? lines : -lines) * lineStep();
        Scroll(horizontal, 4, target);
    }
    e->accept();
}

void SemBuilderView::keyPressEvent(QKeyEvent *e)
{
    int dir = -1;
    switch (e->key()) {
    case Qt::Key_Left: dir = 0; break;
    case Qt::Key_Right: dir = 1; break;
    case Qt::Key_Up: dir = 2; break;
    case Qt::Key_Down: dir = 3; break;
    default: break;
    }
    if (dir < 0 || !dev_) return QWidget::keyPressEvent(e);
    host_sem_keydown(dev_, dir, (e->modifiers() & Qt::ShiftModifier) != 0, (e->modifiers() & Qt::ControlModifier) != 0);
    update();
}

// One line is a cell of the minor grid, and at least one pixel so that a step always has a length.
int SemBuilderView::lineStep() const
{
    if (!dev_) return 1;
    const int zoom = host_sem_state(dev_).zoom > 0 ? host_sem_state(dev_).zoom : 100;
    return std::max(1, static_cast<int>(sem_grid_spacing(zoom, gridDpi(), SEM_GRID_DIVISIONS)));
}

// The page origin is the negative of the scroll position: an origin of -30 means scrolled by 30.
int SemBuilderView::scrollPos(bool horizontal) const
{
    return dev_ ? -host_sem_state(dev_).page_origin[horizontal ? 0 : 1] : 0;
}

int SemBuilderView::scrollMax(bool horizontal) const
{
    if (!dev_) return 0;
    const int32_t *r = host_graph_draw_rect(dev_);
    const int page = horizontal ? r[2] - r[0] : r[3] - r[1];
    return std::max(0, page - (horizontal ? width() : height()));
}

// Carries out one request, limits the target to the page and returns the distance moved, which is
// 0 at either end or for an unknown request.
int SemBuilderView::Scroll(bool horizontal, int request, int pos)
{
    if (!dev_) return 0;
    const int cur = scrollPos(horizontal), client = horizontal ? width() : height();
    int next = cur;
    switch (request) {
    case 0: next = cur - lineStep(); break;
    case 1: next = cur + lineStep(); break;
    case 2: next = cur - client; break;
    case 3: next = cur + client; break;
    case 4: next = pos; break;
    case 6: next = 0; break;
    case 7: next = scrollMax(horizontal); break;
    default: return 0;
    }
    next = std::clamp(next, 0, scrollMax(horizontal));
    if (next == cur) return 0;
    // The page moves so that its edge lies at minus the position.
    const int i = horizontal ? 0 : 1;
    // Going from position 30 to 50 gives -50 - (-30) = -20. Both edges of the page shift by the
    // same amount, so its size and the scroll range stay as they were.
    const int shift = -next - host_sem_state(dev_).page_origin[i];
    host_sem_state(dev_).page_origin[i] = -next;
    host_graph_draw_rect(dev_)[i] += shift;
    host_graph_draw_rect(dev_)[i + 2] += shift;
    // The back buffer still holds the page at its old place, so an update alone would not show the
    // scroll.
    rerender_ = true;
    UpdateScrollBars();
    update();
    return next - cur;
}

// The interval decides the purpose: 1000 ms or more is the busy watch, anything shorter the
// scrolling during a drag. Each kind has one timer, and a new one replaces the old.
int SemBuilderView::StartTimer(int ms)
{
    const int id = startTimer(ms);
    if (ms >= 1000) {
        if (busy_timer_) killTimer(busy_timer_);
        busy_timer_ = id;
        busy_ticks_ = 0;
        // The first tick comes at once.
        busyTick();
    } else {
        if (scroll_timer_) killTimer(scroll_timer_);
        scroll_timer_ = id;
    }
    return id;
}

void SemBuilderView::KillTimer(int id)
{
    if (id <= 0) return;
    killTimer(id);
    // Forgetting the number keeps timerEvent and the destructor from using a timer that no longer
    // exists.
    if (id == scroll_timer_) scroll_timer_ = 0;
    if (id == busy_timer_) busy_timer_ = 0;
}

void SemBuilderView::busyTick()
{
    if (!dev_) return;
    // The count covers consecutive idle ticks only; a running kernel or a finished task starts it
    // again.
    if (sem_kernel_running() || !host_sem_state(dev_).busy) {
        busy_ticks_ = 0;
        return;
    }
    if (++busy_ticks_ <= BUSY_TICKS_ALLOWED) return;
    // The builder stayed busy with nothing running: the model never said
    // it was done.
    busy_ticks_ = 0;
    // Cleared before the message opens, so a tick that arrives while it is showing finds nothing
    // left to report.
    host_sem_set_busy(dev_, 0);
    gui_msgbox(3, window(),
               "Internal error w1211 occurred: the SEM Builder stayed busy while nothing was running.",
               "Please report the code w1211 to technical support.", nullptr);
}

void SemBuilderView::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == busy_timer_) {
        busyTick();
        return;
    }
    if (e->timerId() != scroll_timer_ || !dev_) return QWidget::timerEvent(e);
    const QPoint c = mapFromGlobal(QCursor::pos());
    if (!rect().contains(c)) host_sem_state(dev_).pointer_left = 1;
    const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
    // Repeats the pointer's position as a move with the button held, so scrolling goes on while
    // the mouse stays still.
    host_sem_mouse_move(dev_, c.x(), c.y(), (m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0, true);
    update();
}
