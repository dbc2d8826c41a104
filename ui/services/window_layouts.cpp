// Saved layouts and the window layer's small window routines.
#include "ui/services/window_layouts.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_text_conv.h"

int layout_list(char (*names)[LAYOUT_NAME_SLOT], int capacity)
{
    std::vector<std::string> keys;
    if (settings_list(CPrefManager::LAYOUTS_SECTION, &keys, nullptr) != 0)
        return 0;
    static const char *const builtin[] = {"DefaultLayout", "NormalLayout", "CompactLayout", "_GraphEditorLayouts"};
    int count = 0;
    for (const std::string &k : keys) {
        if (k.compare(0, 2, "__") == 0)
            continue;
        if (std::any_of(std::begin(builtin), std::end(builtin), [&](const char *b) { return k == b; }))
            continue;
        if (names && count < capacity) {
            // Whole characters only: a name cut inside one would not name
            // its layout again.
            const std::string kept = gui_utf8_cut(k, LAYOUT_NAME_SLOT - 1);
            const size_t n = kept.size();
            std::memcpy(names[count], kept.data(), n);
            names[count][n] = '\0';
        }
        ++count;
    }
    return count;
}

void win_move(QWidget *w, int x, int y, int width, int height)
{
    if (!w)
        return;
    const QPoint at = (x == -1 && y == -1) ? w->pos() : QPoint(x, y);
    const QSize size = (width == -1 && height == -1) ? w->size() : QSize(width, height);
    w->move(at);
    w->resize(size);
    w->update();
}

void win_activate_next(QWidget *w)
{
    QWidget *main = gui_main_frame();
    QWidget *frame = w ? w->parentWidget() : nullptr;
    if (w && frame) {
        // Children are stacked in list order: the last is on top.
        std::vector<QWidget *> visible;
        for (QObject *o : frame->children())
            if (auto *c = qobject_cast<QWidget *>(o); c && c->isVisible() && !c->isWindow())
                visible.push_back(c);
        if (!visible.empty() && visible.back() == w) {
            if (visible.size() >= 2) {
                QWidget *next = visible[visible.size() - 2];
                next->raise();
                next->setFocus();
                return;
            }
            if (main)
                main->setFocus();
        }
    }
}

int propenum_proc(QObject *o, const char *name, void *data)
{
    (void)data;
    if (o && name)
        o->setProperty(name, QVariant());
    return 1;
}

int win_wheel_scroll(QWidget *w, unsigned long wparam)
{
    const int distance = (int16_t)(uint16_t)((wparam >> 16) & 0xFFFF);
    const int lines = distance / 40;
    QScrollBar *bar = qobject_cast<QScrollBar *>(w);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
        bar = area->verticalScrollBar();
    if (!bar)
        return 0;
    const QAbstractSlider::SliderAction step =
        lines > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    for (int i = 0; i < (lines < 0 ? -lines : lines); ++i)
        bar->triggerAction(step);
    return 0;
}

int win_virtual_screen(gui_rect *out)
{
    const std::vector<gui_monitor> list = gui_monitors();
    gui_rect all;
    bool first = true;
    for (const gui_monitor &m : list) {
        if (m.screen.width() <= 0 || m.screen.height() <= 0)
            continue;
        if (first) {
            all = m.screen;
            first = false;
        } else {
            all = {std::min(all.left, m.screen.left), std::min(all.top, m.screen.top),
                   std::max(all.right, m.screen.right), std::max(all.bottom, m.screen.bottom)};
        }
    }
    if (first || all.width() <= 0 || all.height() <= 0) {
        // The primary screen at the origin.
        if (list.empty() || list[0].screen.width() <= 0 || list[0].screen.height() <= 0)
            return 1;
        all = {0, 0, list[0].screen.width(), list[0].screen.height()};
    }
    if (out)
        *out = all;
    return 0;
}
