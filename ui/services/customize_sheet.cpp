// The Customize sheet of a frame's bars.
#include "ui/services/customize_sheet.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <string>

#include "include/korva/host/session.h"
#include "platform/settings_store.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The categories of the main bar as last built (none before).
std::vector<menu_category> main_bar_categories()
{
    // Without the callback or a root menu the list of tops is empty, and menu_categories_of still
    // returns its two closing categories.
    QMenu *root = gui_frame_ops.main_menu_root ? gui_frame_ops.main_menu_root() : nullptr;
    return menu_categories_of(root ? root->actions() : QList<QAction *>());
}

}  // namespace

namespace {

// Walks the menu depth first, so the commands come out in menu order. seen is shared by the whole
// recursion, which also ends the walk when menus contain each other.
void menu_commands(QMenu *m, std::vector<QAction *> &out, bool fixed_only, std::vector<const QMenu *> &seen)
{
    for (QAction *a : m->actions()) {
        if (a->isSeparator())
            continue;
        if (QMenu *sub = a->menu()) {
            // A submenu that several menus hold is listed once.
            if (!gui_menu_first_visit(sub, seen))
                continue;
            // Only the presence of the popup_id property counts, not its value.
            const bool filled_on_open = sub->property("popup_id").isValid();
            if (filled_on_open)
                out.push_back(a);
            // Take a menu with one plain item and a popup_id submenu that now holds two items.
            // With fixed_only the result is the plain item and the submenu's own action, 2
            // entries; without it the two items follow, 4 entries. An ordinary submenu adds its
            // contents but never its own action.
            if (!filled_on_open || !fixed_only)
                menu_commands(sub, out, fixed_only, seen);
        } else {
            out.push_back(a);
        }
    }
}

// Skipping a submenu already in seen loses no match: it has been searched or is being searched,
// and a hit there ends the whole search at once.
bool menu_holds(const QMenu *menu, const QMenu *inner, std::vector<const QMenu *> &seen)
{
    for (QAction *a : menu->actions()) {
        const QMenu *sub = a->menu();
        if (!sub || !gui_menu_first_visit(sub, seen))
            continue;
        if (sub == inner || menu_holds(sub, inner, seen))
            return true;
    }
    return false;
}

}  // namespace

// Test and record in one step: a second call with the same menu and list returns false, so call it
// once per encounter.
bool gui_menu_first_visit(const QMenu *menu, std::vector<const QMenu *> &seen)
{
    for (const QMenu *m : seen)
        if (m == menu)
            return false;
    seen.push_back(menu);
    return true;
}

void gui_menu_commands(QMenu *m, std::vector<QAction *> &out, bool fixed_only)
{
    // The starting menu counts as visited, so a submenu that leads back to it is not walked again.
    // m must not be null, as its actions are read without a check.
    std::vector<const QMenu *> seen{m};
    menu_commands(m, out, fixed_only, seen);
}

bool gui_menu_holds(const QMenu *menu, const QMenu *inner)
{
    if (!menu || !inner)
        return false;
    // A menu counts as holding itself.
    if (menu == inner)
        return true;
    std::vector<const QMenu *> seen{menu};
    return menu_holds(menu, inner, seen);
}

// Each top menu is walked with its own seen list, so a submenu shared by two tops appears under
// both and twice in All Commands. Tops with 3 and 2 commands give four categories: 3, 2, 5 and 0
// entries.
std::vector<menu_category> menu_categories_of(const QList<QAction *> &tops)
{
    std::vector<menu_category> out;
    std::vector<QAction *> all;
    for (QAction *top : tops) {
        QMenu *popup = top->menu();
        if (!popup)
            continue;
        menu_category c;
        c.name = gui_without_mnemonics(top->text());
        std::vector<QAction *> items;
        gui_menu_commands(popup, items, true);
        // A placeholder such as "none" carries no command.
        for (QAction *a : items)
            if (a->data().toInt() != 0) {
                // These are pointers to the menus' own actions, not copies, so the actions must
                // outlive the categories.
                c.commands.push_back(a);
                all.push_back(a);
            }
        out.push_back(std::move(c));
    }
    out.push_back(menu_category{QStringLiteral("All Commands"), all});
    out.push_back(menu_category{QStringLiteral("New Menu"), {}});
    return out;
}

bool main_toolbar_large_icons()
{
    // A failed read or any text other than "1" means small icons.
    std::string v;
    return settings_get(GUI_BARS_SECTION, GUI_LARGE_ICONS, v) == 0 && v == "1";
}

