// Running other programs (shell, xshell, winexec), waiting (sleep), calling
// the user back (notify) and the process signals that become a Break. The
// HTTP proxy preferences are in kernel/interp/settings/proxy_prefs.h.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/settings/proxy_prefs.h"

// The signal handler: records a Break request (SIGINT, SIGTERM, SIGHUP,
// SIGABRT) and, for SIGTERM and SIGHUP, the request to end the session. It
// only stores flags.
void on_signal(int sig);
// Installs on_signal for SIGINT, SIGTERM, SIGHUP (unless it is ignored, as
// under nohup) and SIGABRT, and ignores SIGPIPE.
void signals_install();
// True once SIGTERM (or SIGHUP) asked the session to end.
bool signal_terminate_requested();
// After SIGTERM (once): on a host with a window, once the session waits
// for a line, the window's close (app_link.terminate_request); else
// standard input is made to end, so that the session ends in order at the
// next wait for a line. A further SIGTERM while the window's question is
// still up calls app_link.terminate_request again, which brings the
// question to the front. Called where a Break is taken.
void signal_terminate_take();
// A descriptor that becomes readable at each SIGTERM (-1 without one),
// for an event loop that runs no wait of the kernel (a question's); and
// the emptying of it before the request is taken.
int signal_wake_fd();
void signal_wake_drain();

// Waits ms milliseconds while pumping; returns the Break flag (early when set).
int win_sleep(uint32_t ms);
