// The user menus' QMenus and QActions.
#include "ui/mainframe/user_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "include/korva/host/app_link.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/services/customize_sheet.h"

namespace {

// Menus that the main frame owns, so that they go with it; until then
// `window menu clear` and `delete` destroy them.
void *create(int popup)
{
    auto *m = new QMenu(main_frame());
    m->setProperty("user_menu", true);
    if (popup)
        m->setProperty("user_popup", true);
    return m;
}

// The disabled "none" that an empty submenu of User shows goes once the
// menu has an item of its own.
void drop_placeholder(QMenu *m)
{
    for (QAction *a : m->actions())
        if (a->property("placeholder").toBool()) {
            m->removeAction(a);
            a->deleteLater();
        }
}

void *append_item(void *menu, int id, const char *label)
{
    auto *m = static_cast<QMenu *>(menu);
    if (!m)
        return nullptr;
    drop_placeholder(m);
    auto *a = new QAction(QString::fromUtf8(label), m);
    a->setData(id);
    a->setProperty("user_item", true);
    QObject::connect(a, &QAction::triggered, a, [a, id] { main_command_run(id, a->text()); });
    m->addAction(a);
    return a;
}

void append_separator(void *menu)
{
    if (auto *m = static_cast<QMenu *>(menu)) {
        drop_placeholder(m);
        m->addSeparator();
    }
}

void append_popup(void *parent, void *menu, const char *text)
{
    auto *p = static_cast<QMenu *>(parent);
    auto *m = static_cast<QMenu *>(menu);
    // A menu never goes inside itself, nor inside one of its own
    // submenus: such a menu would open into itself without end.
    if (!p || !m || gui_menu_holds(m, p))
        return;
    drop_placeholder(p);
    p->addMenu(m)->setText(QString::fromUtf8(text));
}

void remove_item(void *menu, void *item)
{
    auto *m = static_cast<QMenu *>(menu);
    auto *a = static_cast<QAction *>(item);
    if (!m || !a)
        return;
    m->removeAction(a);
    // The item may be the one whose pick runs this.
    a->deleteLater();
}

void remove_items(void *menu, int from)
{
    auto *m = static_cast<QMenu *>(menu);
    if (!m)
        return;
    const QList<QAction *> actions = m->actions();
    for (int i = qMax(from, 0); i < actions.size(); ++i) {
        QAction *a = actions[i];
        m->removeAction(a);
        // A submenu's own action goes with its menu.
        if (!a->menu() && a->parent() == m)
            a->deleteLater();
    }
}

void destroy(void *menu)
{
    if (auto *m = static_cast<QMenu *>(menu)) {
        m->menuAction()->setVisible(false);
        m->setObjectName(QString());
        delete m;
    }
}

void check(void *item, int checked)
{
    if (auto *a = static_cast<QAction *>(item)) {
        a->setCheckable(true);
        a->setChecked(checked != 0);
    }
}

void track(void *menu, int x, int y, int align)
{
    auto *m = static_cast<QMenu *>(menu);
    if (!m)
        return;
    QWidget *cw = gui_command_window();
    const bool shown = cw && cw->isVisible();
    if (shown)
        cw->hide();
    QPoint at(x, y);
    const int w = m->sizeHint().width();
    if (align == 1)
        at.rx() -= w / 2;
    else if (align == 2)
        at.rx() -= w;
    // A picked item's own signal runs its command.
    m->exec(at);
    QCoreApplication::processEvents();
    if (shown)
        cw->show();
}

void show_on_bar(QMenu *menu)
{
    CMainFrame *f = main_frame();
    if (!f || !f->menuBar())
        return;
    QMenuBar *bar = f->menuBar();
    bar->clear();
    if (menu)
        for (QAction *a : menu->actions())
            bar->addAction(a);
    bar->update();
}

void set_main(void *menu)
{
    show_on_bar(menu ? static_cast<QMenu *>(menu) : main_menu_root());
}

void refresh()
{
    show_on_bar(main_menu_root());
    if (CMainFrame *f = main_frame())
        f->UpdateUserMenus();
}

void data_editor(void *menu) { main_menu_set_data_editor_user(static_cast<QMenu *>(menu)); }

void command(int id) { main_command_run(id, QString()); }

}  // namespace

void user_menus_install()
{
    app_link_state &link = host_app_link();
    link.menu_create = create;
    link.menu_append_popup = append_popup;
    link.menu_append_item = append_item;
    link.menu_append_separator = append_separator;
    link.menu_remove_item = remove_item;
    link.menu_remove_items = remove_items;
    link.menu_destroy = destroy;
    link.menu_check = check;
    link.menu_track = track;
    link.menu_set_main = set_main;
    link.menu_refresh = refresh;
    link.menu_data_editor = data_editor;
    link.menu_command = command;
}

void user_menus_remove()
{
    app_link_state &link = host_app_link();
    link.menu_create = nullptr;
    link.menu_append_popup = nullptr;
    link.menu_append_item = nullptr;
    link.menu_append_separator = nullptr;
    link.menu_remove_item = nullptr;
    link.menu_remove_items = nullptr;
    link.menu_destroy = nullptr;
    link.menu_check = nullptr;
    link.menu_track = nullptr;
    link.menu_set_main = nullptr;
    link.menu_refresh = nullptr;
    link.menu_data_editor = nullptr;
    link.menu_command = nullptr;
}
