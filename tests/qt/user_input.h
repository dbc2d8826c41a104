// Driving the desktop's windows as a user does: mouse clicks and keys sent
// to the widgets a user touches (the menu bar, the menu that opened, a
// toolbar's button, a context menu), never a call of the action or of the
// handler behind it. An item chosen here goes the way a click goes: the
// menu's release handler activates the item and tells the menus and the bar
// that opened it, so a command wired to a signal that a click never reaches
// stays dead here too.
//
// Under Xvfb, ui_x_click and ui_x_keys send the events through the X server
// itself (xdotool), so that they arrive as a user's do: through the
// window system, the platform plugin and Qt's own dispatch.
//
// An item that opens a modal window does not return from its click until
// that window closes: arrange its answer first (qt_when_modal).
#pragma once
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDrag>
#include <QCompleter>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

// An item's caption as a user reads it: no "&" markers, no shortcut text
// after a tab.
inline QString ui_caption(const QAction *a)
{
    QString t = a->text();
    const int tab = t.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        t.truncate(tab);
    t.replace(QLatin1String("&&"), QLatin1String("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}

// The actions from a bar's top menu down to item (the top menu's action on
// the bar first, item last); empty when the bar does not lead to it.
inline QList<QAction *> ui_menu_path(QMenuBar *bar, QAction *item)
{
    // Each menu is looked into once: a submenu that several menus hold
    // is reached through the first of them.
    QList<QMenu *> seen;
    std::function<bool(QMenu *, QList<QAction *> &)> down = [&](QMenu *m, QList<QAction *> &path) {
        for (QAction *a : m->actions()) {
            if (a == item) {
                path << a;
                return true;
            }
            if (QMenu *sub = a->menu(); sub && !seen.contains(sub)) {
                seen << sub;
                path << a;
                if (down(sub, path))
                    return true;
                path.removeLast();
            }
        }
        return false;
    };
    for (QAction *top : bar->actions()) {
        QList<QAction *> path{top};
        if (top == item)
            return path;
        if (top->menu() && down(top->menu(), path))
            return path;
    }
    return {};
}

// The item reached from the bar by its captions (as ui_caption gives
// them), or null.
inline QAction *ui_menu_item(QMenuBar *bar, const QStringList &captions)
{
    QList<QAction *> level = bar->actions();
    QAction *found = nullptr;
    for (const QString &c : captions) {
        found = nullptr;
        for (QAction *a : level)
            if (!a->isSeparator() && ui_caption(a) == c) {
                found = a;
                break;
            }
        if (!found)
            return nullptr;
        level = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

// The menu a click on the bar's (or a menu's) action opened, once it shows.
inline QMenu *ui_wait_menu(QAction *opener)
{
    QMenu *m = opener ? opener->menu() : nullptr;
    if (!m)
        return nullptr;
    for (int i = 0; i < 1000 && !m->isVisible(); ++i)
        QTest::qWait(20);
    return m->isVisible() ? m : nullptr;
}

// Clicks the top menu's caption on the bar; the menu that opened, or null.
inline QMenu *ui_click_bar(QMenuBar *bar, QAction *top)
{
    const QRect g = bar->actionGeometry(top);
    if (!bar->isVisible() || !g.isValid() || !top->isEnabled())
        return nullptr;
    QTest::mouseMove(bar, g.center());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, g.center());
    return ui_wait_menu(top);
}

// Clicks an item of the open menu: a submenu's caption opens it (returned),
// a command item is chosen (null returned). False in *ok when the item is
// not drawn or cannot be clicked.
inline QMenu *ui_click_in_menu(QMenu *menu, QAction *item, bool *ok = nullptr)
{
    const QRect g = menu ? menu->actionGeometry(item) : QRect();
    const bool can = menu && menu->isVisible() && g.isValid() && item->isVisible() && item->isEnabled();
    if (ok)
        *ok = can;
    if (!can)
        return nullptr;
    QTest::mouseMove(menu, g.center());
    if (item->menu()) {
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, g.center());
        return ui_wait_menu(item);
    }
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, g.center());
    return nullptr;
}

// The action of a menu by its caption (as ui_caption gives it), or "#n"
// for the n-th item that is not a separator (a list filled as the menu
// opens); null when there is none.
inline QAction *ui_menu_entry(const QList<QAction *> &actions, const QString &caption)
{
    int nth = 0;
    const int wanted = caption.startsWith(QLatin1Char('#')) ? caption.mid(1).toInt() : 0;
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        if (wanted ? ++nth == wanted : ui_caption(a) == caption)
            return a;
    }
    return nullptr;
}

// Chooses an item from the bar with the mouse by its captions: the top
// menu's, each submenu's, the item's; each looked up in the menu as it
// opened. False when a step could not be taken (no such item, hidden,
// greyed).
inline bool ui_click_menu_path(QMenuBar *bar, const QStringList &captions)
{
    if (captions.isEmpty())
        return false;
    QAction *top = ui_menu_entry(bar->actions(), captions.first());
    QMenu *open = top ? ui_click_bar(bar, top) : nullptr;
    for (int i = 1; i < captions.size(); ++i) {
        QAction *a = open ? ui_menu_entry(open->actions(), captions[i]) : nullptr;
        if (!a)
            return false;
        bool ok = false;
        open = ui_click_in_menu(open, a, &ok);
        if (!ok)
            return false;
    }
    return captions.size() > 1 || open;
}

// The same for an item given by its action.
inline bool ui_click_menu_item(QMenuBar *bar, QAction *item)
{
    const QList<QAction *> path = ui_menu_path(bar, item);
    if (path.isEmpty())
        return false;
    QMenu *open = ui_click_bar(bar, path.first());
    if (path.size() == 1)
        return open != nullptr;
    for (int i = 1; i < path.size(); ++i) {
        if (!open)
            return false;
        bool ok = false;
        open = ui_click_in_menu(open, path[i], &ok);
        if (!ok)
            return false;
    }
    return true;
}

// Walks the open menu with the arrow keys until item is the active one.
inline bool ui_key_to(QMenu *menu, QAction *item)
{
    for (int i = 0; i <= 2 * menu->actions().size() + 2; ++i) {
        if (menu->activeAction() == item)
            return true;
        QTest::keyClick(menu, Qt::Key_Down);
    }
    return menu->activeAction() == item;
}

// Chooses an item with the keyboard by its captions (as
// ui_click_menu_path takes them): Alt and the top menu's underlined letter
// on the window, then the arrow keys down each menu (Right into a submenu)
// and Return. The window must be the active one.
inline bool ui_key_menu_path(QMenuBar *bar, const QStringList &captions)
{
    QAction *top = captions.isEmpty() ? nullptr : ui_menu_entry(bar->actions(), captions.first());
    const QString text = top ? top->text() : QString();
    const int amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= text.size() || captions.size() < 2)
        return false;
    const QChar letter = text.at(amp + 1).toUpper();
    QTest::keyClick(bar->window(), static_cast<Qt::Key>(letter.unicode()), Qt::AltModifier);
    QMenu *open = ui_wait_menu(top);
    for (int i = 1; i < captions.size(); ++i) {
        QAction *a = open ? ui_menu_entry(open->actions(), captions[i]) : nullptr;
        if (!a || !a->isEnabled() || !ui_key_to(open, a))
            return false;
        if (a->menu()) {
            QTest::keyClick(open, Qt::Key_Right);
            open = ui_wait_menu(a);
        } else {
            QTest::keyClick(open, Qt::Key_Return);
        }
    }
    return true;
}

