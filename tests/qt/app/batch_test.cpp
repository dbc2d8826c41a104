// korva-gui in batch mode needs no display: with DISPLAY, WAYLAND_DISPLAY
// and QT_QPA_PLATFORM unset (and also with a display named that cannot be
// reached) it runs the do-file, writes the same log as korva, and exits
// with korva's status. (-q leaves out the banner and the batch command's
// echo, so the log holds only the do-file's lines.)
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct run_result {
    int code = -1;
    QByteArray out, err, log;
};

run_result run(const QString &program, const QStringList &args, const QString &dir,
               const QString &display = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    run_result r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QByteArray expected_log =
    "\n"
    "\n"
    ". display \"hello from the desktop\"\n"
    "hello from the desktop\n"
    "\n"
    ". display 6*7\n"
    "42\n"
    "\n"
    ". \n"
    "end of do-file\n";

}  // namespace

class BatchTest : public QObject {
    Q_OBJECT
private slots:
    void batchRunsWithoutADisplay();
    void failingJobGivesStatusOne();
};

void BatchTest::batchRunsWithoutADisplay()
{
    QTemporaryDir dir;
    write_file(dir.filePath("job.do"), "display \"hello from the desktop\"\ndisplay 6*7\n");

    const run_result gui = run(QStringLiteral(KORVA_GUI_EXE), {"-q", "-b", "do", "job.do"}, dir.path());
    QCOMPARE(gui.code, 0);
    QCOMPARE(gui.out, QByteArray());
    QCOMPARE(gui.err, QByteArray());
    const QByteArray gui_log = read_file(dir.filePath("job.log"));
    QCOMPARE(gui_log, expected_log);

    // The terminal program writes the same log.
    QVERIFY(QFile::remove(dir.filePath("job.log")));
    const run_result term = run(QStringLiteral(KORVA_BUILD_DIR "/korva"), {"-q", "-b", "do", "job.do"}, dir.path());
    QCOMPARE(term.code, 0);
    QCOMPARE(read_file(dir.filePath("job.log")), gui_log);

    // A display that cannot be reached does not matter in batch mode.
    QVERIFY(QFile::remove(dir.filePath("job.log")));
    const run_result away = run(QStringLiteral(KORVA_GUI_EXE), {"-q", "-e", "job.do"}, dir.path(), ":97");
    QCOMPARE(away.code, 0);
    QCOMPARE(read_file(dir.filePath("job.log")), gui_log);
}

void BatchTest::failingJobGivesStatusOne()
{
    QTemporaryDir dir;
    write_file(dir.filePath("bad.do"), "display 1\nnosuchcommand\n");
    const run_result gui = run(QStringLiteral(KORVA_GUI_EXE), {"-q", "-b", "do", "bad.do"}, dir.path());
    QCOMPARE(gui.code, 1);
    const QByteArray log = read_file(dir.filePath("bad.log"));
    QVERIFY(log.contains("command nosuchcommand is unrecognized"));
    QVERIFY(log.contains("r(199);"));
}

QTEST_GUILESS_MAIN(BatchTest)
#include "batch_test.moc"