CCustomizeSheet::CCustomizeSheet(QMainWindow *frame)
    : QDialog(frame), frame_(frame), all_(main_bar_categories())
{
    setObjectName(QStringLiteral("customizeSheet"));
    setWindowTitle(QStringLiteral("Customize"));
    auto *tabs = new QTabWidget(this);
    BuildCommandsPage(tabs, true);

    auto *options_page = new QWidget(tabs);
    auto *col = new QVBoxLayout(options_page);
    large_icons_ = new QCheckBox(QStringLiteral("Large icons"), options_page);
    large_icons_->setObjectName(QStringLiteral("largeIcons"));
    // Set before the toggled signal is connected, so showing the stored state does not write it
    // back or call the frame.
    large_icons_->setChecked(main_toolbar_large_icons());
    auto *reset = new QPushButton(QStringLiteral("Reset Toolbar"), options_page);
    reset->setObjectName(QStringLiteral("resetToolbar"));
    col->addWidget(large_icons_);
    col->addWidget(reset);
    col->addStretch(1);
    tabs->addTab(options_page, QStringLiteral("Options"));
    connect(large_icons_, &QCheckBox::toggled, this, [this](bool on) {
        // Stored before the callback runs, so main_toolbar_large_icons already gives the new state
        // there.
        settings_set(GUI_BARS_SECTION, GUI_LARGE_ICONS, on ? "1" : "0");
        if (gui_frame_ops.toolbar_icon_size)
            gui_frame_ops.toolbar_icon_size(frame_);
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        if (gui_frame_ops.toolbar_reset)
            gui_frame_ops.toolbar_reset(frame_);
    });
    // The row signal is connected by now, so this selection also fills the command list.
    if (categories_->count() > 0)
        categories_->setCurrentRow(0);
}

// This form has neither the Options page nor the Add button; its categories come from the caller.
CCustomizeSheet::CCustomizeSheet(QWidget *parent, std::vector<menu_category> categories)
    : QDialog(parent), all_(std::move(categories))
{
    setObjectName(QStringLiteral("customizeSheet"));
    setWindowTitle(QStringLiteral("Customize"));
    BuildCommandsPage(new QTabWidget(this), false);
    if (categories_->count() > 0)
        categories_->setCurrentRow(0);
}

CCustomizeSheet::~CCustomizeSheet() = default;

// all_ must be filled before this runs, since the category rows are made from it here.
void CCustomizeSheet::BuildCommandsPage(QTabWidget *tabs, bool with_add)
{
    auto *commands_page = new QWidget(tabs);
    auto *row = new QHBoxLayout(commands_page);
    categories_ = new QListWidget(commands_page);
    categories_->setObjectName(QStringLiteral("categories"));
    commands_ = new QListWidget(commands_page);
    commands_->setObjectName(QStringLiteral("commands"));
    row->addWidget(categories_);
    row->addWidget(commands_, 1);
    if (with_add) {
        auto *add = new QPushButton(QStringLiteral("Add to Toolbar"), commands_page);
        add->setObjectName(QStringLiteral("addToToolbar"));
        auto *side = new QVBoxLayout;
        side->addWidget(add);
        side->addStretch(1);
        row->addLayout(side);
        connect(add, &QPushButton::clicked, this, &CCustomizeSheet::AddSelectedToToolbar);
    }
    tabs->addTab(commands_page, QStringLiteral("Commands"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // The Close button has the reject role, so it arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Rows are added in the order of all_, which lets ShowCategory use the row number as its
    // index.
    for (const menu_category &c : all_)
        categories_->addItem(c.name);
    connect(categories_, &QListWidget::currentRowChanged, this, &CCustomizeSheet::ShowCategory);
}

void CCustomizeSheet::ShowCategory(int row)
{
    // Cleared before the range check, so row -1 (no selection) leaves an empty list.
    commands_->clear();
    if (row < 0 || row >= (int)all_.size())
        return;
    for (QAction *a : all_[row].commands) {
        const QString text = gui_without_mnemonics(a->text());
        // Passing commands_ as the parent appends the item and gives the list its ownership.
        auto *item = new QListWidgetItem(text, commands_);
        item->setData(Qt::UserRole, a->data());
    }
}

void CCustomizeSheet::AddSelectedToToolbar()
{
    QListWidgetItem *item = commands_->currentItem();
    if (!item || !frame_ || !gui_frame_ops.toolbar_add)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    // An id of 0 stands for no command, and toInt also gives 0 for data that is not a number.
    if (id != 0)
        gui_frame_ops.toolbar_add(frame_, id, item->text());
}

// Returns 0 without a frame and after the sheet closes, or 8002 in a batch session, where no
// dialog is opened.
int gui_customize_frame(QWidget *frame, const QList<QAction *> &tops)
{
    if (!frame)
        return 0;
    if (host_session_batch()) {
        host_session_report(8002);
        return 8002;
    }
    CCustomizeSheet sheet(frame, menu_categories_of(tops));
    // The calls with 1 and 0 bracket exec, which blocks until the sheet closes; keep them paired.
    gui_modal_windows(&sheet, 1, 1);
    sheet.exec();
    gui_modal_windows(&sheet, 0, 1);
    return 0;
}

void gui_bars_menu_add_customize(QMenu *menu, QWidget *frame, std::function<void()> run)
{
    if (!menu || !frame || !run)
        return;
    menu->addSeparator();
    QAction *a = menu->addAction(QStringLiteral("Customize..."));
    // The number in the name equals CMD_CUSTOMIZE.
    a->setObjectName(QStringLiteral("cmd35001"));
    QPointer<QWidget> owner(frame);
    QObject::connect(a, &QAction::triggered, frame, [owner, run] {
        // The zero timer lets the menu's trigger handling return to the event loop before run
        // starts. The frame can be destroyed in between, so it is the timer's context and is
        // tested again through the QPointer.
        QTimer::singleShot(0, owner.data(), [owner, run] {
            if (owner)
                run();
        });
    });
}