// The same for an item given by its action.
inline bool ui_key_menu_item(QMenuBar *bar, QAction *item)
{
    QStringList captions;
    for (QAction *a : ui_menu_path(bar, item))
        captions << ui_caption(a);
    return ui_key_menu_path(bar, captions);
}

// Closes every menu left open (Escape to each, innermost first).
inline void ui_close_menus()
{
    for (int i = 0; i < 10; ++i) {
        QWidget *p = QApplication::activePopupWidget();
        if (!p)
            return;
        QTest::keyClick(p, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
}

// Clicks the toolbar's button of the action; false when it is not drawn
// or greyed.
inline bool ui_click_tool(QToolBar *bar, QAction *a)
{
    QWidget *w = bar ? bar->widgetForAction(a) : nullptr;
    if (!w || !w->isVisible() || !w->isEnabled())
        return false;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 3, w->height() / 2));
    return true;
}

// The button a toolbar shows for the action, when one is on screen.
inline QToolButton *ui_button_of(QAction *a)
{
    for (QObject *o : a->associatedObjects())
        if (auto *b = qobject_cast<QToolButton *>(o); b && b->isVisible() && b->defaultAction() == a)
            return b;
    return nullptr;
}

// Clicks the toolbar button of the action (found on whichever bar shows
// it); false when none is on screen or it is greyed.
inline bool ui_click_button_of(QAction *a)
{
    QToolButton *b = ui_button_of(a);
    if (!b || !b->isEnabled())
        return false;
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(b->width() / 3, b->height() / 2));
    return true;
}

