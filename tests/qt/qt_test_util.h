// Pieces shared by the desktop's QtTest programs: readying the kernel for
// commands and running one (or typing it), acting on a modal window once it
// is up, keeping a picture of a window to look at, and reading back what the
// interface pushed into the keyboard ring.
#pragma once
#include <QApplication>
#include <QTest>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/winhost/console/kbd_ring.h"

// Registers the areas and readies the macro store, one command-line buffer
// for the whole program and the dataset system; false when a step fails.
inline bool qt_kernel_start()
{
    areas_register();
    if (mac_capacity_ensure() != 0)
        return false;
    static std::vector<char> line(mac_line_capacity());
    interp.cmdline = line.data();
    interp.line_cap = mac_line_capacity();
    return dsa_system_init() == 0;
}

// Runs act on the modal window once it is up (polled, so that a slow start
// does not leave the modal loop waiting for nobody).
inline void qt_when_modal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget(); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// A picture kept under the name in the test's work folder and, for a
// look after the run, as an artefact in the build folder's qt_shots and in
// /tmp/shots.
inline void qt_keep_pixmap(const QPixmap &shot, const QString &name)
{
    const QString work = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath());
    shot.save(work + "/" + name);
#ifdef KORVA_BUILD_DIR
    const QString kept = QStringLiteral(KORVA_BUILD_DIR "/qt_shots");
    QDir().mkpath(kept);
    shot.save(kept + QLatin1Char('/') + name);
#endif
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    shot.save(QStringLiteral("/tmp/shots/") + name);
}

// A picture of the window holding w, kept as qt_keep_pixmap keeps one.
inline void qt_keep_picture(QWidget *w, const QString &name) { qt_keep_pixmap(w->window()->grab(), name); }

// A picture of the whole screen as the window manager shows it (every
// window with its frame, in its stacking order); the window's own picture
// when the platform gives none of the screen.
inline void qt_keep_screen(QWidget *w, const QString &name)
{
    QScreen *screen = w ? w->screen() : QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    if (!shot.isNull())
        qt_keep_pixmap(shot, name);
    else if (w)
        qt_keep_picture(w, name);
}

// Runs one command line as the desktop runs the lines it hands the
// kernel; the line's return code.
inline int qt_run(const std::string &line)
{
    int rc = -1;
    cmd_exec_for_gui(line.c_str(), &rc, 0);
    return rc;
}

// What waits in the keyboard ring, taken out of it.
inline std::string qt_keys_drained()
{
    std::string out;
    while (kbd_ring.read_pos != kbd_ring.write_pos) {
        out += kbd_ring.storage[kbd_ring.read_pos];
        kbd_ring.read_pos = (kbd_ring.read_pos + 1) % (uint64_t)kbd_ring.capacity;
    }
    return out;
}

// Runs the lines queued in the keyboard ring as the main loop runs typed
// lines (read, echoed, expanded, executed), while whole lines are there;
// after_each, when given, runs after each line as the next prompt would.
inline void qt_run_queued_lines(const std::function<void()> &after_each = {})
{
    for (;;) {
        const int64_t n = kbd_ring_count();
        bool whole = false;
        for (int64_t i = 0; i < n && !whole; ++i)
            whole = kbd_ring.storage[(kbd_ring.read_pos + (uint64_t)i) % (uint64_t)kbd_ring.capacity] == '\r';
        if (!whole)
            return;
        interp.main_busy = 0;
        if (cmd_next_line(0, 1) != 0)
            return;
        interp.main_busy = 1;
        cmd_execute_line();
        interp.main_busy = 0;
        if (after_each)
            after_each();
    }
}

// No print server on any machine: CUPS asks for its server at a socket
// that does not exist and no destination is named by the environment, so a
// print finds no printer wherever the test runs. Called before the
// program's first use of CUPS (a static initializer), which keeps the
// server it found; true.
inline bool qt_no_print_server()
{
    setenv("CUPS_SERVER", "/nonexistent/korva-test-cups.sock", 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    return true;
}

// Types the line into the keyboard ring, with its Return, and runs it as
// the main loop runs a typed line.
inline void qt_run_typed(const std::string &line)
{
    kbd_push_text((line + "\r").c_str());
    qt_run_queued_lines();
}

// The bytes of the file, or "<missing>" when it cannot be read.
inline QByteArray qt_read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes the bytes as the whole of the file (a failure to open it fails
// the test).
inline void qt_write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A test's waits (QTRY_VERIFY, QTRY_COMPARE ...) end as soon as their
// condition holds; their bound, when the test names none, is one that holds
// on a loaded machine (Qt's own is 5 s).
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 20000)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 20000)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 20000)
