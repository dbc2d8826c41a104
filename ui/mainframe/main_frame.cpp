// The main window: creation, panes, layouts, the window state at close.
#include "ui/mainframe/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "include/korva/host/app_link.h"
#include "include/korva/host/cmdwin.h"
#include "include/korva/host/language.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "include/korva/host/startup.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/win_settings.h"
#include "platform/settings_store.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/gui_recent_files.h"
#include "ui/mainframe/main_drops.h"
#include "ui/mainframe/main_commands.h"
#include "ui/mainframe/main_manage.h"
#include "ui/mainframe/main_customize.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/main_prefs.h"
#include "ui/mainframe/main_toolbar.h"
#include "ui/mainframe/main_windows.h"
#include "ui/services/gui_windows.h"
#include "ui/services/modal_windows.h"
#include "ui/mainframe/pane_caption.h"
#include "ui/mainframe/prefs_sets.h"
#include "ui/mainframe/results_frame.h"
#include "ui/mainframe/general_prefs.h"
#include "ui/projmanager/project_registry.h"
#include "ui/mainframe/gui_exit.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_services.h"
#include "ui/services/owned_windows.h"
#include "ui/services/lock_keys.h"
#include "ui/shell/gui_break_key.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "ui/viewer/viewer_links.h"
#include "ui/viewer/viewer_frame.h"

namespace {

CMainFrame *the_frame = nullptr;
// The main window's placement is fitted again, its frame included, once
// the window manager has framed it.
bool fit_when_framed = false;
bool large_screen = false;

constexpr const char *LAYOUTS = "DockingPaneLayouts";

std::string layout_key(const std::string &name) { return std::string(LAYOUTS) + "\\" + name; }

QByteArray read_hex(const std::string &key, const char *value)
{
    std::string text;
    if (settings_get(key.c_str(), value, text) != 0)
        return QByteArray();
    return QByteArray::fromHex(QByteArray::fromStdString(text));
}

void write_hex(const std::string &key, const char *value, const QByteArray &bytes)
{
    settings_set(key.c_str(), value, bytes.toHex().constData());
}

double dpi_scale_of(const QScreen *s)
{
    const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

// A size at 96 DPI on this screen.
int scaled(int v)
{
    return (int)(v * dpi_scale_of(QGuiApplication::primaryScreen()) + 0.5);
}

void compute_large_screen()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QSize size = s->size();
    main_large_screen_update(size.width(), size.height(), dpi_scale_of(s));
}

QString ui_core(const char *key)
{
    char buf[256];
    host_text("ui_core", key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

struct pane_info {
    int id;
    const char *title_key;
    int width_large, width_small, height_large, height_small;
};
constexpr pane_info PANES[] = {
    {GUI_PANE_COMMAND, "LBL_WINDOW_COMMAND", 665, 450, 75, 60},
    {GUI_PANE_VARIABLES, "LBL_WINDOW_VARIABLES", 230, 170, 249, 210},
    {GUI_PANE_REVIEW, "LBL_WINDOW_REVIEW", 230, 170, 297, 210},
    {GUI_PANE_PROPERTIES, "LBL_WINDOW_PROPERTIES", 230, 170, 265, 200},
};

const pane_info *info_of(int id)
{
    for (const pane_info &p : PANES)
        if (p.id == id)
            return &p;
    return nullptr;
}

// The frame's start-up hooks of the kernel.
void frame_allow_restore(void *) {}
// Before the profile runs: the docking switches, then the frame is shown
// at its saved placement (a hidden start, as the automation server's, and
// batch mode show nothing).
void frame_prepare_startup(void *frame)
{
    auto *f = static_cast<CMainFrame *>(frame);
    f->ApplyDockingSettings();
    // The Results stream exists now: its output goes to the Results window.
    if (!results_text_window() && f->GetResultsView())
        results_device_attach(qobject_cast<TextWindow *>(f->GetResultsView()->TextWindow()));
    // The message pane shows the working folder from the start.
    host_session_show_cwd();
    if (host_app_link().main_show_mode != 0 || host_session_batch() || f->isVisible())
        return;
    f->ShowAtPlacement();
    // The Results float in a window of their own when the window settings
    // say so: where they floated when the program last ended, kept on the
    // screen, else over their place in the frame now shown.
    if (host_pref_windows().floatresults && f->ResultsChild()) {
        results_record r;
        results_record_read("TextWinF", &r);
        if (r.width > 0 && r.height > 0) {
            if (const QScreen *s = f->screen())
                results_record_keep_on_screen(&r, s->availableGeometry());
            f->last_float_rect = QRect(r.left, r.top, r.width, r.height);
        } else {
            f->last_float_rect = QRect(f->ResultsChild()->mapToGlobal(QPoint(0, 0)), f->ResultsChild()->size());
        }
        f->SetFloatResults(true);
    }
}
void frame_focus_startup(void *frame)
{
    (void)frame;
    gui_focus_command_window();
}

// Once the Results stream exists (start-up past its Results step) it
// writes into the Results window, the banner and the first notes included.
void frame_startup_level(int level)
{
    CMainFrame *f = the_frame;
    if (level < 4 || !f || results_text_window() || !f->GetResultsView())
        return;
    results_device_attach(qobject_cast<TextWindow *>(f->GetResultsView()->TextWindow()));
}

// SIGTERM, once the session waits for a line: the close box's path, its
// questions included; 1 when the program's end has begun.
// The window of an open question, and whether a window lies above it
// (a window that the question opened in turn).
QWindow *open_question_window()
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal->window()->windowHandle() : nullptr;
}

bool above(const QWindow *w, const QWindow *base)
{
    for (int depth = 0; w && depth < 64; ++depth, w = w->transientParent())
        if (w == base)
            return true;
    return false;
}

int frame_terminate()
{
    CMainFrame *f = the_frame;
    if (!f)
        return 0;
    // A question of the exit path already asks: it is brought to the front,
    // and the request is spent (another SIGTERM asks again once it is
    // answered). Any other dialog or question (a chooser, a print dialog,
    // a dialog's own box) stays to be answered; the exit path goes on once
    // its loop has ended. The event pump brings it to the front.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        if (!f->closing())
            return 2;
        main_raise_open_question();
        return 0;
    }
    f->close();
    return f->closing() ? 1 : 0;
}

long frame_send(unsigned message, uintptr_t wparam, intptr_t lparam)
{
    // A menu key typed in the Command window: the menu bar takes it.
    CMainFrame *f = the_frame;
    if (!f)
        return 0;
    QKeyEvent e((QEvent::Type)message, (int)wparam, (Qt::KeyboardModifiers)(int)lparam);
    if (QMenuBar *bar = f->menuBar())
        QApplication::sendEvent(bar, &e);
    return 1;
}

}  // namespace

