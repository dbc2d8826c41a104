// The Data Editor's menus offer a command only when it has something to
// act on, in a running session under a window manager: each menu opened
// with the X pointer, its items read as the user sees them, then closed
// with Escape. Without variables Save, Save As, Copy, Filter Observations
// and Print are greyed while Open is not; with variables they are offered;
// Paste and Paste Special want edit mode and text on the clipboard.
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"

#include <QClipboard>
#include <QMenuBar>
#include <QtTest>

using namespace de_session;

namespace {

struct item_state {
    const char *menu_key;   // the top menu's "menu" key
    const char *item_key;   // the item's
    bool enabled;
};

// Opens the top menu with the X pointer, reads the item and closes the
// menu with Escape through the X server; -1 when the item was not seen.
int enabled_as_shown(const char *menu_key, const char *item_key)
{
    CDataEditor *e = editor();
    if (!e || !ui_x_click_menu_path(e->MenuBar(), {menu_caption(menu_key)})) return -1;
    auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *a = m ? ui_menu_entry(m->actions(), menu_caption(item_key)) : nullptr;
    const int state = a ? (a->isEnabled() ? 1 : 0) : -1;
    ui_x_keys({"Escape"});
    QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000);
    return state;
}

// Per row of the table: the items and whether each is offered.
const std::vector<std::vector<item_state>> expected = {
    {{"FILE", "FILE_OPEN", true},
     {"FILE", "FILE_SAVE", false},
     {"FILE", "FILE_SAVEAS", false},
     {"FILE", "FILE_PRINT", false},
     {"EDIT", "EDIT_COPY", false},
     {"TOOLS", "TOOLS_FILTER_OBSERVATIONS", false}},
    {{"FILE", "FILE_SAVE", true},
     {"FILE", "FILE_SAVEAS", true},
     {"FILE", "FILE_PRINT", true},
     {"EDIT", "EDIT_COPY", true},
     {"EDIT", "EDIT_PASTE", true},
     {"EDIT", "EDIT_PASTE_SPECIAL", true},
     {"TOOLS", "TOOLS_FILTER_OBSERVATIONS", true}},
    {{"EDIT", "EDIT_COPY", true}, {"EDIT", "EDIT_PASTE", false}, {"EDIT", "EDIT_PASTE_SPECIAL", false}},
};

}  // namespace

class DeCommandStatesXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        main_ = start();
        QVERIFY(main_);
    }
    void cleanup() { close_editor(); }
    void itemsFollowWhatTheyNeed_data();
    void itemsFollowWhatTheyNeed();
};

void DeCommandStatesXwmTest::itemsFollowWhatTheyNeed_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("row");
    QTest::newRow("no variables, edit mode") << QStringList{"clear", "edit"} << QString() << 0;
    QTest::newRow("variables, edit mode, text on the clipboard")
        << QStringList{"clear", "set obs 2", "generate x = _n", "edit"} << QStringLiteral("5\n") << 1;
    QTest::newRow("variables, browse mode, text on the clipboard")
        << QStringList{"clear", "set obs 2", "generate x = _n", "browse"} << QStringLiteral("5\n") << 2;
}

void DeCommandStatesXwmTest::itemsFollowWhatTheyNeed()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, clipboard);
    QFETCH(int, row);
    QApplication::clipboard()->setText(clipboard);
    std::vector<step> s;
    for (const QString &l : lines)
        s.push_back({at_prompt, [this, l] { return command(main_, l); }, l.toStdString()});
    s.push_back(editor_opened());
    QStringList wrong;
    s.push_back({at_prompt,
                 [&] {
                     for (const item_state &i : expected[(size_t)row]) {
                         const int got = enabled_as_shown(i.menu_key, i.item_key);
                         if (got != (i.enabled ? 1 : 0))
                             wrong << QStringLiteral("%1 > %2: %3").arg(i.menu_key, i.item_key).arg(got);
                     }
                     if (row == 0) qt_keep_picture(editor(), QStringLiteral("de_command_states_empty.png"));
                     return true;
                 },
                 "the menus read"});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

QTEST_MAIN(DeCommandStatesXwmTest)
#include "de_command_states_xwm_test.moc"