// Opens the tool button's menu as a user does (the button, or its arrow
// for a button with a separate one) and clicks the item of the menu chosen
// by pick once it shows (the menu is filled as it opens); false when the
// menu did not show or the item could not be clicked.
inline bool ui_click_button_menu_item(QToolButton *b, const std::function<QAction *(QMenu *)> &pick)
{
    QMenu *m = b ? b->menu() : nullptr;
    if (!m || !b->isVisible() || !b->isEnabled())
        return false;
    bool clicked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!m->isVisible())
            return;
        poll.stop();
        QAction *a = pick(m);
        const QRect g = a ? m->actionGeometry(a) : QRect();
        if (a && a->isEnabled() && g.isValid()) {
            QTest::mouseMove(m, g.center());
            QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, g.center());
            clicked = true;
        } else {
            m->close();
        }
    });
    poll.start();
    // The menu's loop runs inside the press; the timer picks the item.
    const QPoint at = b->popupMode() == QToolButton::MenuButtonPopup ? QPoint(b->width() - 3, b->height() / 2)
                                                                     : QPoint(b->width() / 2, b->height() / 2);
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, at);
    for (int i = 0; i < 1000 && poll.isActive(); ++i)
        QTest::qWait(20);
    poll.stop();
    if (m->isVisible())
        m->close();
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, at);
    return clicked;
}

// Pops up a context menu at the widget's point as a right click would
// show it, and clicks its item (the menu runs its own loop, as a context
// menu does); false when the item could not be clicked.
inline bool ui_click_popup_item(QMenu *menu, QAction *item, QWidget *at_widget = nullptr, QPoint at = QPoint(10, 10))
{
    bool clicked = false;
    QTimer::singleShot(0, menu, [&] {
        for (int i = 0; i < 1000 && !menu->isVisible(); ++i)
            QTest::qWait(20);
        const QRect g = menu->actionGeometry(item);
        if (menu->isVisible() && item->isEnabled() && g.isValid()) {
            QTest::mouseMove(menu, g.center());
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, g.center());
            clicked = true;
        }
        if (menu->isVisible())
            menu->close();
    });
    menu->exec(at_widget ? at_widget->mapToGlobal(at) : at);
    return clicked;
}

// Clicks the button with the mouse where a user clicks it; false when it
// is not on screen or greyed (a click then does nothing).
inline bool ui_click_button(QAbstractButton *b)
{
    if (!b || !b->isVisible() || !b->isEnabled())
        return false;
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    return true;
}

// Types the text into the field as a user replaces what it holds: a click
// in it, Ctrl+A, the keys; false when it is not on screen or greyed.
inline bool ui_type_into(QLineEdit *e, const QString &text)
{
    if (!e || !e->isVisible() || !e->isEnabled())
        return false;
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, e->rect().center());
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, text);
    return true;
}

