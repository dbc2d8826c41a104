// The customisation sheet of the main window's bars.
#include "ui/mainframe/main_customize.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "include/korva/host/session.h"
#include "platform/settings_store.h"
#include "ui/mainframe/main_commands.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/main_toolbar.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The option lives with the bars' state.
constexpr const char *BARS_SECTION = "CommandBars";
constexpr const char *LARGE_ICONS = "LargeIcons";

}  // namespace

bool main_toolbar_large_icons()
{
    std::string v;
    return settings_get(BARS_SECTION, LARGE_ICONS, v) == 0 && v == "1";
}

void main_toolbar_apply_icon_size(CMainFrame *frame)
{
    QToolBar *bar = frame ? frame->StandardToolBar() : nullptr;
    if (!bar)
        return;
    const QScreen *s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() / 96.0 : 1.0;
    int side = (int)(16 * dpi + 0.5);
    if (main_toolbar_large_icons())
        side = side * 3 / 2;
    bar->setIconSize(QSize(side, side));
}

CCustomizeSheet::CCustomizeSheet(CMainFrame *frame)
    : QDialog(frame), frame_(frame), all_(main_menu_categories())
{
    setObjectName(QStringLiteral("customizeSheet"));
    setWindowTitle(QStringLiteral("Customize"));
    auto *tabs = new QTabWidget(this);
    BuildCommandsPage(tabs, true);

    auto *options_page = new QWidget(tabs);
    auto *col = new QVBoxLayout(options_page);
    large_icons_ = new QCheckBox(QStringLiteral("Large icons"), options_page);
    large_icons_->setObjectName(QStringLiteral("largeIcons"));
    large_icons_->setChecked(main_toolbar_large_icons());
    auto *reset = new QPushButton(QStringLiteral("Reset Toolbar"), options_page);
    reset->setObjectName(QStringLiteral("resetToolbar"));
    col->addWidget(large_icons_);
    col->addWidget(reset);
    col->addStretch(1);
    tabs->addTab(options_page, QStringLiteral("Options"));
    connect(large_icons_, &QCheckBox::toggled, this, [this](bool on) {
        settings_set(BARS_SECTION, LARGE_ICONS, on ? "1" : "0");
        main_toolbar_apply_icon_size(frame_);
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        if (auto *bar = qobject_cast<CKrToolBar *>(frame_->StandardToolBar()))
            bar->ResetQuietly();
    });
    if (categories_->count() > 0)
        categories_->setCurrentRow(0);
}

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
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (const menu_category &c : all_)
        categories_->addItem(c.name);
    connect(categories_, &QListWidget::currentRowChanged, this, &CCustomizeSheet::ShowCategory);
}

void CCustomizeSheet::ShowCategory(int row)
{
    commands_->clear();
    if (row < 0 || row >= (int)all_.size())
        return;
    for (QAction *a : all_[row].commands) {
        const QString text = gui_without_mnemonics(a->text());
        auto *item = new QListWidgetItem(text, commands_);
        item->setData(Qt::UserRole, a->data());
    }
}

void CCustomizeSheet::AddSelectedToToolbar()
{
    QListWidgetItem *item = commands_->currentItem();
    auto *bar = frame_ ? qobject_cast<CKrToolBar *>(frame_->StandardToolBar()) : nullptr;
    if (!item || !bar)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    if (id == 0 || bar->ButtonAction(id))
        return;
    QAction *a = bar->addAction(item->text());
    a->setData(id);
    a->setObjectName(QStringLiteral("tb%1").arg(id));
    connect(a, &QAction::triggered, bar, [id, text = item->text()] { main_command_run(id, text); });
}

int main_customize(CMainFrame *frame)
{
    if (!frame)
        return 0;
    if (host_session_batch()) {
        host_session_report(8002);
        return 8002;
    }
    {
        CCustomizeSheet sheet(frame);
        gui_modal_windows(&sheet, 1, 1);
        sheet.exec();
        gui_modal_windows(&sheet, 0, 1);
    }
    // The menus again (the bar may have lost or moved items), then the icons.
    main_menu_build(frame);
    main_toolbar_apply_icon_size(frame);
    return 0;
}

int main_customize_frame(QWidget *frame, const QList<QAction *> &tops)
{
    if (!frame)
        return 0;
    if (host_session_batch()) {
        host_session_report(8002);
        return 8002;
    }
    CCustomizeSheet sheet(frame, menu_categories_of(tops));
    gui_modal_windows(&sheet, 1, 1);
    sheet.exec();
    gui_modal_windows(&sheet, 0, 1);
    return 0;
}

void main_customize_install()
{
    main_customize_hook = [] { main_customize(main_frame()); };
}

void main_customize_remove() { main_customize_hook = nullptr; }
