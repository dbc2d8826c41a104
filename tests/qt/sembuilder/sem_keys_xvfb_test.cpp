// The SEM Builder's keys pressed where a user presses them (the canvas with
// the test model's diagram, on a real X server): each key of the window's
// table and what it did, a drawing tool chosen, the model told through its
// signal line, a file dialog, the clipboard, the zoom. A picture is kept.
#include <QtTest>

#include <QMessageBox>

#include "tests/qt/desktop_session.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_clipboard.h"
#include "ui/sembuilder/sem_command_ids.h"
#include "ui/sembuilder/sem_menu_cmds.h"
#include "ui/sembuilder/sem_view.h"

namespace {

SemBuilderFrame *frame = nullptr;

// The diagrams handed to the copy to the clipboard (the kernel's copy runs
// after the count) and to the print.
int copies = 0, prints = 0;
void (*kernel_copy)(gr_device *) = nullptr;

QString signal_of(const char *verb, const char *arg)
{
    return QStringLiteral("kavu: sg__global.signal(\"b\", \"%1\", `\"%2\"'").arg(QLatin1String(verb), QLatin1String(arg));
}

// The drawing tool that is chosen, by its command.
int current_tool()
{
    for (int id = SEM_CMD_TOOL_POINTER; id <= SEM_CMD_TOOL_AREA; ++id)
        if (QAction *a = frame->action(id); a && a->isChecked())
            return id;
    return 0;
}

}  // namespace

class SemKeysXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(sem_qt_start());
        QVERIFY(sem_qt_define_logger());
        gui_services_install();
        dialog_host_install();
        graph_clipboard_install();
        kernel_copy = sem_menu_hooks.copy;
        // No printer on any machine: the print is counted, not sent.
        sem_menu_hooks.print = [](gr_device *) { ++prints; };
        sem_menu_hooks.copy = [](gr_device *dev) {
            ++copies;
            if (kernel_copy)
                kernel_copy(dev);
        };
        gr_device *dev = nullptr;
        frame = sem_qt_shown_frame(&dev, 960, 700);
        QVERIFY(frame);
    }
    void keys_data();
    void keys();
    void cleanupTestCase()
    {
        if (frame)
            qt_keep_picture(frame, QStringLiteral("sem_keys.png"));
        sem_qt_close_all();
    }
};

void SemKeysXvfbTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("expected");
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, none = 0;
    const struct {
        const char *name;
        int key, mods;
        QString expected;
    } rows[] = {
        // The drawing tools by their letters.
        {"O", Qt::Key_O, none, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_OBSERVED_VARIABLE)},
        {"Shift+O", Qt::Key_O, shift, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_OBSERVED_VARIABLES_SET)},
        {"G", Qt::Key_G, none, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_GENERALIZED_RESPONSE_VARIABLE)},
        {"L", Qt::Key_L, none, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_LATENT_VARIABLE)},
        {"Shift+L", Qt::Key_L, shift, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_LATENT_VARIABLES_SET)},
        {"U", Qt::Key_U, none, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_MULTILEVEL_LATENT_VARIABLE)},
        {"P", Qt::Key_P, none, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_PATH)},
        {"C", Qt::Key_C, none, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_COVARIANCE)},
        {"M", Qt::Key_M, none, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_MEASUREMENT_MODEL)},
        {"R", Qt::Key_R, none, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_REGRESSION_MODEL)},
        {"T", Qt::Key_T, none, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_TEXT)},
        {"A", Qt::Key_A, none, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_AREA)},
        {"S", Qt::Key_S, none, QStringLiteral("tool %1").arg(SEM_CMD_TOOL_POINTER)},
        // The commands.
        {"Ctrl+A", Qt::Key_A, ctrl, signal_of("Selected", "0 1 2")},
        {"Ctrl+D", Qt::Key_D, ctrl, signal_of("Selected", "")},
        {"Ctrl+N", Qt::Key_N, ctrl, QStringLiteral("sg__global.signal(\"\", \"New\"")},
        {"Ctrl+O", Qt::Key_O, ctrl, QStringLiteral("modal QFileDialog: Open")},
        {"Ctrl+Shift+S", Qt::Key_S, ctrl | shift, QStringLiteral("modal QFileDialog: Save As")},
        {"Ctrl+C", Qt::Key_C, ctrl, QStringLiteral("diagram copied")},
        // The zoom keys, each pressed after a zoom in (Ctrl+= itself from
        // the fitted diagram).
        {"Ctrl+=", Qt::Key_Equal, ctrl, QStringLiteral("zoom changed")},
        {"Ctrl+0", Qt::Key_0, ctrl, QStringLiteral("zoom changed")},
        {"Ctrl+-", Qt::Key_Minus, ctrl, QStringLiteral("zoom changed")},
        {"Ctrl+P", Qt::Key_P, ctrl, QStringLiteral("diagram printed")},
        // Delete with the diagram selected.
        {"Del", Qt::Key_Delete, none, signal_of("Delete", "")},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << r.key << r.mods << r.expected;
}

void SemKeysXvfbTest::keys()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, expected);
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    SemBuilderView *view = frame->ActiveView();
    QVERIFY(view);
    // The pointer tool and a selection (Ctrl+D has one to clear), then the
    // key in the canvas.
    if (current_tool() != SEM_CMD_TOOL_POINTER)
        QTest::keyClick(view, Qt::Key_S);
    // The pointer's own key is pressed with another tool chosen.
    if (expected == QStringLiteral("tool %1").arg(SEM_CMD_TOOL_POINTER))
        QTest::keyClick(view, Qt::Key_O);
    if (expected == signal_of("Selected", "") || expected == signal_of("Delete", ""))
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    const bool zoom_key = key == Qt::Key_0 || key == Qt::Key_Minus || key == Qt::Key_Equal;
    if (zoom_key) {
        QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
        if (key != Qt::Key_Equal)
            QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    }
    sem_qt_ring();
    const int tool_before = current_tool();
    const int copies_before = copies, prints_before = prints;
    const QString zoom_before = frame->zoomText();
    desktop_effect e = desktop_observe([&] { QTest::keyClick(view, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(mods)); },
                                       [](QWidget *w) {
                                           if (auto *d = qobject_cast<QDialog *>(w))
                                               d->reject();
                                           else
                                               w->close();
                                       });
    QString got = e.text();
    if (current_tool() != tool_before)
        got += QStringLiteral(" | tool %1").arg(current_tool());
    if (copies != copies_before)
        got += QStringLiteral(" | diagram copied");
    if (prints != prints_before)
        got += QStringLiteral(" | diagram printed");
    if (frame->zoomText() != zoom_before)
        got += QStringLiteral(" | zoom changed");
    desktop_close_opened(e);
    // The diagram fitted again for the next row.
    if (zoom_key)
        QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    QVERIFY2(got.contains(expected), qPrintable(QStringLiteral("got: ") + got));
}

QTEST_MAIN(SemKeysXvfbTest)
#include "sem_keys_xvfb_test.moc"