// Chooses entry i of the combo box as a user does: a click on the box
// opens its list, a click on the entry chooses it; false when the box is
// not on screen, greyed, or the list did not open.
inline bool ui_choose_in_combo(QComboBox *box, int i)
{
    if (!box || !box->isVisible() || !box->isEnabled() || i < 0 || i >= box->count())
        return false;
    // An editable box opens its list from the arrow beside its field.
    QPoint at = box->rect().center();
    if (box->isEditable()) {
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = true;
        at = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box).center();
    }
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
    QAbstractItemView *list = box->view();
    for (int n = 0; n < 1000 && !list->isVisible(); ++n)
        QTest::qWait(20);
    if (!list->isVisible())
        return false;
    // The list takes no release for a double-click's time after it opens
    // (the release of the click that opened it).
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // A long list is scrolled to the entry, as a user scrolls to it.
    const QModelIndex entry = box->model()->index(i, box->modelColumn());
    list->scrollTo(entry);
    const QRect shown = list->visualRect(entry);
    QTest::mouseMove(list->viewport(), shown.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, shown.center());
    for (int n = 0; n < 1000 && list->isVisible(); ++n)
        QTest::qWait(20);
    return !list->isVisible();
}

// Puts the text on the clipboard and pastes it into the widget that has
// the keyboard with Ctrl+V, as a user brings in text no key types.
inline void ui_paste_into(QWidget *w, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

// Enters the text into the widget a user types into: its printable runs
// typed key by key (a character beyond ASCII as the key of a keyboard
// layout that has it: a key event carrying the character), its control
// characters (CR, LF, NUL and the others, which no key types as text)
// pasted from the clipboard.
inline void ui_enter_text(QWidget *w, const QString &text)
{
    auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; };
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i;
        const bool ctl = control(text[i]);
        while (j < text.size() && control(text[j]) == ctl)
            ++j;
        if (ctl) {
            ui_paste_into(w, text.mid(i, j - i));
        } else {
            for (qsizetype k = i; k < j; ++k) {
                const qsizetype n = text[k].isHighSurrogate() && k + 1 < j ? 2 : 1;
                if (text[k].unicode() < 0x80)
                    QTest::keyClick(w, text[k].toLatin1());
                else
                    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text.mid(k, n), Qt::NoModifier);
                k += n - 1;
            }
        }
        i = j;
    }
}

// ---------------------------------------------------------------- X events

// Whether xdotool is there to send X events (only under a real X server).
inline bool ui_x_available()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

// Runs xdotool with the arguments while this program keeps serving its
// events (the X events it sends come back here); false when it failed.
inline bool ui_xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    // A loaded machine may take seconds to run it; 20 s at most.
    for (int i = 0; i < 2000 && p.state() != QProcess::NotRunning; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        p.waitForFinished(10);
    }
    QCoreApplication::processEvents();
    return p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The frame the window manager put around the window (its left, right,
// top and bottom widths), as it tells the X server; false until it has.
inline bool ui_x_frame_extents(QWidget *w, int *left, int *right, int *top)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                      QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!p.waitForFinished(5000))
        return false;
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    const int eq = out.indexOf(QLatin1Char('='));
    const QStringList v = eq < 0 ? QStringList() : out.mid(eq + 1).split(QLatin1Char(','));
    if (v.size() < 4)
        return false;
    *left = v[0].trimmed().toInt();
    *right = v[1].trimmed().toInt();
    *top = v[2].trimmed().toInt();
    return *top > 4;
}

// What xprop says of a window's property (of the root window's for the
// id 0), as text; "" when it could not be read.
inline QString ui_x_prop(WId window, const QString &property)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), window ? QStringList{QStringLiteral("-id"), QString::number(window), property}
                                            : QStringList{QStringLiteral("-root"), property});
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// The window ids that a property's text lists after its "#" or "=".
inline QList<WId> ui_x_ids(const QString &text)
{
    QList<WId> out;
    const qsizetype from = std::max(text.indexOf(QLatin1Char('#')), text.indexOf(QLatin1Char('=')));
    if (from < 0)
        return out;
    for (const QString &part : text.mid(from + 1).split(QLatin1Char(','))) {
        bool ok = false;
        const WId id = (WId)part.trimmed().section(QLatin1Char(' '), -1).toULongLong(&ok, 16);
        if (ok)
            out << id;
    }
    return out;
}

