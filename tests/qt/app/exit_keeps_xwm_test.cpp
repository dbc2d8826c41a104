// What the exit path keeps, korva-gui run as its own process under a window
// manager (openbox) and driven by real keys (xdotool): a dataset saved from
// the Data Editor stays in the recent-file lists of the settings file after
// Exit, though the File menu was never opened in the session; an exit
// cancelled at the data question leaves the SEM Builder's diagram open; a
// do-file editor, the Variables Manager or the Data Editor still open at
// Exit opens, in the next session, where the user left it.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "tests/qt/app/gui_process.h"

namespace {

// The last visible window whose title starts with the text, as xdotool
// finds it ("0x..."), or empty.
QString titled(const QString &start)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", QStringLiteral("^") + start});
    x.waitForFinished(10000);
    const QStringList ids = QString::fromUtf8(x.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return ids.isEmpty() ? QString() : QStringLiteral("0x%1").arg(ids.last().toULongLong(), 0, 16);
}

QString title_of(const QString &window)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), {"getwindowname", window});
    x.waitForFinished(10000);
    return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
}

bool focused(const QString &window)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), {"windowfocus", "--sync", window});
    return x.waitForFinished(10000) && x.exitCode() == 0;
}

bool typed(const QString &text)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), {"type", "--delay", "20", text});
    return x.waitForFinished(20000) && x.exitCode() == 0;
}

// The mouse dragged with its left button held, from one point of the
// screen by the offset, in small steps as a hand moves it.
bool dragged(const QPoint &from, const QPoint &by)
{
    const auto run = [](const QStringList &args) {
        QProcess x;
        x.start(QStringLiteral("xdotool"), args);
        return x.waitForFinished(10000) && x.exitCode() == 0;
    };
    if (!run({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"}))
        return false;
    for (int i = 1; i <= 10; ++i) {
        const QPoint at = from + by * i / 10;
        if (!run({"mousemove", QString::number(at.x()), QString::number(at.y())}))
            return false;
        QTest::qWait(30);
    }
    return run({"mouseup", "1"});
}

}  // namespace

class ExitKeepsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!have("xdotool") || !have("xwininfo") || QGuiApplication::platformName() != "xcb")
            QSKIP("xdotool and xwininfo on an X server are needed");
    }
    void savedDatasetStaysRecent();
    void cancelledExitKeepsDiagram();
    void placeKept_data();
    void placeKept();
};

void ExitKeepsXwmTest::savedDatasetStaysRecent()
{
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings"), saved = dir.filePath("saved.dta");
    write_file(dir.filePath("job.do"), marked(QStringLiteral("set obs 3\ngenerate x = _n\nbrowse\n")));
    QProcess p;
    start(p, {true, QString(), {"-q", "do", "job.do"}, false, {"KORVA_PREFS=" + settings}}, dir.path());
    QVERIFY(p.waitForStarted());
    QVERIFY2(file_holds(dir.filePath("up.log"), "session up", p), p.readAllStandardError().constData());
    QString editor;
    QTRY_VERIFY_WITH_TIMEOUT(!(editor = titled(QStringLiteral("Data Editor"))).isEmpty(), 30000);
    // Ctrl+S in the Data Editor: the untitled dataset asks for its name.
    QVERIFY(keys_to(editor, {"ctrl+s"}));
    QString chooser;
    QTRY_VERIFY_WITH_TIMEOUT(!(chooser = titled(QStringLiteral("Save As"))).isEmpty(), 20000);
    QVERIFY(focused(chooser));
    QVERIFY(typed(saved));
    QVERIFY(keys_to(chooser, {"Return"}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved) && read_file(settings).contains(saved), 20000);
    // Exit from the main window (the data are saved: no question).
    QString main;
    QTRY_VERIFY_WITH_TIMEOUT(!(main = titled(MAIN_TITLE)).isEmpty(), 20000);
    QVERIFY(keys_to(main, {"ctrl+q"}));
    QVERIFY2(ends_within(p, 30000), "the program did not end");
    const QString kept = read_file(settings);
    QVERIFY2(kept.contains(QStringLiteral("[Recent_Datasets]\n0=\"%1\"").arg(saved)), qPrintable(kept));
    QVERIFY2(kept.contains(QStringLiteral("[Recent_Files]\n0=\"%1\"").arg(saved)), qPrintable(kept));
}

