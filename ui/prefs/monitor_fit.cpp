// Keeping windows on screen: the monitors' work areas, the screen-size
// tests and the fitting of stored and cascaded rectangles.
#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/prefs/pref_manager.h"

namespace {

struct monitor_list {
    std::vector<gui_monitor> list;
    double scale = 1.0;
};
monitor_list overridden;

gui_rect from_qrect(const QRect &r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

std::vector<gui_monitor> monitors() { return gui_monitors(); }

}  // namespace

std::vector<gui_monitor> gui_monitors()
{
    if (!overridden.list.empty())
        return overridden.list;
    std::vector<gui_monitor> out;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        for (QScreen *s : QGuiApplication::screens())
            out.push_back({from_qrect(s->geometry()), from_qrect(s->availableGeometry())});
    // The primary screen first.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        for (size_t i = 1; i < out.size(); ++i)
            if (QGuiApplication::screens()[(qsizetype)i] == QGuiApplication::primaryScreen())
                std::swap(out[0], out[i]);
    return out;
}

namespace {

// The scale from 96 DPI of the primary screen (1 at 96 DPI and below).
double dpi_scale()
{
    if (!overridden.list.empty())
        return overridden.scale;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return 1.0;
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    return dpi > 96.0 ? dpi / 96.0 : 1.0;
}

int64_t overlap(const gui_rect &a, const gui_rect &b)
{
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

int64_t distance(const gui_rect &a, const gui_rect &b)
{
    const int64_t dx = a.right <= b.left ? b.left - a.right : b.right <= a.left ? a.left - b.right : 0;
    const int64_t dy = a.bottom <= b.top ? b.top - a.bottom : b.bottom <= a.top ? a.top - b.bottom : 0;
    return dx * dx + dy * dy;
}

// The work area of the monitor nearest to r: the one it overlaps most,
// else the closest; false when no monitor is known.
bool nearest_work_area(const gui_rect &r, gui_rect *work)
{
    const std::vector<gui_monitor> list = monitors();
    if (list.empty())
        return false;
    size_t best = 0;
    int64_t best_overlap = -1, best_distance = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const int64_t o = overlap(r, list[i].screen), d = distance(r, list[i].screen);
        if (o > best_overlap || (o == 0 && best_overlap == 0 && d < best_distance)) {
            best = i;
            best_overlap = o;
            best_distance = d;
        }
    }
    *work = list[best].work;
    return true;
}

// One axis of a placement: pushed back inside [lo, hi) from the far edge,
// then started at lo when it begins before it (never past hi).
void fit_axis(int32_t *a, int32_t *b, int32_t lo, int32_t hi)
{
    if (*b > hi) {
        *a -= *b - hi;
        *b = hi;
    }
    if (*a < lo) {
        const int32_t size = *b - *a;
        *a = lo;
        *b = std::min(lo + size, hi);
    }
}

// One axis of a cascaded rectangle: past the far edge it starts again at
// lo + d with the reference's size; before lo it starts at lo.
void cascade_axis(int32_t *a, int32_t *b, int32_t ref_size, int32_t lo, int32_t hi, int32_t d)
{
    if (*b > hi) {
        *a = lo + d;
        *b = *a + ref_size;
    }
    if (*a < lo) {
        const int32_t size = *b - *a;
        *a = lo;
        *b = std::min(lo + size, hi);
    }
}

}  // namespace

void gui_monitors_override(const gui_monitor *list, int count, double scale)
{
    overridden.list.assign(list, list + (count > 0 && list ? count : 0));
    overridden.scale = scale;
}

bool gui_is_small_screen()
{
    const std::vector<gui_monitor> list = monitors();
    if (list.empty())
        return false;
    const double s = dpi_scale();
    return list[0].screen.width() <= 1024 * s && list[0].screen.height() <= 720 * s;
}

bool gui_is_large_screen()
{
    const std::vector<gui_monitor> list = monitors();
    if (list.empty())
        return false;
    const double s = dpi_scale();
    return list[0].screen.width() >= 1280 * s && list[0].screen.height() >= 1024 * s;
}

void gui_fit_placement_to_monitor(gui_placement *p)
{
    if (!p)
        return;
    gui_rect work;
    if (!nearest_work_area(p->normal, &work))
        return;
    fit_axis(&p->normal.left, &p->normal.right, work.left, work.right);
    fit_axis(&p->normal.top, &p->normal.bottom, work.top, work.bottom);
}

namespace {
QMargins frame_of(const QWidget *w);
}  // namespace

void gui_fit_rect_to_monitor(const gui_rect &ref, gui_rect *out)
{
    if (!out)
        return;
    const double s = dpi_scale();
    const int32_t d = (int32_t)std::lround(25 * s);
    // The rectangles are the windows' client areas; the cascade is worked
    // out on the whole windows, the frame the window manager gives the
    // program's windows included, as the work area holds them.
    QMargins m = frame_of(nullptr);
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        m = QMargins();
    const gui_rect outer{ref.left - m.left(), ref.top - m.top(), ref.right + m.right(), ref.bottom + m.bottom()};
    gui_rect r{outer.left + d, outer.top + d, outer.right + d, outer.bottom + d};
    gui_rect work;
    if (nearest_work_area(outer, &work)) {
        cascade_axis(&r.left, &r.right, outer.width(), work.left, work.right, d);
        cascade_axis(&r.top, &r.bottom, outer.height(), work.top, work.bottom, d);
    }
    *out = {r.left + m.left(), r.top + m.top(), r.right - m.right(), r.bottom - m.bottom()};
}

namespace {

QMargins frame_margins(const QWidget *w)
{
    if (!w || !w->isWindow() || !w->isVisible())
        return QMargins();
    const QRect f = w->frameGeometry(), g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// The frame the window manager gives w: its own once it is framed, else
// that of another framed window of the program (the frames are alike).
QMargins frame_of(const QWidget *w)
{
    QMargins m = frame_margins(w);
    if (!m.isNull() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return m;
    for (const QWidget *t : QApplication::topLevelWidgets()) {
        if (t == w || (t->windowFlags() & Qt::Popup) == Qt::Popup)
            continue;
        m = frame_margins(t);
        if (!m.isNull() && m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0)
            return m;
    }
    return QMargins();
}

}  // namespace

void gui_fit_window_rect(const QWidget *w, gui_rect *r)
{
    if (!r)
        return;
    QMargins m = frame_of(w);
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        m = QMargins();
    gui_rect outer{r->left - m.left(), r->top - m.top(), r->right + m.right(), r->bottom + m.bottom()};
    gui_rect work;
    if (!nearest_work_area(outer, &work))
        return;
    fit_axis(&outer.left, &outer.right, work.left, work.right);
    fit_axis(&outer.top, &outer.bottom, work.top, work.bottom);
    *r = {outer.left + m.left(), outer.top + m.top(), outer.right - m.right(), outer.bottom - m.bottom()};
    // A work area smaller than the frame leaves no room: the window keeps
    // the smallest rectangle that can hold one.
    if (r->width() < GUI_PLACEMENT_MIN_SIDE)
        r->right = r->left + GUI_PLACEMENT_MIN_SIDE;
    if (r->height() < GUI_PLACEMENT_MIN_SIDE)
        r->bottom = r->top + GUI_PLACEMENT_MIN_SIDE;
}