// The window the window manager was told a window belongs to
// (WM_TRANSIENT_FOR), 0 for none.
inline WId ui_x_transient_for(QWidget *w)
{
    const QList<WId> ids = ui_x_ids(ui_x_prop(w->winId(), QStringLiteral("WM_TRANSIENT_FOR")));
    return ids.isEmpty() ? 0 : ids.first();
}

// The managed windows bottom to top, as the window manager stacks them.
inline QList<WId> ui_x_stacking() { return ui_x_ids(ui_x_prop(0, QStringLiteral("_NET_CLIENT_LIST_STACKING"))); }

// Where the X server has the top-level window now: the screen point of its
// client area's corner; false when it could not be read.
inline bool ui_x_window_origin(QWidget *top, QPoint *at)
{
    // xwininfo's absolute corner (xdotool's getwindowgeometry adds the
    // window's place inside the manager's frame a second time).
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(top->winId())});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return false;
    bool x_ok = false, y_ok = false;
    int x = 0, y = 0;
    for (const QString &line : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("Absolute upper-left X:")))
            x = t.section(QLatin1Char(':'), 1).trimmed().toInt(&x_ok);
        else if (t.startsWith(QLatin1String("Absolute upper-left Y:")))
            y = t.section(QLatin1Char(':'), 1).trimmed().toInt(&y_ok);
    }
    if (!x_ok || !y_ok)
        return false;
    *at = QPoint(x, y);
    return true;
}

// The screen point of the widget's point where the X server shows it, and
// so where a user sees it. Qt learns where the window manager put a window
// (a dialog just mapped, a pane just floated into a window of its own, a
// window the manager moved) only from the manager's notice, which a loaded
// machine brings late or, for a pane floated where it stood, not at all:
// a point worked out from Qt's idea of the place lies beside the widget,
// and a click there goes to whatever stands there instead.
inline QPoint ui_x_screen_point(QWidget *w, QPoint at)
{
    QWidget *top = w->window();
    QPoint origin;
    if (top->windowHandle() && ui_x_window_origin(top, &origin))
        return origin + w->mapTo(top, at);
    return w->mapToGlobal(at);
}

// Moves a top-level window and waits until the X server shows it where Qt
// places it: the window manager moves it when it gets to the request, and
// a click aimed from the server's place before then lands beside it.
inline bool ui_x_move(QWidget *top, QPoint to)
{
    top->move(to);
    return QTest::qWaitFor(
        [top] {
            QPoint origin;
            return ui_x_window_origin(top, &origin) && origin == top->geometry().topLeft();
        },
        20000);
}

// Moves the X pointer to the screen point and waits until it is there.
// xdotool's --sync waits for the pointer to move, so a pointer already
// there is left alone (it would keep xdotool waiting for some 15 seconds).
inline bool ui_x_pointer_to(QPoint g)
{
    if (QCursor::pos() == g)
        return true;
    return ui_xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(g.x()),
                       QString::number(g.y())});
}

