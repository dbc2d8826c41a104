// korva-gui started as a program of its own by a desktop test: its
// environment and arguments, files it reads and writes, waits on it, and
// its windows on the test's X server found and typed into as a user types.
#pragma once
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

struct gui_start {
    bool display = true;          // on the test's X server, else with no display
    QString bus;                  // a private session bus's address, or none
    QStringList args;             // the program's arguments
    bool stdin_open = false;      // standard input a pipe kept open
    QStringList env;              // NAME=value entries set for the program only
};

// A private session bus: its address, or empty when none can be started.
struct private_bus {
    QProcess daemon;
    QString address;
    bool start(const QString &dir)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return false;
        daemon.setWorkingDirectory(dir);
        daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
        if (!daemon.waitForStarted(10000))
            return false;
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (t.elapsed() < 10000 && !out.contains('\n')) {
            daemon.waitForReadyRead(100);
            out += daemon.readAllStandardOutput();
        }
        address = QString::fromUtf8(out).trimmed();
        return !address.isEmpty();
    }
    ~private_bus()
    {
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(5000);
        }
    }
};

// The automation object of a korva-gui on a bus: its name, path and
// interface; waiting until the process serves it; one call's first out
// value, or a text naming the error.
inline const QString SERVICE = QStringLiteral("org.korva.Automation");
inline const QString PATH = QStringLiteral("/org/korva/Automation");
inline const QString IFACE = QStringLiteral("org.korva.Automation1");

inline bool service_up(const QDBusConnection &bus, QProcess &p)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        if (bus.interface() && bus.interface()->isServiceRegistered(SERVICE))
            return true;
        if (p.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return false;
}

inline QVariant call(const QDBusConnection &bus, const char *method, const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(SERVICE, PATH, IFACE, QLatin1String(method));
    m.setArguments(args);
    const QDBusMessage r = bus.call(m, QDBus::Block, 20000);
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return QVariant(QStringLiteral("error: ") + r.errorName());
    return r.arguments().constFirst();
}

inline void start(QProcess &p, const gui_start &s, const QString &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!s.display) {
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
    }
    env.remove("QT_QPA_PLATFORM");
    if (!s.bus.isEmpty())
        env.insert("DBUS_SESSION_BUS_ADDRESS", s.bus);
    else
        env.insert("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + dir + QStringLiteral("/no-bus"));
    env.insert("KORVA_HOME", QStringLiteral(KORVA_BUILD_DIR));
    for (const QString &e : s.env)
        env.insert(e.section('=', 0, 0), e.section('=', 1));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    if (!s.stdin_open)
        p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(KORVA_GUI_EXE), s.args);
}

inline void write_file(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

inline QString read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Waits until the file holds the text (at most ms), the process running.
inline bool file_holds(const QString &path, const QString &text, QProcess &p, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (read_file(path).contains(text))
            return true;
        if (p.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return false;
}

// A do-file that makes a mark once the session is up (the window shown,
// the start-up done), then runs more lines.
inline QString marked(const QString &more = QString())
{
    return QStringLiteral("quietly log using up.log, text\ndisplay \"session up\"\nquietly log close\n") + more;
}

inline bool ends_within(QProcess &p, int ms) { return p.waitForFinished(ms); }

// The caption of the main window of the first copy of the program.
inline const QString MAIN_TITLE = QStringLiteral("Korva/VX 15.1");

// The main windows of korva-gui processes on the X server, by xwininfo:
// captioned MAIN_TITLE, or with a copy's number in front of it when another
// window on the display bears that caption (a test's own main window does).
inline QStringList main_window_ids()
{
    QProcess x;
    x.start(QStringLiteral("xwininfo"), {"-root", "-tree"});
    if (!x.waitForFinished(10000))
        return {};
    QStringList ids;
    const QRegularExpression row(QStringLiteral("^\\s*(0x[0-9a-f]+) \"(?:\\d+ - )?") +
                                 QRegularExpression::escape(MAIN_TITLE) + QStringLiteral("\": \\(\"korva-gui\""));
    for (const QString &line : QString::fromUtf8(x.readAllStandardOutput()).split('\n'))
        if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
            ids << m.captured(1);
    return ids;
}

// The windows of the process on the X server, by xwininfo: the ids of the
// named ones.
inline QStringList windows_named(const QString &name)
{
    QProcess x;
    x.start(QStringLiteral("xwininfo"), {"-root", "-tree"});
    if (!x.waitForFinished(10000))
        return {};
    QStringList ids;
    const QRegularExpression row(QStringLiteral("^\\s*(0x[0-9a-f]+) \"") + QRegularExpression::escape(name) +
                                 QStringLiteral("\": \\(\"korva-gui\""));
    for (const QString &line : QString::fromUtf8(x.readAllStandardOutput()).split('\n'))
        if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
            ids << m.captured(1);
    return ids;
}

// A window's client rectangle on the screen (its position and size as
// xwininfo reads them back from the X server); empty when it could not be
// read.
inline QRect window_client_rect(const QString &window)
{
    QProcess x;
    x.start(QStringLiteral("xwininfo"), {"-id", window});
    if (!x.waitForFinished(10000))
        return QRect();
    const QString info = QString::fromUtf8(x.readAllStandardOutput());
    const auto field = [&](const char *name) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name))).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

inline bool have(const char *tool) { return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(); }

// Keys typed into the window with real X input.
inline bool keys_to(const QString &window, const QStringList &keys)
{
    QProcess f;
    f.start(QStringLiteral("xdotool"), {"windowfocus", "--sync", window});
    if (!f.waitForFinished(10000) || f.exitCode() != 0)
        return false;
    QTest::qWait(200);
    QProcess k;
    k.start(QStringLiteral("xdotool"), QStringList{"key", "--delay", "100"} + keys);
    return k.waitForFinished(10000) && k.exitCode() == 0;
}

// The question's window once it is up: the message box, named "Korva"
// (the main window's caption also names the edition and release).
inline QString question_window(QProcess &p)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && p.state() == QProcess::Running) {
        const QStringList ids = windows_named(QStringLiteral("Korva"));
        if (!ids.isEmpty())
            return ids.first();
        QTest::qWait(100);
    }
    return QString();
}