bool main_close_refused(QWindow *window, QWindow *closing)
{
    // Only windows that the window manager frames take close requests: a
    // menu, tip or list closing while a question is up goes as ever.
    if (!window || (window->type() != Qt::Window && window->type() != Qt::Dialog))
        return false;
    if (closing && window == closing)
        return true;
    QWindow *question = open_question_window();
    return question && !above(window, question);
}

bool main_raise_open_question()
{
    // The question, dialog or window the program waits on, with the windows
    // it belongs to, on the screen.
    if (!gui_waited_window())
        return false;
    gui_bring_back_waited_window();
    return true;
}

bool main_large_screen_update(int width, int height, double dpi_scale)
{
    if (width >= 1152 * dpi_scale && height > 800 * dpi_scale)
        large_screen = true;
    return large_screen;
}

bool main_large_screen() { return large_screen; }
void main_large_screen_reset() { large_screen = false; }

bool main_layout_stored(const char *name)
{
    return !read_hex(layout_key(name ? name : ""), "State").isEmpty();
}

std::vector<std::string> main_layout_panes(const char *name)
{
    std::vector<std::string> out;
    std::string text;
    if (settings_get(layout_key(name ? name : "").c_str(), "Panes", text) != 0)
        return out;
    size_t at = 0;
    while (at < text.size()) {
        size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > at)
            out.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

CMainFrame *main_frame() { return the_frame; }

CMainFrame::CMainFrame()
{
    setObjectName(QStringLiteral("mainFrame"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    gui_break_key_take(this);
    cmd_ = new CCmdEdit;
    // Left and right panes run the full height; the Command pane sits
    // below the Results between them.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
}

CMainFrame::~CMainFrame()
{
    if (the_frame == this)
        the_frame = nullptr;
    if (gui_command_window() == cmd_)
        gui_command_window_attach(nullptr);
    if (cmd_ && !cmd_->parent())
        delete cmd_;
}

bool CMainFrame::Create()
{
    // From now on the widget a menu's command acts on is followed.
    CommandFocusWidget();
    // The keyboard ring starts empty.
    host_session_drop_queued();

    // The status bar: a text pane, the stretching message pane (the
    // working folder and the kernel's notes: a widget of its own, so that
    // the tips a hovered menu shows over it pass and leave it standing),
    // then CAP, NUM and OVR.
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("mainStatus"));
    status_extra_ = new QLabel(bar);
    status_extra_->setObjectName(QStringLiteral("status32779"));
    bar->addWidget(status_extra_);
    gui_status_message_pane(this);
    for (const char *ind : {"CAP", "NUM", "OVR"}) {
        auto *l = new QLabel(QString::fromLatin1(ind), bar);
        l->setObjectName(QStringLiteral("indicator%1").arg(QString::fromLatin1(ind)));
        l->setEnabled(false);
        bar->addPermanentWidget(l);
        if (ind[0] != 'O')
            gui_lock_indicator(l, ind[0] == 'C' ? GUI_LOCK_CAPS : GUI_LOCK_NUM, GUI_LOCK_GREYED);
    }

    // The menu bar (its menus are built later) and the standard toolbar.
    QMenuBar *menus = menuBar();
    menus->setObjectName(QStringLiteral("Korva Menus"));
    menus->setNativeMenuBar(false);
    toolbar_ = new CKrToolBar(QStringLiteral("Korva Toolbar"), this);
    addToolBar(toolbar_);
    toolbar_->setObjectName(QStringLiteral("Korva Toolbar"));
    const int icon = scaled(16);
    toolbar_->setIconSize(QSize(icon, icon));
    // The factory bars, then the user's.
    SaveBars(LAYOUT_DEFAULT);
    LoadBars(LAYOUT_NORMAL);

    // The MDI area with the Results child, shown as tabs.
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiClient"));
    mdi_->setViewMode(QMdiArea::TabbedView);
    mdi_->setTabsClosable(false);
    mdi_->setTabsMovable(true);
    mdi_->setDocumentMode(true);
    setCentralWidget(mdi_);
    results_ = new CChildFrame;
    mdi_->addSubWindow(results_);
    results_->show();
    // The Results text window: typing in it goes on in the Command window.
    auto *text = new TextWindow(TEXTWIN_RESULTS);
    text->setObjectName(QStringLiteral("resultsText"));
    results_->view()->SetTextWindow(text);
    connect(text, &TextWindow::typedForCommand, this, [this](const QString &typed) {
        if (!cmd_)
            return;
        // Its frame to the front too (the Results may float in their own).
        gui_focus_command_window();
        cmd_->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, (unsigned long)0, typed.toUtf8().constData());
    });
    // The link under the pointer described in the status bar.
    connect(text, &TextWindow::statusText, this, [](const QString &t, int kind) {
        viewer_history_command(nullptr, t.toUtf8().constData(), kind, 0);
    });
    connect(text, &TextWindow::pasteForCommand, this, [this] {
        if (!cmd_)
            return;
        gui_focus_command_window();
        cmd_->OnCommand(CMD_CMDWIN_PASTE);
    });
    // A link clicked in the Results opens where the click asked: in the
    // active Viewer, or in a new Viewer window or tab.
    connect(text, &TextWindow::linkActivated, this, [](int kind, const QByteArray &target, int open) {
        viewer_results_link(kind, target.constData(), open);
    });
    connect(text, &TextWindow::preferencesWanted, this, [] { gui_general_prefs_open(GUI_PREFS_PAGE_RESULTS); });
    results_device_attach(text);

    ApplyLayout(LAYOUT_NORMAL);
    setAcceptDrops(true);
    qApp->installEventFilter(this);
    UpdateTitle();
    return true;
}

CResultsView *CMainFrame::GetResultsView() const { return results_ ? results_->view() : nullptr; }

QDockWidget *CMainFrame::Pane(int id, bool make)
{
    auto *d = findChild<QDockWidget *>(QStringLiteral("pane%1").arg(id), Qt::FindDirectChildrenOnly);
    if (d || !make || !info_of(id))
        return d;
    d = new QDockWidget(this);
    d->setObjectName(QStringLiteral("pane%1").arg(id));
    d->setWindowTitle(ui_core(info_of(id)->title_key));
    QWidget *content = id == GUI_PANE_COMMAND ? cmd_ : main_pane_content(id, d);
    if (!content) {
        content = new QWidget(d);
        content->setObjectName(QStringLiteral("paneContent%1").arg(id));
    }
    d->setWidget(content);
    if (id == GUI_PANE_COMMAND) {
        gui_command_window_attach(cmd_);
        d->setMinimumHeight(scaled(20));
        d->setMinimumWidth(200);
    }
    addDockWidget(Qt::TopDockWidgetArea, d);
    main_pane_connect(d);
    const pane_info *p = info_of(id);
    const bool large = main_large_screen();
    d->resize(scaled(large ? p->width_large : p->width_small), scaled(large ? p->height_large : p->height_small));
    ApplyPaneFeatures();
    return d;
}

void CMainFrame::DockPane(int id, Qt::DockWidgetArea area)
{
    QDockWidget *d = Pane(id, true);
    d->setFloating(false);
    addDockWidget(area, d);
    d->show();
    const pane_info *p = info_of(id);
    const bool large = main_large_screen();
    if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea)
        resizeDocks({d}, {scaled(large ? p->height_large : p->height_small)}, Qt::Vertical);
    else
        resizeDocks({d}, {scaled(large ? p->width_large : p->width_small)}, Qt::Horizontal);
}

