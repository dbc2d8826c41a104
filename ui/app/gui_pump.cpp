// The desktop program's event pump.
#include "ui/app/gui_pump.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include "include/korva/host/app_link.h"
#include "include/korva/host/session.h"
#include "ui/mainframe/main_frame.h"

namespace {

struct pump_state {
    QTimer *timeout = nullptr;          // wakes a wait when its time is up
    QSocketNotifier *input = nullptr;   // wakes a wait when standard input has something
    QSocketNotifier *sigterm = nullptr; // SIGTERM, seen in every event loop (a question's too)
    bool input_done = false;            // standard input has ended (or is closed)
    int depth = 0;                      // pumps running (an event handler may poll again)
};

pump_state pump;

bool on_main_thread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// True when standard input can be read without waiting (or is at its end).
bool input_ready()
{
    struct pollfd pfd {STDIN_FILENO, POLLIN, 0};
    return poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void input_stop()
{
    pump.input_done = true;
    if (pump.input)
        pump.input->setEnabled(false);
}

// The answer when nothing is queued: the end of standard input ends the
// session, unless the program serves an automation client or has a window.
// SIGTERM ends a session without a window also while it serves: its input
// has ended for good.
int nothing_queued()
{
    const app_link_state &link = host_app_link();
    if (host_session_terminate_requested() && !link.main_frame) {
        host_session_end_input();
        return -1;
    }
    if (pump.input_done && !link.automation_server && !link.main_frame)
        return -1;
    return 0;
}

// One line of standard input into the keyboard ring (the terminal's line
// editor on a terminal, else the next piped line).
int read_input_line()
{
    const int r = host_session_pump_terminal(0);
    if (r < 0)
        input_stop();
    return r > 0 ? 1 : nothing_queued();
}

struct depth_guard {
    depth_guard() { ++pump.depth; }
    ~depth_guard() { --pump.depth; }
};

}  // namespace

void gui_pump_install()
{
    if (!pump.timeout) {
        pump.timeout = new QTimer();
        pump.timeout->setSingleShot(true);
    }
    if (!pump.input && !pump.input_done) {
        if (fcntl(STDIN_FILENO, F_GETFD) == -1)
            pump.input_done = true;
        else
            pump.input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read);
    }
    // A question or chooser runs an event loop of its own, in which no wait
    // of the kernel takes the signals: SIGTERM is taken there as soon as
    // it comes. A request still pending then waits for an open dialog or
    // question (or for the running command): that window comes to the
    // front, and once its loop has ended the kernel's next wait goes on
    // with the exit.
    if (!pump.sigterm && host_session_signal_fd() >= 0) {
        pump.sigterm = new QSocketNotifier(host_session_signal_fd(), QSocketNotifier::Read);
        QObject::connect(pump.sigterm, &QSocketNotifier::activated, [] {
            host_session_take_signals();
            if (host_session_terminate_requested() && host_app_link().main_frame)
                main_raise_open_question();
        });
    }
    host_app_link().pump = gui_pump;
}

void gui_pump_remove()
{
    host_app_link().pump = nullptr;
    delete pump.input;
    pump.input = nullptr;
    delete pump.sigterm;
    pump.sigterm = nullptr;
    delete pump.timeout;
    pump.timeout = nullptr;
    pump.input_done = false;
}

int gui_pump(int timeout_ms)
{
    if (!on_main_thread())
        return host_session_keys_queued() > 0 ? 1 : 0;
    depth_guard guard;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Objects handed to deleteLater go now: no event loop of Qt's own runs.
    if (pump.depth == 1)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (host_session_keys_queued() > 0)
        return 1;
    if (timeout_ms <= 0)
        return 0;
    // Standard input feeds the kernel only while no main window does.
    const bool read_input = !host_app_link().main_frame && !pump.input_done && pump.input;
    if (pump.input)
        pump.input->setEnabled(read_input);
    if (read_input && input_ready())
        return read_input_line();
    if (pump.timeout)
        pump.timeout->start(timeout_ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (pump.timeout)
        pump.timeout->stop();
    if (host_session_keys_queued() > 0)
        return 1;
    if (read_input && !pump.input_done && input_ready())
        return read_input_line();
    return nothing_queued();
}
