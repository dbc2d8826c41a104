// The interface's services for the kernel.
#include "ui/services/gui_services.h"

#include <cstdint>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include "include/korva/host/app_link.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/logs.h"
#include "include/korva/host/session.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_windows.h"
#include "ui/services/owned_windows.h"

gui_refresh_views_t gui_refresh_views;

namespace {

struct main_title_state {
    std::string base = "Korva";
    std::string name;
    std::string wait;  // the prompt of a wait for a key, shown in place of the rest
};
main_title_state main_title;

constexpr const char *BUSY_NAME = "korva_busy_indicator";
constexpr int BUSY_WIDTH = 16;

QMainWindow *main_window() { return qobject_cast<QMainWindow *>(gui_main_frame()); }

void status_text(const char *text)
{
    if (QMainWindow *w = main_window())
        gui_status_message_pane(w)->setText(QString::fromUtf8(text ? text : ""));
}

// The application's idle processing: the objects whose deletion waits for
// a quiet moment (deleteLater) go; the events themselves are the pump's.
// One pass does it all.
int idle(int count)
{
    (void)count;
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

void apply_title()
{
    QWidget *w = gui_main_frame();
    if (!w)
        return;
    const std::string t = !main_title.wait.empty() ? main_title.wait
                          : main_title.name.empty() ? main_title.base
                                                    : main_title.base + " - " + main_title.name;
    w->setWindowTitle(QString::fromStdString(t));
}

// A wait for a key: its prompt is the main window's title, and the window
// flashes, asking for attention (the window manager marks it) for half a
// second every second until the wait ends; null at the end of the wait
// brings the title back. Each flash is asked anew, so that a window the
// manager had not minimised yet when the wait began is marked all the same.
void wait_title(const char *title)
{
    main_title.wait = title ? title : "";
    apply_title();
    static QTimer *flash = nullptr;
    if (!flash) {
        flash = new QTimer;
        flash->setInterval(1000);
        QObject::connect(flash, &QTimer::timeout, [] {
            if (QWidget *w = gui_main_frame(); w && !main_title.wait.empty())
                QApplication::alert(w, 500);
        });
    }
    if (main_title.wait.empty()) {
        flash->stop();
        return;
    }
    if (QWidget *w = gui_main_frame())
        QApplication::alert(w, 500);
    flash->start();
}

// The prompt asks for attention while the main window is minimised, but not
// while a graph editor edits or a Data Editor window is open.
int main_needs_attention()
{
    QWidget *w = gui_main_frame();
    return w && w->isMinimized() && !gui_graph_editor_editing() && !gui_find_data_editor() ? 1 : 0;
}

}  // namespace

bool gui_graph_editor_editing() { return gui_frame_ops.graph_editing && gui_frame_ops.graph_editing(); }

bool gui_kernel_held_by_window() { return gui_graph_editor_editing() || host_dialog_loop_running() != 0; }

QWidget *gui_main_frame() { return static_cast<QWidget *>(host_app_link().main_frame); }

QWidget *gui_find_data_editor()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("CDataEditor") && w->isVisible() && !w->property("de_closing").toBool())
            return w;
    return nullptr;
}

gui_line_fit gui_lines_fit(const std::string *lines, size_t count, bool hidden)
{
    // The line reader keeps this many bytes of a line (no bound before the
    // kernel's buffers are set up: then the ring alone bounds it).
    const uint64_t max = host_session_line_max();
    const size_t longest = max ? (size_t)max : SIZE_MAX;
    int64_t need = 0;
    for (size_t i = 0; i < count; ++i) {
        if (lines[i].size() > longest)
            return GUI_LINE_TOO_LONG;
        need += (int64_t)lines[i].size() + 1 + (hidden ? 1 : 0);
    }
    return need > host_session_queue_room() ? GUI_RING_FULL : GUI_LINE_FITS;
}

void gui_line_refused(gui_line_fit why)
{
    if (why == GUI_LINE_FITS)
        return;
    host_session_beep();
    if (why == GUI_LINE_TOO_LONG)
        host_session_report(1004);
}

bool gui_submit_command(const std::string &command, bool to_review)
{
    if (const gui_line_fit why = gui_lines_fit(&command, 1, !to_review)) {
        gui_line_refused(why);
        return false;
    }
    if (!to_review)
        host_session_push_key(255);
    host_session_push_text(command.c_str());
    host_session_push_key(13);
    return true;
}