void CMainFrame::DockPaneBelow(int id, int neighbour)
{
    QDockWidget *n = Pane(neighbour, true);
    QDockWidget *d = Pane(id, true);
    d->setFloating(false);
    addDockWidget(dockWidgetArea(n), d);
    splitDockWidget(n, d, Qt::Vertical);
    d->show();
}

void CMainFrame::TabPaneWith(int id, int neighbour)
{
    QDockWidget *n = Pane(neighbour, true);
    QDockWidget *d = Pane(id, true);
    d->setFloating(false);
    tabifyDockWidget(n, d);
    d->show();
}

void CMainFrame::HidePane(int id)
{
    if (QDockWidget *d = Pane(id))
        d->hide();
}

void CMainFrame::RemovePanes()
{
    for (int id : MAIN_PANE_IDS)
        if (QDockWidget *d = Pane(id))
            removeDockWidget(d);
}

void CMainFrame::BuildCompactArrangement()
{
    DockPane(GUI_PANE_COMMAND, Qt::BottomDockWidgetArea);
    DockPane(GUI_PANE_REVIEW, Qt::RightDockWidgetArea);
    DockPaneBelow(GUI_PANE_VARIABLES, GUI_PANE_REVIEW);
    DockPaneBelow(GUI_PANE_PROPERTIES, GUI_PANE_VARIABLES);
    HidePane(GUI_PANE_REVIEW);
    HidePane(GUI_PANE_VARIABLES);
    HidePane(GUI_PANE_PROPERTIES);
}

