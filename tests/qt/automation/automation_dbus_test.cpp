// The automation object driven by a client on a private session bus.
//
// The kernel runs in this program, as in korva-gui: calls reach it while
// it pumps Qt's events, which the test does between its calls (the host
// step below), and lines queued in the keyboard ring are read and run by
// the main loop's step when the test asks for it. The final release is
// shown on copies of this program started as servers.
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QXmlStreamReader>
#include <QProcess>
#include <QWidget>

#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/automation/automation_methods.h"
#include "ui/automation/automation_object.h"
#include "ui/automation/automation_server.h"
#include "tests/qt/qt_test_util.h"

namespace {

// These names are compared with errorName() of the replies. They are spelled out here, so a change
// in what a client sees makes the comparisons fail.
const char *const E_INVALID = "org.korva.Automation.InvalidArgument";
const char *const E_NOMEM = "org.korva.Automation.OutOfMemory";
const char *const E_FAILED = "org.korva.Automation.Failed";
const char *const E_BUSY = "org.korva.Automation.Busy";

const double MISSING = std::ldexp(1.0, 1023);
double missing_k(int k) { return MISSING * (1.0 + k / 4096.0); }

// The kernel as korva-gui starts it, quietly, with its installation in
// the build folder.
int start_kernel(const char *self)
{
    // Set before kernel_init so that the kernel finds it while starting; the last argument
    // replaces a value inherited from the environment.
    setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
    // Static and writable, so the pointers in argv stay valid after this function has returned,
    // whether or not the kernel keeps them.
    static char arg0[4096], arg1[] = "-q";
    std::snprintf(arg0, sizeof arg0, "%s", self);
    static char *argv[] = {arg0, arg1, nullptr};
    return kernel_init(2, argv);
}

// The host's pump while the kernel waits for input.
void host_step(int ms = 5)
{
    // The time is an upper bound and not a sleep: with nothing pending the call returns at once. A
    // loop that waits for something therefore needs its own condition or clock.
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QCoreApplication::sendPostedEvents();
}

int thread_count()
{
    // Linux shows one directory per thread under /proc/self/task. Entries that start with a dot
    // ("." and "..") are left out, and the result is 0 if the folder can't be opened.
    int n = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// A copy of this program serving the object until its client leaves.
int serve(int server_mode, const char *self)
{
    // The exit codes tell the failures apart: 2 when the kernel doesn't start, 3 when the object
    // can't be served. The loop below has no way out of its own, so the process ends from within a
    // step or is killed, which is what finalRelease tells apart by mode.
    if (start_kernel(self) < 0)
        return 2;
    if (gui_automation_start(server_mode) != 0)
        return 3;
    for (;;) {
        host_step(50);
        qt_run_queued_lines();
    }
}

}  // namespace

// What a line that pumps meanwhile sends (callsWhileAQueuedLineRuns).
struct during_line {
    // The hook that was installed before the test's own one. It is called first at each poll and
    // put back afterwards.
    void (*timers)() = nullptr;
    QDBusConnection *client = nullptr;
    // Doubles as the "already sent" mark: the hook sends its three calls while this list is empty,
    // so it must be cleared before the line is run.
    QList<QDBusPendingCall> calls;
};
// The hook is a plain function pointer, so its lambda can't capture anything; it reaches the
// test's data through this one static object.
during_line &during()
{
    static during_line d;
    return d;
}

// QTest runs the private slots in the order of their declaration, on one kernel and one client
// connection. Macros, datasets and queued lines carry over from one test to the next, so tests
// that need data begin with make_data() or "clear". finalRelease takes this program's object off
// the bus and doesn't put it back, so tests that call the object have to be declared before it.
class AutomationBus : public QObject {
    Q_OBJECT
    QDBusConnection client{QStringLiteral("none")};
    // Filled by onFinish while events are pumped. freeEventsOneEach sets the count back to 0
    // before each group of calls it counts.
    int finished = 0;
    QList<int> finish_args;

    // The object lives in this same thread, so a blocking call would wait for an answer that
    // nobody is free to give. The call is sent asynchronously and events are pumped until the
    // reply is in. The connection in "via" replaces the usual client when it is given.
    QDBusMessage call(const char *method, const QVariantList &args = {}, QDBusConnection *via = nullptr)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(AUTO_SERVICE), QLatin1String(AUTO_PATH),
                                                        QLatin1String(AUTO_INTERFACE), QLatin1String(method));
        m.setArguments(args);
        // The bus timeout and the loop's clock have the same length, two minutes. If the loop ends
        // first, reply() gives a message of type InvalidMessage, which is neither a reply nor an
        // error.
        QDBusPendingCall pending = (via ? *via : client).asyncCall(m, 120000);
        QElapsedTimer t;
        t.start();
        while (!pending.isFinished() && t.elapsed() < 120000)
            host_step();
        return pending.reply();
    }

    // The reply's value; fails the test on an error reply.
    QVariant value(const char *method, const QVariantList &args = {})
    {
        // An error reply is logged with its name and text and comes back as an invalid QVariant,
        // the same as a reply that carries no arguments.
        const QDBusMessage r = call(method, args);
        if (r.type() != QDBusMessage::ReplyMessage) {
            qWarning("%s: %s %s", method, qPrintable(r.errorName()), qPrintable(r.errorMessage()));
            return QVariant();
        }
        return r.arguments().value(0);
    }

    // The error name of the reply, empty for a reply with a value.
    QString error(const char *method, const QVariantList &args = {})
    {
        // Only an ErrorMessage has its name returned; tests use this for the refusals they expect,
        // without the warning that value() would log.
        const QDBusMessage r = call(method, args);
        return r.type() == QDBusMessage::ErrorMessage ? r.errorName() : QString();
    }

    // The kernel's return code travels as an ordinary value: 0 for success, others such as 111 or
    // 10001 for a command that failed or was refused. Refusals such as a line that is too long or
    // a busy kernel are D-Bus errors instead and are read with error() or call().
    int run(const QString &command) { return value("DoCommand", {command}).toInt(); }

    // A value of type "v" as the variant it holds.
    static QVariant inner(const QVariant &v)
    {
        // A value that isn't wrapped passes through unchanged, so the three helpers below take a
        // plain array as well as an array inside a variant.
        return v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
    }
    // qdbus_cast takes both a value that Qt has already converted and a QDBusArgument that still
    // has to be read, which is how arrays of doubles arrive.
    static QList<double> doubles(const QVariant &v) { return qdbus_cast<QList<double>>(inner(v)); }
    static QStringList strings(const QVariant &v) { return qdbus_cast<QStringList>(inner(v)); }
    static QVariantList variants(const QVariant &v) { return qdbus_cast<QVariantList>(inner(v)); }

    // The order of the commands fixes the variable numbers that the tests use: x is 1, s is 2, b
    // is 3, w is 4 and l is 5. x holds 1 to 5, s holds "s1" to "s5", and b holds 100, ., .a, 100,
    // 100. A QCOMPARE that fails in here records the failure and returns from this helper, not
    // from the test that called it.
    void make_data()
    {
        QCOMPARE(run("clear"), 0);
        QCOMPARE(run("set obs 5"), 0);
        QCOMPARE(run("generate double x = _n"), 0);
        QCOMPARE(run("generate str10 s = \"s\" + string(_n)"), 0);
        QCOMPARE(run("generate byte b = 100"), 0);
        QCOMPARE(run("replace b = . in 2"), 0);
        QCOMPARE(run("replace b = .a in 3"), 0);
        QCOMPARE(run("generate str300 w = \"w\""), 0);
        QCOMPARE(run("generate strL l = \"l\""), 0);
    }

    // Estimates posted as an estimation command leaves them: e(b) of x
    // and _cons, e(V) symmetric, e(N) 5.
    void post_estimates()
    {
        // The tests look for these numbers again: e(b) must read 1.5, -2 and e(V) must read 4, 1,
        // 1, 9, with x and _cons as row names. The doubled backslash in the next line reaches the
        // kernel as a single one, which separates the matrix rows.
        QCOMPARE(run("matrix b = (1.5, -2)"), 0);
        QCOMPARE(run("matrix V = (4, 1 \\ 1, 9)"), 0);
        QCOMPARE(run("matrix colnames b = x _cons"), 0);
        QCOMPARE(run("matrix colnames V = x _cons"), 0);
        QCOMPARE(run("matrix rownames V = x _cons"), 0);
        QCOMPARE(run("ereturn post b V, obs(5)"), 0);
    }