bool gui_submit_command_text(const std::string &command) { return gui_submit_command(command, true); }

bool gui_pause_key(unsigned char c, bool line_begun)
{
    if (!line_begun && (c == ' ' || c == '\r' || c == '\n' || c == 'l' || c == 'q' || c == 'b' || c == 3)) {
        host_session_push_key(c);
        return true;
    }
    // An empty text wakes the waiting pause (as a space) and queues nothing.
    host_session_push_text("");
    return false;
}

void gui_refresh_apply(const gui_refresh_plan *plan)
{
    if (!plan || !gui_main_frame())
        return;
    const gui_refresh_views_t &v = gui_refresh_views;
    if (v.variables_reread) {
        v.variables_reread();
        if (v.variables_pane)
            v.variables_pane(plan->rebuild_variables);
    }
    if (gui_main_frame() && v.data_dialogs)
        v.data_dialogs();
    if (plan->data_editor) {
        if (v.data_editor)
            v.data_editor(plan->structure_changed, plan->values_changed);
        if (v.properties)
            v.properties();
    }
    if (plan->variables_manager && v.variables_manager)
        v.variables_manager();
    if (plan->value_label_manager && v.value_label_manager)
        v.value_label_manager();
    if (plan->notes_dialog && v.notes_dialog)
        v.notes_dialog();
    // The Results window's panes 1 and 2 follow the log and the command log.
    for (int pane = 1; pane <= 2; ++pane)
        gui_results_status_text(QString::fromStdString(host_log_status_pane(pane)), pane);
}

QLabel *gui_status_message_pane(QMainWindow *w)
{
    QStatusBar *bar = w->statusBar();
    auto *pane = bar->findChild<QLabel *>(QStringLiteral("statusMessage"), Qt::FindDirectChildrenOnly);
    if (!pane) {
        pane = new QLabel(bar);
        pane->setObjectName(QStringLiteral("statusMessage"));
        bar->addWidget(pane, 1);
    }
    return pane;
}

void gui_set_main_title(const char *name)
{
    if (!gui_main_frame())
        return;
    main_title.name = name ? name : "";
    apply_title();
}

const std::string &gui_main_base_title() { return main_title.base; }
const std::string &gui_main_title_name() { return main_title.name; }

void gui_set_main_base_title(const std::string &base)
{
    main_title.base = base;
    apply_title();
}

void gui_main_set_busy(bool busy)
{
    QMainWindow *w = main_window();
    if (!w)
        return;
    QProgressBar *bar = w->statusBar()->findChild<QProgressBar *>(BUSY_NAME);
    if (busy && !bar) {
        // A small bar that runs without end: the busy animation.
        bar = new QProgressBar;
        bar->setObjectName(BUSY_NAME);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedWidth(BUSY_WIDTH);
        // No taller than the bar's text: the status bar keeps its height.
        bar->setMaximumHeight(w->statusBar()->fontMetrics().height());
        // Right after the message pane, before the permanent indicators.
        w->statusBar()->insertWidget(1, bar);
        bar->show();
    } else if (!busy && bar) {
        // The bar goes by being deleted: the status bar drops a child that
        // is removed. Its removeWidget would also hide the widget after it
        // (Qt 6.4 hides the item that moved into the removed one's place),
        // which is the message pane: the working folder left the status
        // bar after every command that had shown the bar.
        delete bar;
    }
}

namespace {

// The main window follows the busy notice as every window does.
void main_busy_notice(int busy) { gui_main_set_busy(busy != 0); }

}  // namespace

bool gui_main_busy_shown()
{
    QMainWindow *w = main_window();
    return w && w->statusBar()->findChild<QProgressBar *>(BUSY_NAME) != nullptr;
}

void gui_services_install()
{
    app_link_state &hooks = host_app_link();
    hooks.refresh_after_command = gui_refresh_apply;
    hooks.status_text = status_text;
    hooks.idle = idle;
    hooks.wait_title = wait_title;
    hooks.main_needs_attention = main_needs_attention;
    gui_msgbox_install();
    gui_owned_windows_install();
    host_session_busy_subscribe(main_busy_notice);
}