void CMainFrame::BuildDefaultArrangement()
{
    DockPane(GUI_PANE_COMMAND, Qt::BottomDockWidgetArea);
    DockPane(GUI_PANE_REVIEW, Qt::LeftDockWidgetArea);
    DockPane(GUI_PANE_VARIABLES, Qt::RightDockWidgetArea);
    DockPaneBelow(GUI_PANE_PROPERTIES, GUI_PANE_VARIABLES);
}

void CMainFrame::SaveLayoutAs(const std::string &name)
{
    const std::string key = layout_key(name);
    settings_batch_begin();
    write_hex(key, "State", saveState());
    std::string panes;
    for (int id : MAIN_PANE_IDS)
        if (Pane(id)) {
            if (!panes.empty())
                panes += ",";
            panes += "pane" + std::to_string(id);
        }
    settings_set(key.c_str(), "Panes", panes.c_str());
    settings_batch_end();
}

bool CMainFrame::RestoreLayout(const std::string &name)
{
    const QByteArray state = read_hex(layout_key(name), "State");
    if (state.isEmpty())
        return false;
    for (const std::string &p : main_layout_panes(name.c_str()))
        if (p.size() > 4)
            Pane(std::atoi(p.c_str() + 4), true);
    return restoreState(state);
}

void CMainFrame::SaveBars(const std::string &name)
{
    const QList<QToolBar *> bars = findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
    settings_batch_begin();
    // Bars left from an earlier state with more bars go first.
    for (int i = (int)bars.size(); i < 1000; ++i) {
        const std::string key = name + "-Bar" + std::to_string(i);
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<std::string> subkeys;
        if (settings_list(key.c_str(), &subkeys, &values) != 0 || (values.empty() && subkeys.empty()))
            break;
        settings_delete(key.c_str(), nullptr);
    }
    for (int i = 0; i < (int)bars.size(); ++i) {
        const std::string key = name + "-Bar" + std::to_string(i);
        QToolBar *b = bars[i];
        settings_set(key.c_str(), "Name", b->objectName().toUtf8().constData());
        settings_set(key.c_str(), "Area", std::to_string((int)toolBarArea(b)).c_str());
        settings_set(key.c_str(), "Visible", b->isHidden() ? "0" : "1");
    }
    settings_set((name + "-Summary").c_str(), "Bars", std::to_string(bars.size()).c_str());
    settings_batch_end();
}

bool CMainFrame::LoadBars(const std::string &name)
{
    std::string count;
    if (settings_get((name + "-Summary").c_str(), "Bars", count) != 0)
        return false;
    const int n = std::atoi(count.c_str());
    for (int i = 0; i < n && i < 1000; ++i) {
        const std::string key = name + "-Bar" + std::to_string(i);
        std::string bar_name, area, visible;
        if (settings_get(key.c_str(), "Name", bar_name) != 0)
            break;
        auto *b = findChild<QToolBar *>(QString::fromStdString(bar_name), Qt::FindDirectChildrenOnly);
        if (!b)
            continue;
        if (settings_get(key.c_str(), "Area", area) == 0) {
            const int a = std::atoi(area.c_str());
            if (a == Qt::LeftToolBarArea || a == Qt::RightToolBarArea || a == Qt::TopToolBarArea ||
                a == Qt::BottomToolBarArea)
                addToolBar((Qt::ToolBarArea)a, b);
        }
        if (settings_get(key.c_str(), "Visible", visible) == 0)
            b->setVisible(visible != "0");
    }
    return true;
}

