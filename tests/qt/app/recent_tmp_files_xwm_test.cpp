// A temporary file that the user loads takes no place in the recent-file
// lists: a "use" of a ".TMP" dataset typed into the Command window through
// the X server, under a window manager, leaves File > Recent Files showing
// only the dataset used before it; the lists kept in the settings file
// (which the Data Editor's recent datasets read too) hold no entry for it.
#include <QtTest>

#include <QDir>
#include <QMenuBar>
#include <QTemporaryDir>

#include "include/korva/host/recent_files.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/panes/recent_list.h"

namespace {

CMainFrame *frame = nullptr;

// The captions File > Recent Files shows when it is opened with the X
// pointer.
QStringList recent_captions()
{
    QStringList out;
    if (!ui_x_click_menu_path(frame->menuBar(), {QStringLiteral("File"), QStringLiteral("Recent Files")}))
        return {QStringLiteral("(the menu did not open)")};
    QAction *file = ui_menu_entry(frame->menuBar()->actions(), QStringLiteral("File"));
    QAction *recent = file && file->menu() ? ui_menu_entry(file->menu()->actions(), QStringLiteral("Recent Files"))
                                           : nullptr;
    if (QMenu *sub = recent ? recent->menu() : nullptr)
        for (QAction *a : sub->actions())
            if (!a->isSeparator())
                out << ui_caption(a);
    ui_close_menus();
    return out;
}

QStringList stored(const char *key)
{
    std::string entries[RECENT_FILES_MAX];
    int n = 0;
    host_recent_files_read(key, entries, &n);
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::fromStdString(entries[i]);
    return out;
}

}  // namespace

class RecentTmpFilesXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }
    void temporaryDatasetNotListed();
};

void RecentTmpFilesXwmTest::temporaryDatasetNotListed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString kept = QDir(dir.path()).filePath(QStringLiteral("kept.dta"));
    const QString tmp = QDir(dir.path()).filePath(QStringLiteral("scratch.TMP"));
    QCOMPARE(qt_run("set obs 2"), 0);
    QCOMPARE(qt_run("generate x = _n"), 0);
    QCOMPARE(qt_run(QStringLiteral("save \"%1\"").arg(kept).toUtf8().constData()), 0);
    QCOMPARE(qt_run(QStringLiteral("save \"%1\"").arg(tmp).toUtf8().constData()), 0);

    QVERIFY(desktop_x_type_command(QStringLiteral("use \"%1\", clear").arg(kept)));
    QVERIFY(desktop_x_type_command(QStringLiteral("use \"%1\", clear").arg(tmp)));
    QCOMPARE(interp.last_rc, 0);

    QCOMPARE(recent_captions(), QStringList{QStringLiteral("1 ") + gui_recent_display_name(kept).replace("&&", "&")});
    QVERIFY2(!stored(RECENT_FILES_KEY).join('|').contains(QStringLiteral("scratch")),
             qPrintable(stored(RECENT_FILES_KEY).join('|')));
    QCOMPARE(stored(RECENT_DATASETS_KEY), QStringList{kept});
}

QTEST_MAIN(RecentTmpFilesXwmTest)
#include "recent_tmp_files_xwm_test.moc"