// Clicks the close box that the window manager drew at the right end of
// the window's title bar, through the X server; the frame is read from
// the server, which knows it before Qt's geometry does.
inline bool ui_x_click_close_box(QWidget *w)
{
    int left = 0, right = 0, top = 0;
    if (!QTest::qWaitFor([&] { return ui_x_frame_extents(w, &left, &right, &top); }, 20000))
        return false;
    const QPoint corner = ui_x_screen_point(w, QPoint(0, 0));
    const QPoint at(corner.x() + w->width() - 1 + right - 10, corner.y() - top / 2);
    if (!ui_x_pointer_to(at))
        return false;
    QTest::qWait(50);
    return ui_xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// Moves the X pointer to the widget's point and clicks the left button
// there, through the X server.
inline bool ui_x_click(QWidget *w, QPoint at)
{
    if (!ui_x_pointer_to(ui_x_screen_point(w, at)))
        return false;
    QTest::qWait(50);
    return ui_xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// Waits until the top-level window has the keyboard focus, as a user does
// before typing into it: a window the manager has not focused within a
// few seconds (a loaded machine maps and focuses late, and its focus
// rules may keep a window from taking the focus by itself) is clicked on
// the middle of its title bar, through the X server, and waited on again;
// false when it has no focus after 30 seconds.
inline bool ui_x_activate(QWidget *w)
{
    QWidget *top = w->window();
    for (int round = 0; round < 6; ++round) {
        if (QTest::qWaitFor([top] { return top->isActiveWindow(); }, 5000))
            return true;
        int left = 0, right = 0, bar = 0;
        if (!ui_x_frame_extents(top, &left, &right, &bar))
            continue;
        const QPoint corner = ui_x_screen_point(top, QPoint(0, 0));
        if (ui_x_pointer_to(QPoint(corner.x() + top->width() / 2, corner.y() - bar / 2)))
            ui_xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }
    return top->isActiveWindow();
}

// Double-clicks the left button at the widget's point, through the X
// server.
inline bool ui_x_double_click(QWidget *w, QPoint at)
{
    if (!ui_x_pointer_to(ui_x_screen_point(w, at)))
        return false;
    QTest::qWait(50);
    return ui_xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                       QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
}

// Drags with the X pointer from one point of the widget to another: the
// press, the moves that start the drag (one past the start distance), the
// moves over the target and the release there. The drag runs its own loop
// that follows the X pointer, so the moves over the target are sent once
// the QDrag object exists (a child of source). False when no drag started
// or it did not end.
inline bool ui_x_drag(QWidget *w, QObject *source, QPoint from, QPoint to)
{
    auto move_to = [w](QPoint at) {
        return ui_x_pointer_to(ui_x_screen_point(w, at));
    };
    bool began = false, released = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!source->findChild<QDrag *>())
            return;
        poll.stop();
        began = true;
        move_to((from + to) / 2);
        QTest::qWait(50);
        move_to(to);
        QTest::qWait(50);
        move_to(to + QPoint(2, 0));
        QTest::qWait(50);
        released = ui_xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    });
    poll.start();
    if (!move_to(from) || !ui_xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    for (int dy = 2; dy <= QApplication::startDragDistance() + 12 && !began; dy += 4)
        move_to(from + QPoint(0, dy));
    (void)QTest::qWaitFor([&] { return began; }, 20000);
    poll.stop();
    if (!began) {
        ui_xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return false;
    }
    return released && QTest::qWaitFor([source] { return !source->findChild<QDrag *>(); }, 20000);
}