void CMainFrame::ApplyPaneFeatures()
{
    for (int id : MAIN_PANE_IDS) {
        QDockWidget *d = Pane(id);
        if (!d)
            continue;
        QDockWidget::DockWidgetFeatures f = QDockWidget::DockWidgetMovable;
        // A docked pane floats only while docking and undocking are on.
        if (main_pane_may_float() || d->isFloating())
            f |= QDockWidget::DockWidgetFloatable;
        // Panes that may not be hidden lose their close button.
        if (pinnable_)
            f |= QDockWidget::DockWidgetClosable;
        d->setFeatures(f);
        // With docking switched off a floating pane cannot dock again.
        d->setAllowedAreas(host_pref_windows().dockable ? Qt::AllDockWidgetAreas : Qt::NoDockWidgetArea);
    }
}

void CMainFrame::SetDockingGuides(bool on)
{
    DockOptions o = dockOptions();
    o.setFlag(QMainWindow::AnimatedDocks, on);
    setDockOptions(o);
}

void CMainFrame::SetPinnable(bool on)
{
    pinnable_ = on;
    ApplyPaneFeatures();
}

void CMainFrame::SetLockSplitters(bool on)
{
    splitters_locked_ = on;
    if (on)
        unsetCursor();
}

bool CMainFrame::event(QEvent *e)
{
    // The separators between the docked panes are the frame's own area: a
    // press there (not on a pane, a bar or the Results) would start moving
    // one, and the pointer over one would show the resizing cursor.
    if (splitters_locked_) {
        const QEvent::Type t = e->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::HoverMove) {
            e->accept();
            return true;
        }
    }
    return QMainWindow::event(e);
}

void CMainFrame::ApplyDockingSettings()
{
    SetDockingGuides(host_pref_windows().dockingguides && host_pref_windows().dockable);
    SetLockSplitters(host_pref_windows().locksplitters != 0);
    ApplyPaneFeatures();
}

void CMainFrame::SetPaneTitles()
{
    for (const pane_info &p : PANES)
        if (QDockWidget *d = Pane(p.id))
            d->setWindowTitle(ui_core(p.title_key));
}

void CMainFrame::ApplyLayout(const std::string &name)
{
    compute_large_screen();
    host_pref_windows().floatwindows = (uint8_t)(prefs_set_w_int("floatwindows", host_pref_windows().floatwindows) != 0);
    SetDockingGuides(host_pref_windows().dockingguides && host_pref_windows().dockable);
    SetLockSplitters(host_pref_windows().locksplitters != 0);
    SetPinnable(host_pref_windows().pinnable != 0);

    if (main_layout_stored(name.c_str())) {
        LoadBars(name);
        const std::vector<std::string> panes = main_layout_panes(name.c_str());
        if (panes.size() > 2 || name != LAYOUT_NORMAL) {
            RestoreLayout(name);
        } else {
            // A user layout of one or two panes is not taken: the missing
            // Variables, Command and Review panes are made, then closed.
            for (int id : {GUI_PANE_VARIABLES, GUI_PANE_COMMAND, GUI_PANE_REVIEW})
                if (!Pane(id)) {
                    DockPane(id, Qt::TopDockWidgetArea);
                    HidePane(id);
                }
        }
    } else {
        if (!main_layout_stored(LAYOUT_COMPACT)) {
            BuildCompactArrangement();
            SaveLayoutAs(LAYOUT_COMPACT);
            SaveBars(LAYOUT_COMPACT);
        }
        if (main_layout_stored(LAYOUT_DEFAULT)) {
            RestoreLayout(LAYOUT_DEFAULT);
            LoadBars(LAYOUT_DEFAULT);
        } else {
            BuildDefaultArrangement();
            SaveLayoutAs(LAYOUT_DEFAULT);
        }
    }
    SetPaneTitles();
    ApplyPaneFeatures();
}

