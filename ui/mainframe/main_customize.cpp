// The customisation sheet of the main window's bars.
#include "ui/mainframe/main_customize.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

#include "include/korva/host/session.h"
#include "ui/mainframe/main_commands.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/main_toolbar.h"
#include "ui/services/gui_windows.h"

void main_toolbar_apply_icon_size(CMainFrame *frame)
{
    QToolBar *bar = frame ? frame->StandardToolBar() : nullptr;
    if (!bar)
        return;
    const QScreen *s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() / 96.0 : 1.0;
    // Adding 0.5 before the cast rounds to the nearest pixel: at 120 dpi the scale is 1.25 and the
    // side 20, or 30 with large icons.
    int side = (int)(16 * dpi + 0.5);
    if (main_toolbar_large_icons())
        side = side * 3 / 2;
    bar->setIconSize(QSize(side, side));
}

void main_toolbar_add_command(CMainFrame *frame, int id, const QString &text)
{
    auto *bar = frame ? qobject_cast<CKrToolBar *>(frame->StandardToolBar()) : nullptr;
    // Id 0 and a command that already has a button are left alone, so a repeated call adds
    // nothing.
    if (!bar || id == 0 || bar->ButtonAction(id))
        return;
    QAction *a = bar->addAction(text);
    a->setData(id);
    a->setObjectName(QStringLiteral("tb%1").arg(id));
    // The lambda keeps its own copies of id and text; with bar as context, the connection ends
    // when the bar is destroyed.
    QObject::connect(a, &QAction::triggered, bar, [id, text] { main_command_run(id, text); });
}

void main_toolbar_reset(CMainFrame *frame)
{
    if (auto *bar = frame ? qobject_cast<CKrToolBar *>(frame->StandardToolBar()) : nullptr)
        bar->ResetQuietly();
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
        // Paired with the call after exec, which must run while the sheet still exists, hence
        // inside this block.
        gui_modal_windows(&sheet, 1, 1);
        sheet.exec();
        gui_modal_windows(&sheet, 0, 1);
    }
    // The menus again (the bar may have lost or moved items), then the icons.
    main_menu_build(frame);
    main_toolbar_apply_icon_size(frame);
    return 0;
}

void main_customize_install()
{
    // The frame is looked up when the command runs, not at install; a null one makes
    // main_customize return 0.
    main_customize_hook = [] { main_customize(main_frame()); };
}

void main_customize_remove() { main_customize_hook = nullptr; }
