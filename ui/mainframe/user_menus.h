// The main window's side of the user menus: the QMenus and QActions that
// the window layer's menu table (menu-definition files, `window menu`)
// asks for through the app_link menu hooks. An item carries its command
// number as its data and routes it itself when picked, from the bar or
// from a tracked popup; `track` is QMenu::exec.
#pragma once

class QMenu;

// Sets and clears the app_link menu hooks.
void user_menus_install();
void user_menus_remove();