void CMainFrame::SaveWindowState()
{
    if (closing_)
        return;
    if (results_) {
        results_record r;
        const QRect normal = results_->isMaximized() ? results_->normalGeometry() : results_->geometry();
        const QRect g = normal.isValid() ? normal : results_->geometry();
        r.maximised = results_->isMaximized() ? 1 : 0;
        r.left = (int16_t)g.x();
        r.top = (int16_t)g.y();
        r.width = (int16_t)g.width();
        r.height = (int16_t)g.height();
        results_record_write("TextWin", r);
        if (results_->isMaximized()) {
            const QRect now = results_->geometry();
            results_record_write("TextWin2", {1, (int16_t)now.x(), (int16_t)now.y(), (int16_t)now.width(),
                                              (int16_t)now.height()});
        }
    }
    QRect fr = float_frame_ ? float_frame_->geometry() : last_float_rect;
    if (fr.isValid())
        results_record_write(float_frame_ ? "TextWinF" : "TextWinf",
                             {1, (int16_t)fr.x(), (int16_t)fr.y(), (int16_t)fr.width(), (int16_t)fr.height()});
    const std::string name = host_pref_active_set().empty() ? std::string(LAYOUT_NORMAL) : host_pref_active_set();
    SaveLayoutAs(name);
    SaveBars(name);
}

void CMainFrame::SetFloatResults(bool on)
{
    CResultsView *view = GetResultsView();
    if (on) {
        if (float_frame_ || !view)
            return;
        const QRect r = last_float_rect.isValid() ? last_float_rect : results_->geometry();
        results_->ResetPlacement();
        results_->hide();
        // The child lets go of the view, so that it can take it back later
        // (it refuses the widget it still holds).
        results_->setWidget(nullptr);
        // A window of the main window's, as a floating pane is: the window
        // manager keeps it above the main window.
        // It has no close box: the Results cannot be closed, only docked
        // again (a close request from the window manager is refused too).
        auto *frame = new QWidget(this, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowMinMaxButtonsHint);
        frame->setObjectName(QStringLiteral("floatingResults"));
        frame->installEventFilter(this);
        frame->setWindowTitle(QStringLiteral("Results"));
        auto *lay = new QVBoxLayout(frame);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(view);
        frame->setGeometry(r);
        frame->show();
        frame->activateWindow();
        float_frame_ = frame;
        return;
    }
    if (!float_frame_ && !host_pref_windows().floatresults)
        return;
    if (float_frame_) {
        last_float_rect = float_frame_->geometry();
        if (view)
            results_->setWidget(view);
        float_frame_->hide();
        float_frame_->deleteLater();
        float_frame_ = nullptr;
    }
    results_->show();
}

void CMainFrame::InvalidateResults()
{
    if (!float_frame_)
        return;
    if (auto *text = float_frame_->findChild<TextWindow *>())
        text->update();
}

void main_frame_repaint_results()
{
    if (the_frame)
        the_frame->InvalidateResults();
}

void CMainFrame::RefloatPanes()
{
    for (int id : MAIN_PANE_IDS) {
        QDockWidget *d = Pane(id);
        if (!d || !d->isFloating())
            continue;
        const QRect r = d->geometry();
        d->setFloating(false);
        d->setFloating(true);
        d->setGeometry(r);
    }
}

void CMainFrame::ClosePaneOfView(QWidget *w)
{
    for (int id : {GUI_PANE_VARIABLES, GUI_PANE_REVIEW})
        if (QDockWidget *d = Pane(id); d && w && d->widget() == w)
            d->close();
}

void CMainFrame::SetResultsStatusText(const QString &text, int index)
{
    if (CResultsView *v = GetResultsView())
        v->SetStatusText(text, index);
}

void CMainFrame::SetWindowTitleText(const QString &text)
{
    title_text_ = text;
    setWindowTitle(text);
}

void CMainFrame::UpdateUserMenus() { main_menu_update_user_menus(this); }

void CMainFrame::UpdateTitle()
{
    if (!title_text_.isEmpty())
        gui_set_main_title(title_text_.toUtf8().constData());
    else
        setWindowTitle(QString::fromStdString(gui_main_base_title()));
}

QRect CMainFrame::DefaultPlacement() const
{
    // The window layer's first-run placement around the default Results.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s || !results_)
        return QRect();
    const QRect avail = s->availableGeometry();
    const results_record r = results_->DefaultRecord();
    const win_default_rect d =
        host_win_default_placement(avail.width(), avail.height(), s->logicalDotsPerInchX(), r.width, r.height);
    return QRect(avail.x() + d.x, avail.y() + d.y, std::min<int>(d.width, avail.width()),
                 std::min<int>(d.height, avail.height()));
}

void CMainFrame::PlaceDefault()
{
    const QRect d = DefaultPlacement();
    if (!d.isValid())
        return;
    compute_large_screen();
    setGeometry(d);
}

void CMainFrame::ApplyResultsMaximize()
{
    if (!float_frame_ && results_)
        results_->ApplyPendingMaximize();
}

namespace {

// The widget that had the focus before the menu bar or a menu took it.
QPointer<QWidget> focus_before_menus;

bool menu_widget(const QWidget *w) { return qobject_cast<const QMenuBar *>(w) || qobject_cast<const QMenu *>(w); }

}  // namespace