// Types key names (xdotool's: "alt+h", "Down", "Return") to the window
// that has the X focus, one at a time.
inline bool ui_x_keys(const QStringList &keys)
{
    for (const QString &k : keys) {
        if (!ui_xdotool({QStringLiteral("key"), k}))
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Chooses the item from the bar with the X pointer: each caption on the
// way clicked through the X server.
inline bool ui_x_click_menu_item(QMenuBar *bar, QAction *item)
{
    const QList<QAction *> path = ui_menu_path(bar, item);
    if (path.isEmpty() || !ui_x_click(bar, bar->actionGeometry(path.first()).center()))
        return false;
    QMenu *open = ui_wait_menu(path.first());
    for (int i = 1; i < path.size(); ++i) {
        if (!open)
            return false;
        const QRect g = open->actionGeometry(path[i]);
        if (!g.isValid() || !ui_x_click(open, g.center()))
            return false;
        open = path[i]->menu() ? ui_wait_menu(path[i]) : nullptr;
    }
    return true;
}

// Chooses an item with the keyboard through the X server: Alt and the top
// menu's letter, Down until the item is the active one (Right into a
// submenu), Return.
inline bool ui_x_key_menu_path(QMenuBar *bar, const QStringList &captions)
{
    QAction *top = captions.isEmpty() ? nullptr : ui_menu_entry(bar->actions(), captions.first());
    const QString text = top ? top->text() : QString();
    const int amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= text.size() || captions.size() < 2)
        return false;
    if (!ui_x_keys({QStringLiteral("alt+") + text.at(amp + 1).toLower()}))
        return false;
    QMenu *open = ui_wait_menu(top);
    for (int i = 1; i < captions.size(); ++i) {
        QAction *a = open ? ui_menu_entry(open->actions(), captions[i]) : nullptr;
        if (!a || !a->isEnabled())
            return false;
        for (int n = 0; open->activeAction() != a && n <= 2 * open->actions().size() + 2; ++n)
            if (!ui_x_keys({QStringLiteral("Down")}))
                return false;
        if (open->activeAction() != a)
            return false;
        if (a->menu()) {
            if (!ui_x_keys({QStringLiteral("Right")}))
                return false;
            open = ui_wait_menu(a);
        } else if (!ui_x_keys({QStringLiteral("Return")})) {
            return false;
        }
    }
    return true;
}

// The same with the X pointer, by captions.
inline bool ui_x_click_menu_path(QMenuBar *bar, const QStringList &captions)
{
    QAction *top = captions.isEmpty() ? nullptr : ui_menu_entry(bar->actions(), captions.first());
    if (!top)
        return false;
    // A click the window system took before the bar was ready opens
    // nothing: the caption is clicked again then, as a user would.
    QMenu *open = nullptr;
    for (int tries = 0; tries < 3 && !open; ++tries) {
        if (!ui_x_click(bar, bar->actionGeometry(top).center()))
            return false;
        QMenu *m = top->menu();
        for (int i = 0; m && i < 350 && !m->isVisible(); ++i)
            QTest::qWait(20);
        open = m && m->isVisible() ? m : nullptr;
    }
    for (int i = 1; i < captions.size(); ++i) {
        QAction *a = open ? ui_menu_entry(open->actions(), captions[i]) : nullptr;
        const QRect g = a ? open->actionGeometry(a) : QRect();
        if (!a || !a->isEnabled() || !g.isValid() || !ui_x_click(open, g.center()))
            return false;
        open = a->menu() ? ui_wait_menu(a) : nullptr;
    }
    return true;
}

// Opens the widget's context menu as a user does, a right click at the
// point, and clicks the menu's item with the caption (as ui_menu_entry
// takes it) once the menu shows; false when no menu showed or the item
// could not be clicked. The menu runs its own loop inside the click. The
// click goes to the widget's window, as the window system delivers it, so
// that Qt turns it into the context-menu request a real click gives.
inline bool ui_context_menu_choose(QWidget *w, QPoint at, const QString &caption)
{
    bool clicked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        QAction *item = ui_menu_entry(menu->actions(), caption);
        const QRect g = item ? menu->actionGeometry(item) : QRect();
        if (item && item->isEnabled() && g.isValid()) {
            QTest::mouseMove(menu, g.center());
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, g.center());
            clicked = true;
        } else {
            menu->close();
        }
    });
    poll.start();
    QWindow *win = w->window()->windowHandle();
    if (win)
        QTest::mouseClick(win, Qt::RightButton, Qt::NoModifier, w->mapTo(w->window(), at));
    for (int i = 0; win && i < 1000 && poll.isActive(); ++i)
        QTest::qWait(20);
    poll.stop();
    ui_close_menus();
    return clicked;
}


// Files dragged from a file manager and dropped on the widget: the drag's
// entry and the drop, as the window system hands them to the widget (no
// test can drive a drag between programs); whether the widget took the
// drag's entry.
inline bool ui_drop_files(QWidget *target, const QStringList &paths, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, mods);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, mods);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted();
}

// Clicks the header of the view's column with the mouse (shown first when
// the test holds the view unshown); false when the column is not on screen.
inline bool ui_click_header(QAbstractItemView *view, QHeaderView *header, int column)
{
    QWidget *w = view ? view->window() : nullptr;
    if (w && !w->isVisible()) {
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            return false;
    }
    if (!header || header->isSectionHidden(column) || !header->isVisible())
        return false;
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    return true;
}

// ------------------------------------------------------ windows and checks

// Shows the window as it opens for a user and waits until it is on the
// screen, where clicks and keys reach it; false when it did not show.
inline bool ui_show(QWidget *w)
{
    if (!w)
        return false;
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowExposed(w, 20000);
}

// Where a user clicks a check box or a radio button: its box or circle
// (a wide button's middle may lie past its caption, where a click does
// nothing); any other button's middle.
inline QPoint ui_check_point(QAbstractButton *b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    if (b->inherits("QRadioButton"))
        return b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, b).center();
    if (b->inherits("QCheckBox"))
        return b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, b).center();
    return b->rect().center();
}

