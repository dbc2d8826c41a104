// A line handed to the kernel goes into the keyboard ring whole or not at
// all: a line longer than the kernel's command line is refused with
// "command too long" and a beep, a line the ring has no room for now with
// the beep alone, and nothing of either is queued (a cut line would run
// its start, and its rest would join the next line typed). A line at the
// limit goes in and runs whole.
#include <QPushButton>
#include <QtTest>

#include <fstream>
#include <sstream>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/qt/varmanage/vm_fixture.h"
#include "ui/services/gui_services.h"

using namespace vm_test;

namespace {

// The prefix keeps the stored text below the longest macro value.
const std::string HEAD = "capture noisily global kq_text ";

// A line of exactly n bytes that stores its x's in a global.
std::string line_of(size_t n) { return HEAD + std::string(n - HEAD.size(), 'x'); }

std::string file_text(const char *path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

class SubmitLimitsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(start("submit_limits_test")); }

    void wholeOrNothing_data()
    {
        QTest::addColumn<int>("extra");   // bytes beyond the longest line
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("queued");  // bytes already waiting in the ring
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("too_long");
        QTest::newRow("at the limit") << 0 << false << 0 << true << false;
        QTest::newRow("at the limit, hidden") << 0 << true << 0 << false << false;
        QTest::newRow("one byte past it") << 1 << false << 0 << false << true;
        QTest::newRow("far past it, hidden") << 5000 << true << 0 << false << true;
        QTest::newRow("short, with the ring nearly full") << -1000 << false << -1 << false << false;
        QTest::newRow("short, with room") << -1000 << false << 1000 << true << false;
    }
    void wholeOrNothing()
    {
        QFETCH(int, extra);
        QFETCH(bool, hidden);
        QFETCH(int, queued);
        QFETCH(bool, taken);
        QFETCH(bool, too_long);
        const size_t longest = (size_t)interp.line_cap - 1;
        const std::string line = line_of((size_t)((int64_t)longest + extra));
        QCOMPARE(run("capture log close\rlog using limits.log, text replace\rglobal kq_text\r"), 0);
        drain();
        // Bytes of another line already waiting: all but a few hundred of
        // the ring's room (-1), or the number given.
        const int64_t fill = queued < 0 ? kbd_ring_free() - 500 : queued;
        const std::string before = fill > 0 ? "display " + std::string((size_t)fill - 9, 'y') + "\r" : "";
        kbd_push_text(before.c_str());
        const int beeps = kbd_ring.beeps;
        QCOMPARE(gui_submit_command(line, !hidden), taken);
        QCOMPARE(kbd_ring.beeps, beeps + (taken ? 0 : 1));
        const std::string waiting = drain();
        const std::string want = taken ? before + (hidden ? "\xff" : "") + line + "\r" : before;
        QCOMPARE(waiting.size(), want.size());
        QVERIFY(waiting == want);
        if (taken) {
            kbd_push_text((line + "\r").c_str());
            QCOMPARE(run_queued(), 0);
            const char *got = mac_value("kq_text");
            QVERIFY(got);
            QCOMPARE(std::string(got).size(), line.size() - HEAD.size());
        }
        QCOMPARE(run("log close\r"), 0);
        QCOMPARE(file_text("limits.log").find("command too long") != std::string::npos, too_long);
    }
};

QTEST_MAIN(SubmitLimitsTest)
#include "submit_limits_test.moc"
