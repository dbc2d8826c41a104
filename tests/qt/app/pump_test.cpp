// The desktop program's event pump: the kernel's waits and Break polls run
// Qt's events, so timers fire and queued input arrives while a command such
// as sleep runs and while the kernel waits for a line; while no main window
// exists the waits also read standard input, and its end ends the input
// except in an automation server.
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/app/gui_pump.h"
#include "tests/qt/qt_test_util.h"

namespace {

// Standard input becomes the read end of a pipe; the write end is kept.
struct stdin_pipe {
    int write_end = -1;
    int saved = -1;
    stdin_pipe()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        saved = dup(STDIN_FILENO);
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        write_end = fds[1];
    }
    void send(const char *text) { (void)!write(write_end, text, strlen(text)); }
    void close_write()
    {
        if (write_end >= 0)
            close(write_end);
        write_end = -1;
    }
    ~stdin_pipe()
    {
        close_write();
        dup2(saved, STDIN_FILENO);
        close(saved);
    }
};

std::string take_queued()
{
    std::string out;
    while (kbd_ring_count() > 0)
        out.push_back((char)kbd_read_char());
    return out;
}

}  // namespace

class PumpTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(qt_kernel_start());
    }
    void init()
    {
        QCOMPARE(kbd_ring_setup(1024), 0);
        kbd_ring.input_ended = 0;
        interp.break_flag = 0;
        app_link.automation_server = 0;
    }
    void cleanup()
    {
        gui_pump_remove();
        kbd_ring_release();
        kbd_ring.input_ended = 0;
        app_link.automation_server = 0;
    }
    void timersFireWhileSleepRuns();
    void withoutThePumpNothingFires();
    void inputWaitTakesTextQueuedByAnEvent();
    void standardInputFeedsTheWait();
    void endOfInputEndsTheWaitExceptInAServer();
};

void PumpTest::timersFireWhileSleepRuns()
{
    stdin_pipe in;
    gui_pump_install();
    QVERIFY(app_link.pump == &gui_pump);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(cmd_exec_builtin_string("sleep 300"), 0);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 295, QByteArray::number(elapsed).constData());
    // About 15 ticks; a loaded machine may lose a few.
    QVERIFY2(ticks >= 5, QByteArray::number(ticks).constData());
}

void PumpTest::withoutThePumpNothingFires()
{
    QVERIFY(app_link.pump == nullptr);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    QCOMPARE(cmd_exec_builtin_string("sleep 200"), 0);
    QCOMPARE(ticks, 0);
    // The events that piled up run at the next pump.
    gui_pump_install();
    QCOMPARE(gui_pump(0), 0);
    QVERIFY(ticks >= 1);
}

void PumpTest::inputWaitTakesTextQueuedByAnEvent()
{
    stdin_pipe in;
    gui_pump_install();
    QTimer::singleShot(150, [] { kbd_push_text("hi\r"); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(kbd_read_char(), (int)'h');
    QVERIFY(clock.elapsed() >= 140);
    // The wait ended on the event, not on the pump's 510 ms time-out.
    QVERIFY2(clock.elapsed() < 480, QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(take_queued(), std::string("i\r"));
}

void PumpTest::standardInputFeedsTheWait()
{
    stdin_pipe in;
    gui_pump_install();
    QTimer::singleShot(100, [&] { in.send("display 1\nsecond\n"); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(kbd_read_char(), (int)'d');
    QVERIFY2(clock.elapsed() < 480, QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(take_queued(), std::string("isplay 1\r"));
    // The next line comes at the next wait.
    QCOMPARE(kbd_read_char(), (int)'s');
    QCOMPARE(take_queued(), std::string("econd\r"));
    // While a main window exists, standard input is not read.
    int frame = 0;
    app_link.main_frame = &frame;
    in.send("ignored\n");
    QTimer::singleShot(100, [] { kbd_push_text("w"); });
    QCOMPARE(kbd_read_char(), (int)'w');
    app_link.main_frame = nullptr;
}

void PumpTest::endOfInputEndsTheWaitExceptInAServer()
{
    {
        stdin_pipe in;
        gui_pump_install();
        in.close_write();
        // The end of the input: the wait ends with nothing (0).
        QCOMPARE(kbd_read_char(), 0);
        gui_pump_remove();
    }
    kbd_ring.input_ended = 0;
    {
        stdin_pipe in;
        gui_pump_install();
        app_link.automation_server = 1;
        in.close_write();
        // A server goes on waiting for what its client sends.
        QTimer::singleShot(700, [] { kbd_push_text("x"); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(kbd_read_char(), (int)'x');
        QVERIFY(clock.elapsed() >= 650);
    }
}

QTEST_GUILESS_MAIN(PumpTest)
#include "pump_test.moc"