void ExitKeepsXwmTest::cancelledExitKeepsDiagram()
{
    QTemporaryDir dir;
    write_file(dir.filePath("job.do"), marked(QStringLiteral("set obs 3\ngenerate x = _n\nsembuilder\n")));
    QProcess p;
    start(p, {true, QString(), {"-q", "do", "job.do"}}, dir.path());
    QVERIFY(p.waitForStarted());
    QVERIFY2(file_holds(dir.filePath("up.log"), "session up", p), p.readAllStandardError().constData());
    QString builder;
    QTRY_VERIFY_WITH_TIMEOUT(!(builder = titled(QStringLiteral("SEM Builder"))).isEmpty(), 30000);
    const QString diagram = title_of(builder);
    QVERIFY2(diagram.contains(QLatin1String("Untitled")), qPrintable(diagram));
    const QString main = windows_named(MAIN_TITLE).value(0);
    QVERIFY(!main.isEmpty());
    // Ctrl+Q, then Cancel (Escape) at the data question.
    QVERIFY(keys_to(main, {"ctrl+q"}));
    const QString question = question_window(p);
    QVERIFY2(!question.isEmpty(), "no data question");
    QTest::qWait(300);
    QVERIFY(keys_to(question, {"Escape"}));
    QTRY_VERIFY_WITH_TIMEOUT(windows_named(QStringLiteral("Korva")).isEmpty(), 20000);
    // The session goes on with the diagram open in its builder.
    QVERIFY(p.state() == QProcess::Running);
    QTRY_COMPARE_WITH_TIMEOUT(title_of(builder), diagram, 20000);
    p.kill();
    QVERIFY(p.waitForFinished(20000));
}

void ExitKeepsXwmTest::placeKept_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("do-file editor") << "doedit" << "Do-file Editor";
    QTest::newRow("Variables Manager") << "varmanage" << "Variables Manager";
    QTest::newRow("Data Editor") << "browse" << "Data Editor";
}

void ExitKeepsXwmTest::placeKept()
{
    QFETCH(QString, command);
    QFETCH(QString, title);
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings");
    write_file(dir.filePath("job.do"), marked(command + QLatin1Char('\n')));
    const gui_start how{true, QString(), {"-q", "do", "job.do"}, false, {"KORVA_PREFS=" + settings}};
    QRect left;
    {
        QProcess p;
        start(p, how, dir.path());
        QVERIFY(p.waitForStarted());
        QVERIFY2(file_holds(dir.filePath("up.log"), "session up", p), p.readAllStandardError().constData());
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = titled(title)).isEmpty(), 30000);
        QRect was;
        QTRY_VERIFY_WITH_TIMEOUT((was = window_client_rect(window)).isValid(), 10000);
        // The window dragged by its title bar, just above its client area.
        const QPoint by(200, 25);
        QVERIFY(dragged(QPoint(was.center().x(), was.top() - 8), by));
        QTRY_COMPARE_WITH_TIMEOUT((left = window_client_rect(window)).topLeft(), was.topLeft() + by, 10000);
        // Exit with the window open (nothing changed: no question).
        const QString main = windows_named(MAIN_TITLE).value(0);
        QVERIFY(!main.isEmpty());
        QVERIFY(keys_to(main, {"ctrl+q"}));
        QVERIFY2(ends_within(p, 30000), "the program did not end");
    }
    // The same start again, its mark made afresh.
    QVERIFY(QFile::remove(dir.filePath("up.log")));
    QProcess p;
    start(p, how, dir.path());
    QVERIFY(p.waitForStarted());
    QVERIFY2(file_holds(dir.filePath("up.log"), "session up", p), p.readAllStandardError().constData());
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = titled(title)).isEmpty(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(window_client_rect(window), left, 10000);
    p.kill();
    QVERIFY(p.waitForFinished(20000));
}

QTEST_MAIN(ExitKeepsXwmTest)
#include "exit_keeps_xwm_test.moc"
