// The Caps Lock and Num Lock indicators of the status bars.
#include "ui/services/lock_keys.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <vector>

#if defined(KORVA_HAVE_XKBLIB)
#include <QtGui/qguiapplication_platform.h>
#endif

namespace {

// Keeps a list of labels in step with the keyboard locks. Registering a label stores it, puts one
// event filter on the application and sets the label at once. From then on key, focus and
// activation events reach the filter, which reads both locks with one query and passes the same
// bits to every label still alive. The list is shared by registration and refresh, and nothing
// unregisters a label: its destruction is noticed at the next refresh.
struct LockPane {
    QPointer<QLabel> pane;
    GuiLockKey key;
    GuiLockLook look;
    // Kept because a blanked label no longer holds the text to put back.
    QString lit;
};

std::vector<LockPane> &panes()
{
    static std::vector<LockPane> list;
    return list;
}

// Both locks in one question to the window system: bit 0 Caps, bit 1 Num
// (below: the X headers' names clash with Qt's).
unsigned lock_bits();

void show(const LockPane &p, unsigned bits)
{
    // With bits 2 (Num alone), a Caps pane shifts by 0 and gets 0, a Num pane shifts by 1 and gets
    // 1.
    const bool on = (bits >> (p.key == GUI_LOCK_CAPS ? 0 : 1)) & 1u;
    if (p.look == GUI_LOCK_GREYED) {
        if (p.pane->isEnabled() != on)
            p.pane->setEnabled(on);
    } else {
        const QString text = on ? p.lit : QString();
        if (p.pane->text() != text)
            p.pane->setText(text);
    }
}

void refresh()
{
    auto &list = panes();
    // Must come before the loop, since show() uses the label without a null check.
    list.erase(std::remove_if(list.begin(), list.end(), [](const LockPane &p) { return p.pane.isNull(); }),
               list.end());
    if (list.empty())
        return;
    const unsigned bits = lock_bits();
    for (const LockPane &p : list)
        show(p, bits);
}

// Watches the program's windows: a key event reaches its window once before
// the widget that takes it, so the state is asked once a key.
class LockWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (watched->isWindowType())
                refresh();
            break;
        case QEvent::FocusIn:
        case QEvent::WindowActivate:
        case QEvent::ApplicationStateChange:
            refresh();
            break;
        default:
            break;
        }
        // False lets the event go on to its receiver; the filter only observes.
        return false;
    }
};

void watch()
{
    // The application owns the watcher, so this turns null when the application is destroyed.
    static QPointer<LockWatch> watcher;
    if (!watcher && qApp) {
        watcher = new LockWatch(qApp);
        qApp->installEventFilter(watcher);
    }
}

}  // namespace

bool gui_lock_key_on(GuiLockKey key)
{
    return (lock_bits() >> (key == GUI_LOCK_CAPS ? 0 : 1)) & 1u;
}

void gui_lock_indicator(QLabel *pane, GuiLockKey key, GuiLockLook look)
{
    if (!pane)
        return;
    watch();
    LockPane p{pane, key, look, pane->text()};
    panes().push_back(p);
    show(p, lock_bits());
}

#if defined(KORVA_HAVE_XKBLIB)
#include <X11/XKBlib.h>
#endif

namespace {

#if defined(KORVA_HAVE_XKBLIB)
Display *x_display()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}
#endif

unsigned lock_bits()
{
#if defined(KORVA_HAVE_XKBLIB)
    Display *d = x_display();
    if (!d)
        return 0;
    static Display *asked = nullptr;
    static bool xkb = false;
    static Atom names[2] = {None, None};
    // The extension query and the atom lookups are done once per display, not at each key.
    if (asked != d) {
        asked = d;
        int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        xkb = XkbQueryExtension(d, &opcode, &event, &error, &major, &minor);
        names[0] = XInternAtom(d, "Caps Lock", False);
        names[1] = XInternAtom(d, "Num Lock", False);
    }
    if (!xkb)
        return 0;
    unsigned bits = 0;
    for (int i = 0; i < 2; ++i) {
        Bool on = False;
        // The index ties name to bit: both lit gives 1 | 2 = 3.
        if (names[i] != None && XkbGetNamedIndicator(d, names[i], nullptr, &on, nullptr, nullptr) && on)
            bits |= 1u << i;
    }
    return bits;
#else
    return 0;
#endif
}

}  // namespace