QWidget *CMainFrame::CommandFocusWidget()
{
    static const bool watching = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *old, QWidget *now) {
            if (menu_widget(now) && old && !menu_widget(old))
                focus_before_menus = old;
            else if (now && !menu_widget(now))
                focus_before_menus = nullptr;
        });
        return true;
    }();
    (void)watching;
    QWidget *focus = QApplication::focusWidget();
    if (menu_widget(focus))
        return focus_before_menus.data();
    return focus;
}

QWidget *CMainFrame::FocusedPaneWindow() const
{
    QWidget *focus = CommandFocusWidget();
    for (int id : MAIN_PANE_IDS) {
        auto *d = findChild<QDockWidget *>(QStringLiteral("pane%1").arg(id), Qt::FindDirectChildrenOnly);
        if (!d || d->isFloating() || d->isHidden() || !d->widget())
            continue;
        if (focus && (focus == d->widget() || d->widget()->isAncestorOf(focus)))
            return d->widget();
    }
    CResultsView *v = GetResultsView();
    return v && v->TextWindow() ? v->TextWindow() : v;
}

void CMainFrame::FocusNextPane(bool forward)
{
    std::vector<QDockWidget *> panes;
    for (int id : MAIN_PANE_IDS)
        if (QDockWidget *d = Pane(id); d && !d->isHidden())
            panes.push_back(d);
    if (!forward)
        std::reverse(panes.begin(), panes.end());
    QWidget *focus = QApplication::focusWidget();
    int at = -1;
    for (int i = 0; i < (int)panes.size(); ++i)
        if (focus && panes[i]->isAncestorOf(focus))
            at = i;
    auto activate = [](QDockWidget *d) {
        d->raise();
        if (d->widget())
            d->widget()->setFocus(Qt::OtherFocusReason);
    };
    if (at >= 0) {
        for (int i = at + 1; i < (int)panes.size(); ++i)
            if (!panes[i]->isFloating()) {
                activate(panes[i]);
                return;
            }
        if (at == (int)panes.size() - 1) {
            if (!panes.front()->isFloating())
                activate(panes.front());
            return;
        }
    }
    if (CResultsView *v = GetResultsView())
        (v->TextWindow() ? v->TextWindow() : v)->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::ShowAtPlacement()
{
    win_placement rect;
    int maximised = 0;
    if (host_win_read_placement(&rect, &maximised) == 0 && rect.right > rect.left && rect.bottom > rect.top) {
        // A placement saved on a larger screen (or another arrangement of
        // monitors) is brought wholly onto the work area.
        gui_rect r{rect.left, rect.top, rect.right, rect.bottom};
        gui_fit_window_rect(this, &r);
        setGeometry(r.left, r.top, r.width(), r.height());
    } else {
        PlaceDefault();
    }
    fit_when_framed = !maximised;
    if (maximised)
        showMaximized();
    else
        show();
    ApplyResultsMaximize();
}

void CMainFrame::showEvent(QShowEvent *e)
{
    shown_once_ = true;
    QMainWindow::showEvent(e);
}

QMenu *CMainFrame::createPopupMenu()
{
    QMenu *m = QMainWindow::createPopupMenu();
    if (!m)
        m = new QMenu(this);
    gui_bars_menu_add_customize(m, this, [] { main_command_run(CMD_CUSTOMIZE, QString()); });
    return m;
}

void CMainFrame::closeEvent(QCloseEvent *e)
{
    if (shown_once_)
        SaveWindowState();
    closing_ = true;
    e->ignore();
    if (!gui_exit())
        closing_ = false;
}

bool CMainFrame::eventFilter(QObject *o, QEvent *e)
{
    if (fit_when_framed && e->type() == QEvent::Expose && o == windowHandle() && windowHandle()->isExposed()) {
        fit_when_framed = false;
        if (!isMaximized() && !isMinimized() && !isFullScreen()) {
            const QRect g = geometry();
            gui_rect r{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
            gui_fit_window_rect(this, &r);
            if (r.left != g.x() || r.top != g.y() || r.width() != g.width() || r.height() != g.height())
                setGeometry(r.left, r.top, r.width(), r.height());
        }
    }
    // A close request (the window manager's, a close box) on a window that
    // an open question blocks is refused and the question brought to the
    // front; so is a second close of this window while its own close is
    // still asking. Taken through, it would take the window off the screen
    // while the question's loop still runs, and Cancel would leave a
    // session with no window.
    if (e->type() == QEvent::Close && o->isWindowType() &&
        main_close_refused(static_cast<QWindow *>(o), closing_ ? windowHandle() : nullptr)) {
        e->ignore();
        main_raise_open_question();
        return true;
    }
    if (e->type() == QEvent::Close && o == float_frame_) {
        e->ignore();
        return true;
    }
    // Escape in a locked Properties pane goes back to the Command window.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        QDockWidget *props = Pane(GUI_PANE_PROPERTIES);
        auto *w = qobject_cast<QWidget *>(o);
        if (props && w && props->isAncestorOf(w) && main_properties_locked()) {
            gui_focus_command_window();
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void CMainFrame::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        if (active && !app_active_ && cmd_ && isAncestorOf(cmd_) && !QApplication::activePopupWidget())
            cmd_->setFocus(Qt::ActiveWindowFocusReason);
        // Coming back from another program gives the Command window the
        // focus; coming back from one of the program's own windows (a
        // dialog opened from a menu) leaves it where the user had it, so
        // that a Results selection stays the target of the Edit menu.
        app_active_ = active || QApplication::activeWindow() != nullptr;
    }
    if (e->type() == QEvent::WindowStateChange) {
        // The program's other windows go down and come back with the frame.
        const auto *change = static_cast<QWindowStateChangeEvent *>(e);
        const bool was_min = change->oldState() & Qt::WindowMinimized;
        if (isMinimized() && !was_min)
            main_minimize_all();
        else if (!isMinimized() && was_min)
            main_restore_all();
    }
    QMainWindow::changeEvent(e);
}

void main_frame_services_install()
{
    gui_frame_ops_t &ops = gui_frame_ops;
    ops.main_frame = []() -> QMainWindow * { return main_frame(); };
    ops.command_run = main_command_run;
    ops.open_recent = gui_open_recent;
    ops.open_file_by_kind = gui_open_file_by_kind;
    ops.repaint_results = main_frame_repaint_results;
    ops.results_status_text = [](const QString &text, int pane) {
        if (CMainFrame *f = main_frame())
            f->SetResultsStatusText(text, pane);
    };
    ops.command_edit = []() -> QWidget * { return gui_command_window(); };
    ops.command_replace_selection = [](const QString &text) {
        CMainFrame *f = main_frame();
        if (!f || !f->GetCommandWindow())
            return false;
        f->GetCommandWindow()->replaceSelectedText(text);
        return true;
    };
    ops.data_editor_menu = [](QMenuBar *bar, const std::function<void(int id)> &run) {
        if (!main_menu_data_editor_bar())
            return false;
        gui_build_data_editor_menu(bar, run);
        return true;
    };
    ops.main_menu_root = main_menu_root;
    ops.toolbar_add = [](QMainWindow *frame, int id, const QString &text) {
        main_toolbar_add_command(qobject_cast<CMainFrame *>(frame), id, text);
    };
    ops.toolbar_reset = [](QMainWindow *frame) { main_toolbar_reset(qobject_cast<CMainFrame *>(frame)); };
    ops.toolbar_icon_size = [](QMainWindow *frame) { main_toolbar_apply_icon_size(qobject_cast<CMainFrame *>(frame)); };
}

CMainFrame *main_frame_create()
{
    if (the_frame)
        return the_frame;
    main_frame_services_install();
    auto *f = new CMainFrame;
    the_frame = f;
    host_app_link().main_frame = f;
    if (!f->Create()) {
        host_app_link().main_frame = nullptr;
        the_frame = nullptr;
        delete f;
        return nullptr;
    }
    // The caption: the product, its edition and release, with the number
    // of this copy in front when other copies of the program run.
    gui_init_main_title();
    host_app_link().allow_restore = frame_allow_restore;
    host_app_link().prepare_startup = frame_prepare_startup;
    host_app_link().focus_startup = frame_focus_startup;
    host_app_link().terminate_request = frame_terminate;
    host_cmdwin_set_main_send(frame_send);
    host_start_level_hook(frame_startup_level);
    modal_windows_install();
    prefs_sets_install();
    main_commands_install();
    main_manage_install();
    proj_query_save_install();
    main_session_install();
    main_menu_install();
    main_toolbar_install();
    main_customize_install();
    pane_captions_install(f);
    main_toolbar_apply_icon_size(f);
    return f;
}

void main_frame_destroy()
{
    CMainFrame *f = the_frame;
    if (!f)
        return;
    qApp->removeEventFilter(f);
    main_panes_unlink();
    if (f->GetResultsView() && results_text_window() == f->GetResultsView()->TextWindow())
        results_device_detach();
    modal_windows_remove();
    prefs_sets_remove();
    main_commands_remove();
    main_manage_remove();
    proj_query_save_remove();
    main_customize_remove();
    main_toolbar_remove();
    main_menu_remove();
    host_app_link().allow_restore = nullptr;
    host_app_link().prepare_startup = nullptr;
    host_app_link().focus_startup = nullptr;
    host_app_link().terminate_request = nullptr;
    host_app_link().main_frame = nullptr;
    host_cmdwin_set_main_send(nullptr);
    host_start_level_hook(nullptr);
    the_frame = nullptr;
    delete f;
}