// Clicks the check box or radio button on its box; false when it is not
// on screen or greyed.
inline bool ui_click_check(QAbstractButton *b)
{
    if (!b || !b->isVisible() || !b->isEnabled())
        return false;
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, ui_check_point(b));
    return true;
}

// Clicks a button (as ui_click_check) of a window the test holds unshown (a message box
// handed to a hook instead of its own loop, a dialog built and not yet
// shown): the window is shown first, as its loop would show it.
inline bool ui_press_shown(QAbstractButton *b)
{
    QWidget *w = b ? b->window() : nullptr;
    if (w && !w->isVisible()) {
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            return false;
    }
    return ui_click_check(b);
}

// Brings the check box to state as a user does, with a click on it when
// it shows the other state; false when it could not be brought there.
inline bool ui_set_checked(QAbstractButton *b, bool state)
{
    if (b && b->isChecked() == state)
        return true;
    return ui_click_check(b) && b->isChecked() == state;
}


// ------------------------------------------------------------ number fields

// Runs act on the first modal window other than `other` once it is up;
// the watch, which the caller stops (deletes) when none came.
inline QTimer *ui_when_other_modal(QWidget *other, std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, [timer, other, act] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w != other && w->isVisible()) {
            timer->stop();
            act(w);
        }
    });
    timer->start();
    return timer;
}

// The number field's text replaced by a user's keys: a click in it,
// Ctrl+A, the digits.
inline void ui_retype_number(QSpinBox *f, const QString &digits)
{
    QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(f->width() / 3, f->height() / 2));
    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f, digits);
}

// The message a sheet shows under a number field whose number is out of
// range, or "" when none is shown.
inline QString ui_number_message_shown(QWidget *sheet)
{
    for (QLabel *l : sheet->findChildren<QLabel *>(QStringLiteral("numberFieldMessage")))
        if (l->isVisible())
            return l->text();
    return QString();
}

// What a click on a sheet's button did: the text of the box it brought up
// (closed with its button; "" when none came), whether the sheet stayed
// open.
struct ui_press_result {
    QString box;
    bool open = false;
};
inline ui_press_result ui_press_answering_box(QWidget *sheet, QAbstractButton *button)
{
    ui_press_result r;
    QTimer *watch = ui_when_other_modal(sheet, [&r](QWidget *box) {
        if (auto *m = qobject_cast<QMessageBox *>(box))
            r.box = m->text();
        QAbstractButton *b = box->findChild<QAbstractButton *>();
        if (!ui_click_button(b))
            box->close();
    });
    // The box, when one comes, comes and goes inside the click.
    ui_click_button(button);
    delete watch;
    r.open = sheet->isVisible();
    return r;
}

// Return pressed in a file chooser's name field until the chooser takes it,
// as a user does who sees the name completer's list: while the list shows
// (it comes up once the chooser has read the folder, which a loaded machine
// can make happen in the middle of the typing) Return goes to the list and
// only completes the name, so the list is closed with Escape first. False
// when the chooser is still up after 20 s, asking nothing, or has
// emptied the field (the caller types the name again).
inline bool ui_file_name_enter(QWidget *chooser, QLineEdit *field)
{
    QElapsedTimer clock;
    clock.start();
    // A question the chooser asks (replace the file?) ends the presses too.
    const auto taken = [chooser] {
        QWidget *m = QApplication::activeModalWidget();
        return !chooser->isVisible() || (m && m != chooser && m->isVisible());
    };
    while (!taken() && clock.elapsed() < 20000) {
        // A field the chooser has emptied meanwhile has nothing to enter.
        if (field->text().isEmpty())
            return false;
        QCompleter *c = field->completer();
        if (c && c->popup() && c->popup()->isVisible())
            QTest::keyClick(c->popup(), Qt::Key_Escape);
        else
            QTest::keyClick(field, Qt::Key_Return);
        (void)QTest::qWaitFor(taken, 300);
    }
    return taken();
}