public slots:
    // Kept out of the private slots because QTest would run it as a test there. The int parameter
    // matches the signal's "i" argument, which the SLOT() connection needs.
    void onFinish(int no_command)
    {
        ++finished;
        finish_args.append(no_command);
    }

private slots:
    void initTestCase()
    {
        // The kernel is started before the object is put on the bus, since a call may reach it as
        // soon as events are pumped.
        QVERIFY(start_kernel(QCoreApplication::applicationFilePath().toLocal8Bit().constData()) >= 0);
        QCOMPARE(gui_automation_start(0), 0);
        QCOMPARE((int)app_link.automation_server, 0);
        // A connection of its own, separate from the program's default one, makes the client a
        // distinct peer on the bus, so the calls go out and come back as those of another program
        // would.
        client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("automation-client"));
        QVERIFY(client.isConnected());
        // The empty service name accepts the signal from whichever sender has this path and
        // interface.
        QVERIFY(client.connect(QString(), QLatin1String(AUTO_PATH), QLatin1String(AUTO_INTERFACE),
                               QStringLiteral("OnFinish"), this, SLOT(onFinish(int))));
    }

    void interfaceHasTheMethodsByNameAndArgumentOrder()
    {
        // Built by hand because call() is tied to the automation interface, while introspection
        // belongs to a standard one.
        QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(AUTO_SERVICE), QLatin1String(AUTO_PATH),
                                                        QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                        QStringLiteral("Introspect"));
        QDBusPendingCall p = client.asyncCall(m);
        while (!p.isFinished())
            host_step();
        // The interface's methods in order, each as "direction:name:type" of
        // its arguments; the signal's argument types.
        QXmlStreamReader xml(p.reply().arguments().value(0).toString());
        QStringList methods, signal_args;
        QMap<QString, QString> shapes;
        QString iface, method, signal;
        // An "arg" element doesn't name its owner, so the loop remembers the last method or signal
        // it entered and empties the other one. Elements of other interfaces, such as the standard
        // ones, are skipped by the test on iface.
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto at = xml.attributes();
            if (xml.name() == QLatin1String("interface")) {
                iface = at.value("name").toString();
            } else if (iface != QLatin1String(AUTO_INTERFACE)) {
                continue;
            } else if (xml.name() == QLatin1String("method")) {
                method = at.value("name").toString();
                signal.clear();
                methods << method;
                // The bare operator[] inserts an empty shape, so a method without arguments has
                // its entry too.
                shapes[method];
            } else if (xml.name() == QLatin1String("signal")) {
                signal = at.value("name").toString();
                method.clear();
            } else if (xml.name() == QLatin1String("arg")) {
                if (!signal.isEmpty()) {
                    signal_args << signal + ":" + at.value("type").toString();
                } else {
                    QString &shape = shapes[method];
                    // DoCommand, for example, ends up as "in:korvaCommand:s out:korvaErrorCode:i":
                    // the blank goes in front of the second and later arguments.
                    shape += QString(shape.isEmpty() ? "" : " ") + at.value("direction").toString() + ":" +
                             at.value("name").toString() + ":" + at.value("type").toString();
                }
            }
        }
        // The reader also reports its end after a syntax error, so without this check a broken
        // document would look like a short list of methods.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString() + " at line " + QString::number(xml.lineNumber())));
        // The documented order, which is also the order of the methods'
        // numbers.
        const QStringList documented = QStringLiteral(
            "DoCommand DoCommandAsync MacroValue ScalarType ScalarNumeric ScalarString KrReturnType "
            "KrReturnNumeric KrReturnString MatrixData MatrixDataAsVariants MatrixRowNames MatrixColNames "
            "MatrixRowNamesAsVariants MatrixColNamesAsVariants MatrixRowDim MatrixColDim VariableData "
            "VariableDataAsVariants VariableDataFromName VariableDataFromNameAsVariants VariablesData "
            "VariablesDataAsVariants VariablesAllData VariablesAllDataAsVariants KrVariableIndex VariableLabel "
            "VariableLabelArray VariableLabelAsVariants KrVariableName VariableNameArray VariableNameAsVariants "
            "VariableType VariableTypeArray VariableTypeAsVariants VariableValLabel VariableValLabelArray "
            "VariableValLabelAsVariants VariableValLabelCount VariableValLabelForValue "
            "VariableValLabelLabelArray VariableValLabelLabelAsVariants VariableValLabelValueArray "
            "VariableValLabelValueAsVariants UtilIsKorvaFree UtilIsKorvaFreeEvent UtilIsKrMissingValue "
            "UtilGetKrMissingValue UtilSetKorvaBreak UtilShowKorva UtilKorvaErrorCode UtilKorvaAuthenticate "
            "VariableDataStrLFromName VariableDataStrL VariableIsStrLFromName VariableIsStrL ScalarByteArray "
            "VarDataBigObs VarDataBigObsAsVariants VarDataBigObsFromName VarDataBigObsFromNameAsVariants "
            "VarsDataBigObs VarsDataBigObsAsVariants VarsAllDataBigObs VarsAllDataBigObsAsVariants "
            "VarDataBigObsStrL VarDataBigObsStrLFromName").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Guards the list above itself: a name lost while editing it shows up here and not as a
        // puzzling difference in the next comparison.
        QCOMPARE(documented.size(), 67);
        QCOMPARE(methods, documented);
        // A sample with different argument types. The type letters matter to callers as well:
        // UtilShowKorva takes a "q", an unsigned 16-bit number, which is why showModes sends
        // ushort values.
        const struct {
            const char *method, *shape;
        } cases[] = {
            {"DoCommand", "in:korvaCommand:s out:korvaErrorCode:i"},
            {"VariablesData", "in:startVariableIndex:u in:endVariableIndex:u in:startObservation:u "
                              "in:endObservation:u out:data:av"},
            {"VariableValLabelForValue", "in:valueLabelName:s in:index:i out:value:s"},
            {"VarDataBigObs", "in:variableIndex:i in:startObservation:d in:endObservation:d out:data:v"},
            {"UtilShowKorva", "in:mode:q"},
            {"UtilIsKorvaFreeEvent", ""},
            {"VariableTypeArray", "out:variableTypes:ay"},
            {"VariableValLabelValueArray", "in:valueLabelName:s out:value:ai"},
            {"UtilIsKrMissingValue", "in:valueToCheck:d out:isMissing:b"},
        };
        for (const auto &c : cases)
            QCOMPARE(shapes.value(c.method), QString::fromLatin1(c.shape));
        QCOMPARE(signal_args, QStringList{"OnFinish:i"});
    }

    void doCommandLengthLimit()
    {
        // 8,192 code units after stripping run whole.
        const QString head = QStringLiteral("global long ");
        // The head has 12 characters, so the body gets 8,180 and the stripped line exactly 8,192.
        // With the two blanks in front and the tab and blank behind, 8,196 are sent, so the call
        // passes only if stripping comes before counting.
        const QString body(8192 - head.size(), QLatin1Char('x'));
        QCOMPARE(run("  " + head + body + "\t "), 0);
        QCOMPARE(value("MacroValue", {"long"}).toString(), body);
        // One more is refused with 1004, as an error that says so.
        const QDBusMessage r = call("DoCommand", {head + body + "y"});
        QCOMPARE(r.errorName(), QString::fromLatin1(E_INVALID));
        QVERIFY2(r.errorMessage().contains("1004"), qPrintable(r.errorMessage()));
        // The macro still has the old body without the "y": the refused line wasn't run, not even
        // in part.
        QCOMPARE(value("MacroValue", {"long"}).toString(), body);
        QCOMPARE(error("DoCommandAsync", {head + body + "y"}), QString::fromLatin1(E_INVALID));
        // A refused line must leave nothing in the keyboard ring, or a piece of it would run at
        // the main loop's next step.
        QCOMPARE(kbd_ring_count(), 0);
        // Within the code units but longer in UTF-8 (two bytes a character):
        // refused whole, never cut to the bytes that fit and run. The cut
        // line would define the macro with part of the text.
        const QString wide = QStringLiteral("global wide ") + QString(4096, QChar(0x00e9));
        // 12 + 4,096 makes 4,108 code units, but 12 + 2 × 4,096 makes 8,204 bytes in UTF-8.
        QVERIFY(wide.size() <= 8192 && wide.toUtf8().size() > 8192);
        const QDBusMessage w = call("DoCommand", {wide});
        QCOMPARE(w.errorName(), QString::fromLatin1(E_INVALID));
        QVERIFY2(w.errorMessage().contains("1004"), qPrintable(w.errorMessage()));
        QCOMPARE(value("MacroValue", {"wide"}).toString(), QString());
        QCOMPARE(error("DoCommandAsync", {wide}), QString::fromLatin1(E_INVALID));
        QCOMPARE(kbd_ring_count(), 0);
        // As many bytes as the bound runs whole.
        const QString fits = QStringLiteral("global wide ") + QString((8192 - 12) / 2, QChar(0x00e9));
        QCOMPARE(fits.toUtf8().size(), 8192);
        QCOMPARE(run(fits), 0);
        QCOMPARE(value("MacroValue", {"wide"}).toString(), fits.mid(12));
    }

    void doCommandRefusals()
    {
        // The refused lines would go on to read further lines of input. The others resemble them
        // at the start but must reach the kernel, and they name things that don't exist, so a
        // non-zero code other than 10001 shows that they were really handed over.
        const struct {
            const char *line;
            bool refused;   // 10001 without running
        } cases[] = {
            {"prog de x", true},       {"program define x", true}, {"program   define   x", true},
            {"pro def x", true},       {"inp", true},              {"input", true},
            {"input a b", true},       {"inp a", true},
            {"program drop zz_none", false}, {"insheet using zz_none.csv", false}, {"in", false},
        };
        for (const auto &c : cases) {
            const int rc = run(QString::fromLatin1(c.line));
            if (c.refused)
                QVERIFY2(rc == 10001, c.line);
            else
                QVERIFY2(rc != 10001 && rc != 0, c.line);   // ran, and failed as the command does
        }
        // ("pr define x" is handed over too, as the word tests below show;
        // it is not run here: the definition would read its lines from
        // this program's standard input.)
        // "exit" and anything beginning with it runs nothing and gives 0:
        // the session (this program) goes on.
        for (const char *line : {"exit", "exit, clear", "exitnow"})
            QCOMPARE(run(QString::fromLatin1(line)), 0);
        // The match on "exit" is case-sensitive, so this goes to the kernel and fails there.
        QVERIFY(run("Exit") != 0);
    }

    void refusalTestsByTheWords()
    {
        // Both functions are tried on each text, so a line of one kind is also shown not to pass
        // for the other. The table marks the borders: "prog" and "de" are the shortest forms
        // accepted here while "pr" is too short, "inp" counts and "in" doesn't, several blanks are
        // fine, a tab is no separator, and a definition needs a name after it.
        const struct {
            const char *text;
            bool define, input;
        } cases[] = {
            {"program define x", true, false}, {"prog de x", true, false},   {"progr  defi  x", true, false},
            {"program x", false, false},       {"program define", false, false}, {"program drop x", false, false},
            {"pr define x", false, false},     {"programs define x", false, false},
            {"program\tdefine x", false, false}, {"input", false, true},     {"inp x", false, true},
            {"in x", false, false},            {"insheet using a", false, false}, {"Input", false, false},
        };
        for (const auto &c : cases) {
            QVERIFY2(auto_is_program_define(c.text) == c.define, c.text);
            QVERIFY2(auto_is_input(c.text) == c.input, c.text);
        }
    }

    void programDropRuns()
    {
        // A definition typed through the keyboard ring, then dropped.
        QCOMPARE(value("DoCommandAsync", {"program define zz_prog"}).toInt(), 0);
        // The definition takes several lines, and DoCommand would refuse its first one. Queued in
        // the ring, the lines are read one after another by qt_run_queued_lines(), up to "end".
        QCOMPARE(value("DoCommandAsync", {"display 1"}).toInt(), 0);
        QCOMPARE(value("DoCommandAsync", {"end"}).toInt(), 0);
        qt_run_queued_lines();
        QCOMPARE(run("program drop zz_prog"), 0);
        // The second drop gives 111 because the first one removed the program, which also shows
        // that the definition had gone through.
        QCOMPARE(run("program drop zz_prog"), 111);
    }

    void macrosExpandOnlyWhenQueued()
    {
        QCOMPARE(run("global zz_a hello"), 0);
        // DoCommand hands the text over as it stands, so zz_b holds the five characters "$zz_a".
        // The same kind of line sent through the ring is expanded when it is read, and zz_c gets
        // "hello".
        QCOMPARE(run("global zz_b $zz_a"), 0);
        QCOMPARE(value("MacroValue", {"zz_b"}).toString(), QStringLiteral("$zz_a"));
        QCOMPARE(value("DoCommandAsync", {"global zz_c $zz_a"}).toInt(), 0);
        qt_run_queued_lines();
        QCOMPARE(value("MacroValue", {"zz_c"}).toString(), QStringLiteral("hello"));
        // Names are not stripped, and a missing macro is an empty text.
        QCOMPARE(value("MacroValue", {" zz_c"}).toString(), QString());
        QCOMPARE(value("MacroValue", {"zz_none"}).toString(), QString());
    }

    void busyLineIsRefused()
    {
        // A line queued or typed earlier is executing (and pumping the
        // events that bring the call): nothing runs, the client hears so.
        interp.busy = 1;
        // The flag set by hand stands for a running line. It is taken back before the macro is
        // read, and the same line then runs normally, so the flag alone was the cause of the
        // refusal.
        QCOMPARE(error("DoCommand", {"global zz_busy 1"}), QString::fromLatin1(E_BUSY));
        interp.busy = 0;
        QCOMPARE(value("MacroValue", {"zz_busy"}).toString(), QString());
        QCOMPARE(run("global zz_busy 1"), 0);
        QCOMPARE(value("MacroValue", {"zz_busy"}).toString(), QStringLiteral("1"));
    }

    // A line queued earlier runs and pumps the events at its polls: calls
    // sent once it has begun are served meanwhile, and a command among
    // them is refused as busy, never reported as run.
    void callsWhileAQueuedLineRuns()
    {
        during_line &d = during();
        // The hook in place is kept so that it can be called from the new one and restored at the
        // end.
        d.timers = poll_host.run_timers;
        d.client = &client;
        d.calls.clear();
        poll_host.run_timers = [] {
            during_line &d = during();
            if (d.timers)
                d.timers();
            // interp.busy makes sure that the queued line has begun; the calls would not be
            // refused otherwise. The empty list limits the sending to the first poll that finds it
            // so.
            if (interp.busy && d.calls.isEmpty()) {
                auto method = [](const char *name, const QVariantList &args) {
                    QDBusMessage m = QDBusMessage::createMethodCall(
                        QLatin1String(AUTO_SERVICE), QLatin1String(AUTO_PATH), QLatin1String(AUTO_INTERFACE),
                        QLatin1String(name));
                    m.setArguments(args);
                    return m;
                };
                // Three calls for three answers: a command, refused as busy; the question whether
                // the kernel is free, answered with 0; and a plain read of the variable names,
                // served as usual.
                d.calls << d.client->asyncCall(method("DoCommand", {"global zz_during 1"}))
                        << d.client->asyncCall(method("UtilIsKorvaFree", {}))
                        << d.client->asyncCall(method("VariableNameArray", {}));
            }
            // One pump serves both sides, since the object and the client share this thread:
            // requests are taken in and replies are handed out at later polls as the sleep goes
            // on.
            QCoreApplication::processEvents();
        };
        // This only queues the line; it is run by qt_run_queued_lines() below, which returns when
        // the 1.5 seconds are over.
        QCOMPARE(value("DoCommandAsync", {"sleep 1500"}).toInt(), 0);
        QElapsedTimer t;
        t.start();
        qt_run_queued_lines();
        const qint64 ran = t.elapsed();
        // Restored before the checks, because a failed check leaves the test at once and would
        // leave the hook in place for the tests after it.
        poll_host.run_timers = d.timers;
        // Allows 100 ms of tolerance and shows that the sleep really took place, so there was time
        // for the calls to be answered.
        QVERIFY(ran >= 1400);
        QCOMPARE(d.calls.size(), 3);
        // Answered while the line ran: nothing was left for afterwards.
        for (const QDBusPendingCall &c : d.calls)
            QVERIFY(c.isFinished());
        QCOMPARE(d.calls[0].reply().errorName(), QString::fromLatin1(E_BUSY));
        QCOMPARE(d.calls[1].reply().arguments().value(0).toInt(), 0);
        QCOMPARE(d.calls[2].reply().type(), QDBusMessage::ReplyMessage);
        // The refused command left no macro behind, and it wasn't kept to be run later either.
        QCOMPARE(value("MacroValue", {"zz_during"}).toString(), QString());
        QCOMPARE(value("UtilIsKorvaFree").toInt(), 1);
        d.calls.clear();
    }

    void doCommandRefreshesTheInterface()
    {
        // Static because the callback is a plain function pointer and its lambda can't capture a
        // local; set to 0 in a statement of its own, since an initialiser would run just once.
        static int refreshed;
        refreshed = 0;
        QWidget frame;
        app_link.main_frame = &frame;
        app_link.refresh_after_command = [](const gui_refresh_plan *) { ++refreshed; };
        QCOMPARE(run("global zz_refresh 1"), 0);
        QCOMPARE(refreshed, 1);
        // Refused lines change nothing, and nothing is refreshed.
        QCOMPARE(run("inp x"), 10001);
        QCOMPARE(refreshed, 1);
        // Both pointers are cleared before the test returns: the frame is a local object and would
        // otherwise be left dangling in app_link.
        app_link.refresh_after_command = nullptr;
        app_link.main_frame = nullptr;
    }

    void fullKeyboardRingTakesNothing()
    {
        // 9 + 8,000 + 1 = 8,010 characters, within the length limit, so that a refusal can only
        // come from the ring. With its line end each line takes 8,011 bytes.
        const QString line = "display \"" + QString(8000, QLatin1Char('q')) + "\"";
        QString name;
        int queued = 0;
        for (; queued < 1000; ++queued) {
            name = error("DoCommandAsync", {line});
            if (!name.isEmpty())
                break;
        }
        // A full ring is reported as busy. The limit of 1,000 turns ends the loop if no refusal
        // comes, and name is then empty and fails here.
        QCOMPARE(name, QString::fromLatin1(E_BUSY));
        QVERIFY(queued > 0);
        // Whole lines only: the last byte queued is a line end.
        const uint64_t last = (kbd_ring.write_pos + (uint64_t)kbd_ring.capacity - 1) % (uint64_t)kbd_ring.capacity;
        QCOMPARE(kbd_ring.storage[last], '\r');
        // The count must be a whole multiple of the 8,011 bytes, so the refused line added none of
        // its text.
        QCOMPARE(kbd_ring_count(), (int64_t)queued * (line.size() + 1));
        // Empties the ring by hand, so the long lines are never run and later tests start with
        // nothing queued.
        kbd_ring.read_pos = kbd_ring.write_pos;
    }

    void storedResultKindsAndTexts()
    {
        make_data();
        QCOMPARE(run("summarize x"), 0);
        // The kinds are 0 for nothing found, 1 for a number, 2 for a text and 3 for a matrix,
        // which comes further down. Capitals matter both in the class letter and in the name,
        // while blanks around the reference don't.
        const struct {
            const char *name;
            int kind;
        } kinds[] = {{"r(N)", 1}, {"r(n)", 0}, {"R(N)", 0}, {"e()", 0}, {"c(pwd)", 2}, {"c(pi)", 1},
                     {" r(mean) ", 1}, {"c(zz_none)", 0}};
        for (const auto &k : kinds)
            QVERIFY2(value("KrReturnType", {k.name}).toInt() == k.kind, k.name);
        QCOMPARE(value("KrReturnNumeric", {"r(mean)"}).toDouble(), 3.0);
        QCOMPARE(value("KrReturnNumeric", {"c(pi)"}).toDouble(), M_PI);
        // An unknown result isn't an error for the numeric method; it gives the missing value, as
        // does the matrix r(m) at the end of this test.
        QCOMPARE(value("KrReturnNumeric", {"r(zz)"}).toDouble(), MISSING);
        QCOMPARE(value("KrReturnString", {"r(N)"}).toString(), QStringLiteral("5"));
        QCOMPARE(value("KrReturnString", {"c(pwd)"}).toString(), QDir::currentPath());
        // The text form of a number is given for r(N) but refused for the numeric c(pi), so the
        // two classes have to be kept apart in the look-up.
        QCOMPARE(error("KrReturnString", {"c(pi)"}), QString::fromLatin1(E_INVALID));
        QCOMPARE(value("KrReturnString", {"r(Var)"}).toString(), QStringLiteral("2.5"));
        // sqrt(2.5), the standard deviation of 1..5, in "%18.0g" without
        // its blanks.
        QCOMPARE(value("KrReturnString", {"r(sd)"}).toString(), QStringLiteral("1.58113883008419"));
        // The standard estimation matrices are not among the e() results
        // that the look-up finds; the others are.
        post_estimates();
        QCOMPARE(value("KrReturnType", {"e(b)"}).toInt(), 0);
        QCOMPARE(value("KrReturnString", {"e(N)"}).toString(), QStringLiteral("5"));
        QCOMPARE(value("KrReturnType", {"e(properties)"}).toInt(), 2);
        QCOMPARE(value("KrReturnString", {"e(properties)"}).toString(), QStringLiteral("b V"));
        // An r-class program's matrix and a long fraction.
        for (const char *line : {"program define zz_rc, rclass", "matrix zz_m = (1, 2)", "return matrix m = zz_m",
                                 "return scalar third = 1/3", "end", "zz_rc"})
            QCOMPARE(value("DoCommandAsync", {line}).toInt(), 0);
        qt_run_queued_lines();
        QCOMPARE(value("KrReturnType", {"r(m)"}).toInt(), 3);
        // A matrix has no text of its own, so the method answers with the word "matrix".
        QCOMPARE(value("KrReturnString", {"r(m)"}).toString(), QStringLiteral("matrix"));
        QCOMPARE(value("KrReturnString", {"r(third)"}).toString(), QStringLiteral(".3333333333333333"));
        QCOMPARE(value("KrReturnNumeric", {"r(m)"}).toDouble(), MISSING);
    }

    void scalars()
    {
        QCOMPARE(run("scalar zz_n = 2.5"), 0);
        // 3,000 bytes are longer than ScalarString returns: it gives the first 2,045, while
        // ScalarByteArray gives the whole value.
        QCOMPARE(run("scalar zz_s = \"" + QString(3000, QLatin1Char('z')) + "\""), 0);
        QCOMPARE(value("ScalarType", {"zz_n"}).toInt(), 1);
        QCOMPARE(value("ScalarType", {"zz_s"}).toInt(), 2);
        QCOMPARE(value("ScalarType", {"zz_none"}).toInt(), 0);
        QCOMPARE(value("ScalarNumeric", {"zz_n"}).toDouble(), 2.5);
        QCOMPARE(error("ScalarNumeric", {"zz_s"}), QString::fromLatin1(E_INVALID));
        QCOMPARE(value("ScalarString", {"zz_s"}).toString(), QString(2045, QLatin1Char('z')));
        QCOMPARE(value("ScalarByteArray", {"zz_s"}).toByteArray(), QByteArray(3000, 'z'));
        QCOMPARE(error("ScalarString", {"zz_n"}), QString::fromLatin1(E_INVALID));
        QCOMPARE(error("ScalarByteArray", {"zz_none"}), QString::fromLatin1(E_INVALID));
        QCOMPARE(run("scalar zz_e = \"\""), 0);
        QCOMPARE(error("ScalarByteArray", {"zz_e"}), QString::fromLatin1(E_FAILED));
        // Non-ASCII texts come back as the kernel holds them.
        QCOMPARE(run(QString::fromUtf8("scalar zz_u = \"\xC3\xA4\xE2\x82\xAC\"")), 0);
        QCOMPARE(value("ScalarString", {"zz_u"}).toString(), QString::fromUtf8("\xC3\xA4\xE2\x82\xAC"));
        // The 2,045-byte cut falls inside a character: the text ends with
        // the last whole one, not with a replacement character.
        QCOMPARE(run("scalar zz_w = \"" + QString(1500, QChar(0xE4)) + "\""), 0);
        // Each character has two bytes, so 2,045 bytes hold 1,022 whole ones (2,044 bytes) and
        // half of the next, which is dropped.
        QCOMPARE(value("ScalarString", {"zz_w"}).toString(), QString(1022, QChar(0xE4)));
        QCOMPARE(value("ScalarByteArray", {"zz_w"}).toByteArray().size(), 3000);
    }

    void matrices()
    {
        make_data();
        // With x from 1 to 5 this makes y 3, 4, 7, 8, 11. The odd and even steps keep y from being
        // a straight line in x, so the cross products of the two differ in more than a factor.
        QCOMPARE(run("generate double y = 2*x + mod(_n, 2)"), 0);
        // A symmetric matrix: the cross products of x, y and the constant.
        QCOMPARE(run("matrix accum zz_A = x y"), 0);
        const QList<double> a = doubles(value("MatrixData", {"zz_A"}));
        double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
        for (int i = 1; i <= 5; ++i) {
            const double y = 2 * i + i % 2;
            // Repeats in C++ what the kernel sums up. The sums are small whole numbers (sx = 15,
            // sy = 33, sxx = 55, sxy = 119, syy = 259), exact in a double, so the lists can be
            // compared for equality.
            sx += i, sy += y, sxx += i * i, sxy += i * y, syy += y * y;
        }
        const QList<double> want{sxx, sxy, sx, sxy, syy, sy, sx, sy, 5};
        QCOMPARE(a, want);
        QCOMPARE(value("MatrixRowDim", {"zz_A"}).toInt(), 3);
        QCOMPARE(strings(value("MatrixColNames", {"zz_A"})), (QStringList{"x", "y", "_cons"}));
        // e(b) and e(V) after an estimation, through "<mat1>", which stays.
        post_estimates();
        const QList<double> b = doubles(value("MatrixData", {"e(b)"}));
        QCOMPARE(b, (QList<double>{1.5, -2}));
        int64_t n = 0;
        // Looks into the kernel's matrix store directly: after the call has been answered,
        // "<mat1>" can still be found and has the two elements of e(b).
        QCOMPARE(mat_lookup_spec("<mat1>", &n, 0), 0);
        QCOMPARE(n, (int64_t)2);
        QCOMPARE(doubles(value("MatrixData", {" e(V) "})), (QList<double>{4, 1, 1, 9}));
        QCOMPARE(strings(value("MatrixRowNames", {"e(V)"})), (QStringList{"x", "_cons"}));
        QCOMPARE(value("MatrixColDim", {"e(b)"}).toInt(), 2);
        const QVariantList bv = variants(value("MatrixDataAsVariants", {"e(b)"}));
        QCOMPARE(bv.size(), 2);
        QCOMPARE(bv[0].toDouble(), b[0]);
        // A missing value keeps its code and is recognised as missing.
        QCOMPARE(run("matrix zz_M = (1, .b)"), 0);
        const QList<double> m = doubles(value("MatrixData", {"zz_M"}));
        // .b is the second letter, hence k = 2. The value then goes back over the bus in the next
        // line, so its bits must survive the way in both directions.
        QCOMPARE(m.value(1), missing_k(2));
        QCOMPARE(value("UtilIsKrMissingValue", {m.value(1)}).toBool(), true);
        // No such matrix, or a reference that does not parse.
        QCOMPARE(error("MatrixData", {"zz_none"}), QString::fromLatin1(E_FAILED));
        QCOMPARE(error("MatrixRowDim", {"zz_none"}), QString::fromLatin1(E_FAILED));
        QCOMPARE(error("MatrixRowNames", {"r(zz_none)"}), QString::fromLatin1(E_FAILED));
        // The bracket isn't closed. This gives the same error as a matrix that doesn't exist.
        QCOMPARE(error("MatrixData", {"e(b"}), QString::fromLatin1(E_FAILED));
    }

    void variableTable()
    {
        make_data();
        // Two different answers for a name that leads nowhere: -111 when it is well formed but no
        // variable has it, -198 when it can't be a name. The type is 0 in both cases. Blanks
        // around a name are ignored, and w (str300) and l (strL) share the type 244.
        const struct {
            const char *name;
            int index, type;
        } cases[] = {{"x", 1, 255}, {" s", 2, 10}, {"b ", 3, 251}, {"w", 4, 244}, {"l", 5, 244},
                     {"xx", -111, 0}, {"", -198, 0}, {"1x", -198, 0}};
        for (const auto &c : cases) {
            QVERIFY2(value("KrVariableIndex", {c.name}).toInt() == c.index, c.name);
            QVERIFY2(value("VariableType", {c.name}).value<uchar>() == c.type, c.name);
        }
        QCOMPARE(run("generate double xlong = 1"), 0);
        QCOMPARE(value("KrVariableIndex", {"xlo"}).toInt(), -111);   // no abbreviation
        // The same type numbers as in the table above, in the order of the variables, with 255
        // again for the new double. The length is given so that the array is built from six bytes
        // whatever they are.
        QCOMPARE(value("VariableTypeArray").toByteArray(), QByteArray("\xFF\x0A\xFB\xF4\xF4\xFF", 6));
        QCOMPARE(value("KrVariableName", {2}).toString(), QStringLiteral("s"));
        QCOMPARE(error("KrVariableName", {0}), QString::fromLatin1(E_INVALID));
        // There are six variables by now, so 7 is the first number past the end, as 0 is the one
        // before the start.
        QCOMPARE(error("KrVariableName", {7}), QString::fromLatin1(E_INVALID));
        QCOMPARE(strings(value("VariableNameArray")), (QStringList{"x", "s", "b", "w", "l", "xlong"}));
        QCOMPARE(run("label variable s \"the s\""), 0);
        QCOMPARE(value("VariableLabel", {"s"}).toString(), QStringLiteral("the s"));
        QCOMPARE(value("VariableLabel", {"zz"}).toString(), QString());
        QCOMPARE(strings(value("VariableLabelArray")).value(1), QStringLiteral("the s"));
        QCOMPARE(run("label define yn 1 \"yes\" 0 \"no\""), 0);
        QCOMPARE(run("label values b yn"), 0);
        QCOMPARE(value("VariableValLabel", {3}).toString(), QStringLiteral("yn"));
        QCOMPARE(value("VariableValLabel", {1}).toString(), QString());
        QCOMPARE(strings(value("VariableValLabelArray")).value(2), QStringLiteral("yn"));
        QCOMPARE(value("VariableValLabelCount", {" yn"}).toInt(), 2);
        // The count reports an unknown label with -1, whereas the array of values below refuses
        // the same name with an error.
        QCOMPARE(value("VariableValLabelCount", {"zz"}).toInt(), -1);
        QCOMPARE(value("VariableValLabelForValue", {"yn", 1}).toString(), QStringLiteral("yes"));
        QCOMPARE(value("VariableValLabelForValue", {"yn", 2}).toString(), QString());
        // The label was defined with 1 before 0, yet the values come in ascending order and the
        // texts in the order of their values.
        QCOMPARE(qdbus_cast<QList<int>>(value("VariableValLabelValueArray", {"yn"})), (QList<int>{0, 1}));
        QCOMPARE(strings(value("VariableValLabelLabelArray", {"yn"})), (QStringList{"no", "yes"}));
        QCOMPARE(error("VariableValLabelValueArray", {"zz"}), QString::fromLatin1(E_INVALID));
        // With no dataset every whole-table method gives an empty array.
        QCOMPARE(run("clear"), 0);
        QCOMPARE(strings(value("VariableNameArray")), QStringList());
        QCOMPARE(value("VariableTypeArray").toByteArray(), QByteArray());
        QCOMPARE(value("KrVariableIndex", {"x"}).toInt(), -111);
    }

    void estimationSampleVariableIsHidden()
    {
        // An estimation leaves the hidden variable "(e)" in the dataset, and
        // a variable made afterwards sits behind it there; the client sees
        // neither the hidden one nor a gap in the numbering.
        make_data();
        // Run here for its side effect on the dataset, not for its results.
        QCOMPARE(run("_regress x b"), 0);
        QCOMPARE(run("generate double after = 10*x"), 0);
        const QStringList names{"x", "s", "b", "w", "l", "after"};
        QCOMPARE(strings(value("VariableNameArray")), names);
        const QVariantList as_variants = variants(value("VariableNameAsVariants"));
        QCOMPARE(as_variants.size(), 6);
        QCOMPARE(inner(as_variants[5]).toString(), QStringLiteral("after"));
        const struct {
            const char *method;
            int count;
        } tables[] = {{"VariableLabelArray", 6}, {"VariableValLabelArray", 6}};
        for (const auto &t : tables)
            QVERIFY2(strings(value(t.method)).size() == t.count, t.method);
        QCOMPARE(value("VariableTypeArray").toByteArray(), QByteArray("\xFF\x0A\xFB\xF4\xF4\xFF", 6));
        QCOMPARE(variants(value("VariableTypeAsVariants")).size(), 6);
        QCOMPARE(value("KrVariableIndex", {"after"}).toInt(), 6);
        // Asked for by name, the hidden variable is treated as an impossible name (-198) and not
        // as one that is absent (-111).
        QCOMPARE(value("KrVariableIndex", {"(e)"}).toInt(), -198);
        QCOMPARE(value("KrVariableName", {6}).toString(), QStringLiteral("after"));
        QCOMPARE(error("KrVariableName", {7}), QString::fromLatin1(E_INVALID));
        QCOMPARE(value("VariableValLabel", {6}).toString(), QString());
        QCOMPARE(error("VariableValLabel", {7}), QString::fromLatin1(E_INVALID));
        QCOMPARE(doubles(value("VariableData", {6, 1, 3})), (QList<double>{10, 20, 30}));
        // The literals' types matter: VariableData takes signed numbers and this method unsigned
        // ones, and a D-Bus call has to carry the types the method declares.
        QCOMPARE(doubles(value("VariableDataFromName", {"after", 4u, 5u})), (QList<double>{40, 50}));
        QCOMPARE(error("VariableData", {7, 1, 1}), QString::fromLatin1(E_INVALID));
        QCOMPARE(error("VariableIsStrL", {7u}), QString::fromLatin1(E_INVALID));
        QCOMPARE(value("VariableIsStrL", {5u}).value<uchar>(), (uchar)1);
        // A range of 0 to 0 stands for the whole dataset, as the five values of the last variable
        // show.
        const QVariantList all = variants(value("VariablesAllData", {0u, 0u}));
        QCOMPARE(all.size(), 6);
        QCOMPARE(doubles(all[5]), (QList<double>{10, 20, 30, 40, 50}));
        QCOMPARE(variants(value("VariablesData", {5u, 6u, 1u, 1u})).size(), 2);
        // The end of a range of variables is checked against the six visible ones, not against the
        // number the dataset really holds.
        QCOMPARE(error("VariablesData", {1u, 7u, 1u, 1u}), QString::fromLatin1(E_INVALID));
        QCOMPARE(run("clear"), 0);
    }

    void dataValues()
    {
        make_data();
        // A byte holding 100, "." and ".a": the double codes of the letters.
        const QList<double> b = doubles(value("VariableData", {3, 1, 3}));
        QCOMPARE(b.size(), 3);
        QCOMPARE(b[0], 100.0);
        QCOMPARE(b[1], MISSING);
        QCOMPARE(b[2], missing_k(1));
        QCOMPARE(strings(value("VariableData", {2, 1, 5})), (QStringList{"s1", "s2", "s3", "s4", "s5"}));
        QCOMPARE(doubles(value("VariableDataFromName", {" x", 2u, 4u})), (QList<double>{2, 3, 4}));
        // Against five variables with five observations each: the full range and a single
        // observation work; a range running backwards, an end past the last observation, the
        // variable numbers 0 and 6, and observation 0 are refused.
        const struct {
            int var, first, last, count;   // count -1: refused
        } ranges[] = {{1, 1, 5, 5}, {1, 3, 3, 1}, {1, 4, 3, -1}, {1, 1, 6, -1}, {0, 1, 1, -1}, {6, 1, 1, -1},
                      {1, 0, 2, -1}};
        for (const auto &r : ranges) {
            const QDBusMessage m = call("VariableData", {r.var, r.first, r.last});
            if (r.count < 0)
                QCOMPARE(m.errorName(), QString::fromLatin1(E_INVALID));
            else
                QCOMPARE(doubles(m.arguments().value(0)).size(), r.count);
        }
        QCOMPARE(error("VariableDataFromName", {"zz", 1u, 1u}), QString::fromLatin1(E_INVALID));
        // 2,147,483,648 is 2^31, one more than a signed 32-bit number holds. It must be refused as
        // it is and not turn into a negative observation on the way.
        QCOMPARE(error("VariableDataFromName", {"x", 1u, 2147483648u}), QString::fromLatin1(E_INVALID));
        const QVariantList sv = variants(value("VariableDataAsVariants", {2, 1, 2}));
        QCOMPARE(sv.size(), 2);
        QCOMPARE(inner(sv[1]).toString(), QStringLiteral("s2"));
        // Observations as doubles: rounded halves upward, bounded by 2^40 - 1.
        QCOMPARE(doubles(value("VarDataBigObs", {1, 1.5, 2.49})), (QList<double>{2}));
        QCOMPARE(error("VarDataBigObs", {1, 0.4, 2.0}), QString::fromLatin1(E_INVALID));
        // 2^40 is one past the bound, although it is far beyond the five observations in either
        // case; the bound itself is tested on auto_round_obs below.
        QCOMPARE(error("VarDataBigObs", {1, 1.0, std::ldexp(1.0, 40)}), QString::fromLatin1(E_INVALID));
        QCOMPARE(doubles(value("VarDataBigObsFromName", {"x", 4.5, 5.0})), (QList<double>{5}));
        int64_t o = 0;
        QVERIFY(auto_round_obs(2.5, &o) && o == 3);
        // A half goes upward also below zero: -2.5 becomes -2, not -3.
        QVERIFY(auto_round_obs(-2.5, &o) && o == -2);
        QVERIFY(auto_round_obs(std::ldexp(1.0, 40) - 1, &o));
        QVERIFY(!auto_round_obs(std::nan(""), &o));
    }

    void missingCodesOfEveryType()
    {
        QCOMPARE(run("clear"), 0);
        QCOMPARE(run("set obs 2"), 0);
        QCOMPARE(run("generate byte keep = 1"), 0);   // the observations stay when v goes
        // In each case v has an ordinary value in the first observation and a missing one in the
        // second, so both ways of converting a storage type to double are seen. v is variable 2,
        // behind keep, and is dropped for the next type. The float uses 0.5 because it is exact in
        // single precision.
        const struct {
            const char *make;   // the variable's two values
            double first, second;
        } cases[] = {
            {"generate int v = cond(_n == 1, 32740, .)", 32740, MISSING},
            {"generate long v = cond(_n == 1, 2147483620, .z)", 2147483620, missing_k(26)},
            {"generate float v = cond(_n == 1, 0.5, .b)", 0.5, missing_k(2)},
            {"generate double v = cond(_n == 1, -1e300, .c)", -1e300, missing_k(3)},
        };
        for (const auto &c : cases) {
            QCOMPARE(run(c.make), 0);
            const QList<double> v = doubles(value("VariableData", {2, 1, 2}));
            QVERIFY2(v == (QList<double>{c.first, c.second}), c.make);
            QCOMPARE(run("drop v"), 0);
        }
    }

    // Each AsVariants method gives its twin's elements, each in a variant
    // of the twin's element type.
    void variantTwins()
    {
        make_data();
        QCOMPARE(run("label define yn 1 \"yes\" 0 \"no\""), 0);
        QCOMPARE(run("matrix zz_T = (1, 2 \\ 3, 4)"), 0);
        // The arguments are given in the types the methods declare: plain ints, unsigned ones (2u)
        // or doubles (1.0). Both methods of a pair are called with the same list.
        const struct {
            const char *plain, *twin, *type;
            QVariantList args;
        } cases[] = {
            {"MatrixData", "MatrixDataAsVariants", "d", {"zz_T"}},
            {"MatrixRowNames", "MatrixRowNamesAsVariants", "s", {"zz_T"}},
            {"MatrixColNames", "MatrixColNamesAsVariants", "s", {"zz_T"}},
            {"VariableData", "VariableDataAsVariants", "d", {1, 1, 5}},
            {"VariableDataFromName", "VariableDataFromNameAsVariants", "s", {"s", 2u, 4u}},
            {"VarDataBigObs", "VarDataBigObsAsVariants", "d", {3, 1.0, 5.0}},
            {"VarDataBigObsFromName", "VarDataBigObsFromNameAsVariants", "s", {"w", 1.0, 2.0}},
            {"VariableLabelArray", "VariableLabelAsVariants", "s", {}},
            {"VariableNameArray", "VariableNameAsVariants", "s", {}},
            {"VariableTypeArray", "VariableTypeAsVariants", "y", {}},
            {"VariableValLabelArray", "VariableValLabelAsVariants", "s", {}},
            {"VariableValLabelLabelArray", "VariableValLabelLabelAsVariants", "s", {"yn"}},
            {"VariableValLabelValueArray", "VariableValLabelValueAsVariants", "i", {"yn"}},
        };
        for (const auto &c : cases) {
            const QDBusMessage plain = call(c.plain, c.args), twin = call(c.twin, c.args);
            QVERIFY2(plain.type() == QDBusMessage::ReplyMessage && twin.type() == QDBusMessage::ReplyMessage, c.twin);
            QCOMPARE(twin.signature(), QStringLiteral("av"));
            // The twin's elements, unwrapped, as the plain method's array.
            const QVariantList elements = variants(twin.arguments().value(0));
            QVariantList unwrapped;
            for (const QVariant &e : elements) {
                const QVariant v = inner(e);
                // Checks the type inside each variant before the values are compared, since
                // QVariant may treat numbers of different types as equal.
                QVERIFY2(QDBusMetaType::typeToSignature(v.metaType()) == QByteArray(c.type), c.twin);
                unwrapped.append(v);
            }
            const QVariant p = inner(plain.arguments().value(0));
            QVariantList expected;
            if (std::strcmp(c.type, "d") == 0)
                for (double x : qdbus_cast<QList<double>>(p)) expected.append(x);
            else if (std::strcmp(c.type, "s") == 0)
                for (const QString &t : qdbus_cast<QStringList>(p)) expected.append(t);
            else if (std::strcmp(c.type, "i") == 0)
                for (int x : qdbus_cast<QList<int>>(p)) expected.append(x);
            else
                for (char b : p.toByteArray()) expected.append(QVariant::fromValue<uchar>((uchar)b));
            // Without this, two empty arrays would agree and the pair would pass without a single
            // element compared.
            QVERIFY2(!expected.isEmpty(), c.plain);
            QVERIFY2(unwrapped == expected, c.twin);
        }
        // A block's elements: arrays in variants, or arrays of variants.
        const QDBusMessage block = call("VarsDataBigObsAsVariants", {1u, 2u, 1.0, 2.0});
        const QVariantList cols = variants(block.arguments().value(0));
        QCOMPARE(cols.size(), 2);
        // cols[1] is the second variable, s, and value(1) its second observation, hence "s2". In
        // this form each column is an array of variants, so there are two layers to unwrap.
        QCOMPARE(inner(variants(cols[1]).value(1)).toString(), QStringLiteral("s2"));
        const QVariantList all = variants(value("VarsAllDataBigObs", {0.0, 0.0}));
        QCOMPARE(doubles(all.value(2)).size(), 5);
    }

    void blocksOfVariables()
    {
        make_data();
        // The arguments are first and last variable, then first and last observation. Numbers and
        // texts come in one reply, each column as an array of its own type inside a variant.
        const QVariantList block = variants(value("VariablesData", {1u, 3u, 1u, 5u}));
        QCOMPARE(block.size(), 3);
        QCOMPARE(doubles(block[0]), (QList<double>{1, 2, 3, 4, 5}));
        QCOMPARE(strings(block[1]).value(4), QStringLiteral("s5"));
        QCOMPARE(doubles(block[2]).size(), 5);
        QCOMPARE(error("VariablesData", {3u, 1u, 1u, 5u}), QString::fromLatin1(E_INVALID));
        // Observations running backwards are refused as for one variable,
        // not answered with empty elements.
        QCOMPARE(error("VariablesData", {1u, 3u, 5u, 1u}), QString::fromLatin1(E_INVALID));
        QCOMPARE(error("VarsDataBigObs", {1u, 3u, 5.0, 1.0}), QString::fromLatin1(E_INVALID));
        const QVariantList all = variants(value("VariablesAllData", {0u, 0u}));
        QCOMPARE(all.size(), 5);
        QCOMPARE(strings(all[1]).size(), 5);
        // The two arguments are observations here, so the first column has the values 2 and 3.
        const QVariantList allv = variants(value("VariablesAllDataAsVariants", {2u, 3u}));
        QCOMPARE(variants(allv[0]).size(), 2);
        QCOMPARE(variants(allv[0])[0].toDouble(), 2.0);
        // A start of -1 is accepted as well, and the reply covers the five variables.
        QCOMPARE(variants(value("VarsAllDataBigObs", {-1.0, 0.0})).size(), 5);
        QCOMPARE(run("clear"), 0);
        // Without a dataset this is an error, unlike the name and type arrays in variableTable,
        // which come back empty.
        QCOMPARE(error("VariablesAllData", {0u, 0u}), QString::fromLatin1(E_INVALID));
    }

    void strlCells()
    {
        make_data();
        const QByteArray long_text(3000, 'L');
        QCOMPARE(run("replace l = \"" + QString::fromLatin1(long_text) + "\" in 1"), 0);
        QCOMPARE(run("replace l = \"\" in 2"), 0);
        // The strL methods return a cell's bytes whole, while the general VariableData cuts the
        // same cell to 2,045, as seen three lines further down.
        QCOMPARE(value("VariableDataStrL", {5u, 1u}).toByteArray(), long_text);
        QCOMPARE(value("VariableDataStrLFromName", {"l", 1u}).toByteArray(), long_text);
        // 0.6 is rounded to observation 1. The variant that takes a name, tested near the end,
        // refuses the same 0.6.
        QCOMPARE(value("VarDataBigObsStrL", {5u, 0.6}).toByteArray(), long_text);
        QCOMPARE(strings(value("VariableData", {5, 1, 1})).value(0).size(), 2045);
        // A cut inside a character ends the text with the last whole one.
        QCOMPARE(run("replace l = \"" + QString(1500, QChar(0xE4)) + "\" in 2"), 0);
        QCOMPARE(strings(value("VariableData", {5, 2, 2})).value(0), QString(1022, QChar(0xE4)));
        QCOMPARE(run("replace l = \"\" in 2"), 0);
        // The two errors differ: a strL cell without content gives Failed, a variable that isn't a
        // strL gives InvalidArgument.
        QCOMPARE(error("VariableDataStrL", {5u, 2u}), QString::fromLatin1(E_FAILED));
        QCOMPARE(error("VariableDataStrL", {2u, 1u}), QString::fromLatin1(E_INVALID));
        QCOMPARE(error("VarDataBigObsStrLFromName", {"l", 0.6}), QString::fromLatin1(E_INVALID));
        QCOMPARE(value("VariableIsStrL", {5u}).value<uchar>(), (uchar)1);
        QCOMPARE(value("VariableIsStrLFromName", {"s"}).value<uchar>(), (uchar)0);
        QCOMPARE(error("VariableIsStrL", {6u}), QString::fromLatin1(E_INVALID));
    }

    void replyBeyondTheBusLimit()
    {
        // 2^26 bytes of doubles is the most one array may carry. (The reply
        // of 64 MiB goes to a connection of its own: Qt's client side stops
        // reading once it has held that much, 6.4.)
        QCOMPARE(run("clear"), 0);
        // 8,388,609 is 2^23 + 1, so the doubles take 2^26 + 8 bytes, a single value over the
        // limit.
        QCOMPARE(run("set obs 8388609"), 0);
        QCOMPARE(run("generate double d = _n"), 0);
        QCOMPARE(error("VariableData", {1, 1, 8388609}), QString::fromLatin1(E_NOMEM));
        QCOMPARE(error("VariablesAllData", {0u, 0u}), QString::fromLatin1(E_NOMEM));
        QCOMPARE(error("VariableDataAsVariants", {1, 1, 8388609}), QString::fromLatin1(E_NOMEM));
        {
            QDBusConnection big = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "big-client");
            // Starting at observation 2 leaves 2^23 values, exactly 2^26 bytes, which must still
            // get through. The last one is 8,388,609, as d holds the observation's number.
            const QDBusMessage r = call("VariableData", {1, 2, 8388609}, &big);
            QCOMPARE(r.type(), QDBusMessage::ReplyMessage);
            const QList<double> most = doubles(r.arguments().value(0));
            QCOMPARE(most.size(), 8388608);
            QCOMPARE(most.last(), 8388609.0);
        }
        // The block above ends first so that its QDBusConnection object is gone; Qt closes a
        // connection when nothing refers to it any more.
        QDBusConnection::disconnectFromBus("big-client");
        // The object goes on serving.
        QCOMPARE(run("clear"), 0);
        QCOMPARE(value("UtilIsKorvaFree").toInt(), 1);
    }

    void missingValuesAndConstants()
    {
        // The border is sharp: 2^1023 is missing and the next smaller double isn't. NaN isn't a
        // missing value for the kernel, nor is the negative counterpart.
        const struct {
            double x;
            bool missing;
        } cases[] = {{MISSING, true}, {std::nextafter(MISSING, 0.0), false}, {missing_k(26), true},
                     {std::nan(""), false}, {-MISSING, false}, {0, false}};
        for (const auto &c : cases)
            QCOMPARE(value("UtilIsKrMissingValue", {c.x}).toBool(), c.missing);
        QCOMPARE(value("UtilGetKrMissingValue").toDouble(), MISSING);
        QCOMPARE(value("UtilKorvaAuthenticate", {"anything"}).toInt(), 0);
    }

    void errorCodeIsTheCapturedOne()
    {
        // capture keeps the failure to itself, so the line returns 0, and the code 601 is stored.
        // The plain "use" then fails without capture, and the stored code must stay as it was.
        QCOMPARE(run("capture use zz_no_such_file"), 0);
        QCOMPARE(value("UtilKorvaErrorCode").toInt(), 601);
        QVERIFY(run("use zz_no_such_file") != 0);
        QCOMPARE(value("UtilKorvaErrorCode").toInt(), 601);
    }

    void breakRequest()
    {
        interp.break_flag = 0;
        // The method has no result, so the reply has no arguments and value() gives a null
        // variant. Its effect is read from the kernel's flag.
        QVERIFY(value("UtilSetKorvaBreak").isNull());
        QCOMPARE(interp.break_flag, 1);
        // Cleared again, or the pending break would hit a command of a later test.
        interp.break_flag = 0;
    }

    void showModes()
    {
        QWidget frame;
        frame.show();
        app_link.main_frame = &frame;
        // Wrapped as ushort because the method's argument is a "q"; a bare 2 would be sent as an
        // int and not match the signature.
        call("UtilShowKorva", {QVariant::fromValue<ushort>(2)});
        QCOMPARE(app_link.main_show_mode, 2);
        QVERIFY(frame.isMinimized());
        call("UtilShowKorva", {QVariant::fromValue<ushort>(0)});
        QCOMPARE(app_link.main_show_mode, 0);
        QVERIFY(!frame.isMinimized() && frame.isVisible());
        call("UtilShowKorva", {QVariant::fromValue<ushort>(1)});
        QCOMPARE(app_link.main_show_mode, 1);
        QVERIFY(frame.isHidden());
        // A mode outside 0 to 2 acts like 0: the hidden window is shown again and 0 is stored, not
        // the 5.
        call("UtilShowKorva", {QVariant::fromValue<ushort>(5)});
        QVERIFY(frame.isVisible());
        QCOMPARE(app_link.main_show_mode, 0);
        // Cleared while the frame still exists; the calls below then run without a main window.
        app_link.main_frame = nullptr;
        // Without a main window only the mode is kept.
        call("UtilShowKorva", {QVariant::fromValue<ushort>(2)});
        QCOMPARE(app_link.main_show_mode, 2);
        app_link.main_show_mode = 0;
    }

    void freeEventsOneEach()
    {
        QCOMPARE(value("UtilIsKorvaFree").toInt(), 1);
        finished = 0;
        finish_args.clear();
        // Counted before the first request for an event, so that a thread started for waiting
        // shows up in the comparison below.
        const int threads = thread_count();
        // The kernel is free: two calls, two events.
        QVERIFY(error("UtilIsKorvaFreeEvent").isEmpty());
        QVERIFY(error("UtilIsKorvaFreeEvent").isEmpty());
        // The comma expression pumps events at each try and then gives the count to compare, so
        // the signals can arrive during the wait.
        QTRY_COMPARE_WITH_TIMEOUT((host_step(), finished), 2, 20000);
        QCOMPARE(finish_args, (QList<int>{1, 1}));
        // A queued line keeps it busy: no event until it has run.
        QCOMPARE(value("DoCommandAsync", {"global zz_q 1"}).toInt(), 0);
        // A line that is merely queued counts as work: the kernel isn't free although nothing is
        // executing yet.
        QCOMPARE(value("UtilIsKorvaFree").toInt(), 0);
        finished = 0;
        for (int i = 0; i < 20; ++i)
            QVERIFY(error("UtilIsKorvaFreeEvent").isEmpty());
        // Gives wrongly sent events a chance to arrive before the count is checked.
        for (int i = 0; i < 30; ++i)
            host_step(10);
        QCOMPARE(finished, 0);
        // One waiter serves every call.
        QVERIFY(thread_count() <= threads + 1);
        qt_run_queued_lines();
        QTRY_COMPARE_WITH_TIMEOUT((host_step(), finished), 20, 20000);
        // Goes on pumping after the twentieth event, so that a surplus one would be counted too.
        for (int i = 0; i < 20; ++i)
            host_step(10);
        QCOMPARE(finished, 20);
    }

    void wrongSignatureAndUnknownMethod()
    {
        // One argument short of the method's three. The error is the bus's standard one and not
        // one of the object's own.
        QCOMPARE(error("VariableData", {1, 1}), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        QCOMPARE(error("NoSuchMethod"), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    }

    // The last client leaving the bus: a server started for automation
    // ends; a session a user started keeps going and drops only the object.
    void finalRelease_data()
    {
        // The number is handed to the copy on its command line and becomes the argument of
        // gui_automation_start there.
        QTest::addColumn<int>("server_mode");
        QTest::newRow("started for automation") << 1;
        QTest::newRow("started by a user") << 0;
    }

    void finalRelease()
    {
        QFETCH(int, server_mode);
        // This program's own object leaves the name free for the copy.
        gui_automation_stop();
        QProcess server;
        // The copy's errors appear in the test's own output, while its standard output is
        // discarded so as not to mix with the test report.
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.setStandardOutputFile(QProcess::nullDevice());
        server.start(QCoreApplication::applicationFilePath(), {"--serve", QString::number(server_mode)});
        QVERIFY(server.waitForStarted());
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        // serve() puts the object on the bus after the kernel has started, so the registered name
        // also tells that the copy is ready for commands.
        QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(QLatin1String(AUTO_SERVICE)), 60000);
        {
            QDBusConnection c2 = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "release-client");
            QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(AUTO_SERVICE), QLatin1String(AUTO_PATH),
                                                            QLatin1String(AUTO_INTERFACE), "DoCommand");
            m << QStringLiteral("global zz_r 1");
            // A blocking call is fine here, unlike in call(), since the object is served by
            // another process.
            QCOMPARE(c2.call(m).arguments().value(0).toInt(), 0);
        }
        QDBusConnection::disconnectFromBus("release-client");
        if (server_mode) {
            // The copy ends by itself, and the exit code 0 sets this apart from 2 and 3, with
            // which serve() reports a failed start.
            QVERIFY(server.waitForFinished(20000));
            QCOMPARE(server.exitStatus(), QProcess::NormalExit);
            QCOMPARE(server.exitCode(), 0);
        } else {
            // First the name goes, then the process is watched for another 1.5 seconds:
            // waitForFinished() has to time out, since a copy that ends late would fail the test
            // too.
            QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(QLatin1String(AUTO_SERVICE)), 20000);
            QVERIFY(!server.waitForFinished(1500));
            QCOMPARE(server.state(), QProcess::Running);
            // The copy's loop doesn't end by itself in this mode, so it is killed, and the wait
            // collects the process before QProcess is destroyed.
            server.kill();
            server.waitForFinished();
        }
    }
};

int main(int argc, char **argv)
{
    // Created before the branch because both ways need it: the copy started with --serve pumps Qt
    // events as well, and the tests also create widgets.
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--serve") == 0)
        return serve(std::atoi(argv[2]), argv[0]);
    AutomationBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "automation_dbus_test.moc"
