// A PERSONAL folder that is a URL: the recordings folder is that URL joined
// with "grec", which no local folder stands for. Ending a recording there
// makes no folder in the working folder (a local "http:" tree), the save
// is refused by the kernel with the error box and the recording goes on;
// the Play list reads no local folder for it and offers only Browse.
// Driven as a user does on a window manager's screen: the bar's buttons
// clicked, the name typed into the Save Recording dialog, the Play list
// opened with its arrow.
#include <QtTest>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <string>

#include "include/korva/host/graph_editor.h"
#include "kernel/graphics/device/gr_device.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/user_input.h"
#include "ui/graph/gedit_recorder.h"
#include "ui/graph/graph_frame.h"

namespace {

QTemporaryDir root;
QString home, work;

}  // namespace

class GeditRecordingsUrlXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        home = root.path() + "/home";
        work = root.path() + "/work";
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(work));
        qputenv("HOME", home.toUtf8());
        QVERIFY(QDir::setCurrent(work));
        QVERIFY(desktop_start_shown(false));
        // The end of a recording writes the file it is given, as a graph's
        // recorder does (the kernel refuses to write to a URL).
        QVERIFY(graph_classes_first(
            "gruclasses",
            {{"grugraph.class",
              "class grugraph {\n  double dirty = 0\n  string _dialog = \"twoway\"\n  array recorder = {}\n}\n"
              "program OpenEditor\nend\n"
              "program BrowserOpen\nend\n"
              "program ModeChange\nend\n"
              "program RecorderEnd\n  if `\"`0'\"' != \"\" {\n    tempname h\n"
              "    file open `h' using `0', write replace\n    file write `h' \"step\" _n\n"
              "    file close `h'\n  }\nend\n"
              "program RecorderPlay\nend\n"},
             {"gruglobal.class", "class gruglobal {\n  string edit_graph = \"\"\n}\n"}}));
        QCOMPARE(qt_run("._Gr_Global = .gruglobal.new"), 0);
        QCOMPARE(qt_run("sysdir set PERSONAL \"http://example.com/p/\""), 0);
    }
    void urlFolderMakesNoLocalFolder();
    void cleanupTestCase() { graph_close_windows(); }
};

void GeditRecordingsUrlXwmTest::urlFolderMakesNoLocalFolder()
{
    gr_device *dev = graph_draw_object("gru", "grugraph");
    QVERIFY(dev);
    QTRY_VERIFY(desktop_shown<GraphFrame>());
    GraphFrame *g = desktop_shown<GraphFrame>();
    QVERIFY(QTest::qWaitForWindowExposed(g));
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());
    QCOMPARE(qt_run("._Gr_Global.edit_graph = \"gru\""), 0);
    QVERIFY(graph_choose_item(g, "File", "Start Graph Editor"));
    QTRY_VERIFY(g->barAction(GREC_CMD_START_END)->isEnabled());
    QVERIFY(ui_click_button_of(g->barAction(GREC_CMD_START_END)));
    QTRY_VERIFY(host_graph_editor_recording(dev));
    QCOMPARE(qt_run(".gru.recorder.Arrpush \"step\""), 0);
    qt_keys_drained();

    // The name is typed and Save clicked; the error box that follows is
    // closed.
    QStringList boxes;
    const desktop_effect e =
        desktop_observe([&] { QVERIFY(ui_click_button_of(g->barAction(GREC_CMD_START_END))); },
                        [&](QWidget *w) {
                            auto *d = qobject_cast<GraphRecorderSaveDlg *>(w);
                            if (!d) {
                                if (auto *box = qobject_cast<QMessageBox *>(w)) {
                                    boxes << box->text();
                                    qt_keep_screen(box, QStringLiteral("gedit_recordings_url_box.png"));
                                }
                                w->close();
                                return;
                            }
                            QTest::mouseClick(d->nameEdit(), Qt::LeftButton);
                            QTest::keyClicks(d->nameEdit(), QStringLiteral("take2"));
                            QTest::mouseClick(d->saveButton(), Qt::LeftButton);
                        });
    QVERIFY2(e.text().contains(QLatin1String("modal GraphRecorderSaveDlg")), qPrintable(e.text()));
    QCOMPARE(boxes, QStringList({"The recording could not be saved to http://example.com/p/grec/take2.grec."}));
    QVERIFY2(host_graph_editor_recording(dev), "a refused save ended the recording");
    const QStringList made = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QVERIFY2(made.isEmpty(), qPrintable("the working folder gained: " + made.join(", ")));

    // Ended without saving (discarded), the Play list offers Browse alone.
    const desktop_effect d =
        desktop_observe([&] { QVERIFY(ui_click_button_of(g->barAction(GREC_CMD_START_END))); },
                        [&](QWidget *w) {
                            if (qobject_cast<GraphRecorderSaveDlg *>(w)) {
                                QTest::mouseClick(w->findChildren<QPushButton *>().last(), Qt::LeftButton);
                                return;
                            }
                            QPushButton *discard = nullptr;
                            for (QPushButton *b : w->findChildren<QPushButton *>())
                                if (b->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Discard")))
                                    discard = b;
                            if (discard)
                                QTest::mouseClick(discard, Qt::LeftButton);
                            else
                                w->close();
                        });
    QTRY_VERIFY2(!host_graph_editor_recording(dev), qPrintable(d.text()));
    QToolButton *play = ui_button_of(g->barAction(GREC_CMD_PLAY_LAST));
    QVERIFY(play);
    QTRY_VERIFY(play->isEnabled());
    QStringList listed;
    // The list is read and closed again.
    ui_click_button_menu_item(play, [&](QMenu *m) -> QAction * {
        for (QAction *a : m->actions())
            if (!a->isSeparator())
                listed << ui_caption(a);
        return nullptr;
    });
    QCOMPARE(listed, QStringList({"Browse..."}));
    const QStringList after = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QVERIFY2(after.isEmpty(), qPrintable("the working folder gained: " + after.join(", ")));
    qt_keep_screen(g, QStringLiteral("gedit_recordings_url.png"));
}

QTEST_MAIN(GeditRecordingsUrlXwmTest)
#include "gedit_recordings_url_xwm_test.moc"
