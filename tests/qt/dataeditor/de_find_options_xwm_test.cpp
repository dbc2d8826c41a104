// The Data Editor's find honours its options, in a running session under a
// window manager: the options set from the find bar's options button with
// the mouse, the text typed into the find box and entered, from the first
// cell. A table of (options × text × the kind of cell holding it: a
// string, a number in its display format, a value label), each either
// found (the cursor on the cell) or not ("Not found" in the bar). Without
// Match case capitals and small letters are the same, with Ignore
// diacritics accents too (and case whatever Match case says), and whole
// cell wants the cell's whole text; the session runs in the C locale, as a
// server does.
#include <functional>
#include <string>
#include <vector>

#include "kernel/interp/settings/l10n_texts.h"
#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/windows/data_view.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace de_session;

namespace {

QString ui_core(const char *key)
{
    char buf[512];
    return QString::fromUtf8(l10n_text("ui_core", key, buf, sizeof buf));
}

QToolButton *options_button() { return editor()->View()->findChild<QToolButton *>(QStringLiteral("cmd40007")); }

// The option item of the options menu, by its command.
QAction *option(QMenu *m, int id)
{
    for (QAction *a : m->actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

// Brings the option to the state with clicks on its item in the menu of
// the options button; false when it could not be brought there.
bool set_option(int id, bool on)
{
    for (int i = 0; i < 2; ++i) {
        bool now = false, seen = false;
        const bool clicked = ui_click_button_menu_item(options_button(), [&](QMenu *m) -> QAction * {
            QAction *a = option(m, id);
            seen = a != nullptr;
            now = a && a->isChecked();
            // Contains and Whole cell are a choice: a click on the one wanted.
            if (id == DATAVIEW_CMD_CONTAINS || id == DATAVIEW_CMD_MATCHES) return now ? nullptr : a;
            return now == on ? nullptr : a;
        });
        if (!seen) return false;
        if (!clicked) return true;   // already so: the menu was closed
    }
    CDePrefManager &p = CDePrefManager::Instance();
    switch (id) {
    case DATAVIEW_CMD_MATCH_CASE: return (p.find_match_case != 0) == on;
    case DATAVIEW_CMD_IGNORE_DIACRITIC: return (p.find_ignore_diacritic != 0) == on;
    default: return true;
    }
}

}  // namespace

class DeFindOptionsXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        main_ = start();
        QVERIFY(main_);
        // s: zz, n49, café, zz; x: 7, 7, 1500 shown as 1.50e+03, 7; g: the
        // labels two, two, two, one.
        const char *lines[] = {"clear",
                               "set obs 4",
                               "generate str8 s = \"zz\"",
                               "replace s = \"n49\" in 2",
                               "replace s = ustrunescape(\"caf\\u00e9\") in 3",
                               "generate x = 7",
                               "replace x = 1500 in 3",
                               "format x %9.2e",
                               "label define yn 1 \"one\" 2 \"two\"",
                               "generate g = 2",
                               "replace g = 1 in 4",
                               "label values g yn",
                               "edit"};
        std::vector<step> s;
        for (const char *l : lines)
            s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
        s.push_back(editor_opened());
        std::string failed;
        QVERIFY2(run(s, &failed), failed.c_str());
        QVERIFY(options_button());
    }
    void cleanupTestCase() { close_editor(); }
    void findHonoursItsOptions_data();
    void findHonoursItsOptions();
    void statusShowsInTheDefaultWindow();
};

void DeFindOptionsXwmTest::findHonoursItsOptions_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("ignore_diacritics");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("col");   // 0: not found
    QTest::addColumn<int>("row");
    const QString cafe = QString::fromUtf8("caf\u00e9"), CAFE_ACUTE = QString::fromUtf8("CAF\u00c9");
    struct r {
        const char *name;
        bool whole, match_case, ignore;
        QString text;
        int col, row;
    };
    const r rows[] = {
        {"string, case off: capitals", false, false, false, "N49", 1, 2},
        {"string, case off: part in capitals", false, false, false, "N4", 1, 2},
        {"string, case on: capitals", false, true, false, "N49", 0, 0},
        {"string, case on: as stored", false, true, false, "n49", 1, 2},
        {"string, case off: accent in capitals", false, false, false, CAFE_ACUTE, 1, 3},
        {"string, case off: no accent", false, false, false, "CAFE", 0, 0},
        {"string, diacritics ignored: no accent", false, false, true, "CAFE", 1, 3},
        {"string, diacritics ignored and case on: no accent", false, true, true, "CAFE", 1, 3},
        {"string, whole cell, case off: part", true, false, false, "N4", 0, 0},
        {"string, whole cell, case off: all", true, false, false, "N49", 1, 2},
        {"string, whole cell, case on: as stored", true, true, false, cafe, 1, 3},
        {"number, case off: capital E", false, false, false, "1.50E+03", 2, 3},
        {"number, case on: capital E", false, true, false, "1.50E+03", 0, 0},
        {"number, whole cell, case off", true, false, false, "1.50E+03", 2, 3},
        {"value label, case off: capitals", false, false, false, "ONE", 3, 4},
        {"value label, case on: capitals", false, true, false, "ONE", 0, 0},
        {"value label, case on: as defined", false, true, false, "one", 3, 4},
        {"value label, diacritics ignored: capitals", false, false, true, "ONE", 3, 4},
        {"value label, whole cell, case off", true, false, false, "One", 3, 4},
    };
    for (const r &x : rows)
        QTest::newRow(x.name) << x.whole << x.match_case << x.ignore << x.text << x.col << x.row;
}

void DeFindOptionsXwmTest::findHonoursItsOptions()
{
    QFETCH(bool, whole);
    QFETCH(bool, match_case);
    QFETCH(bool, ignore_diacritics);
    QFETCH(QString, text);
    QFETCH(int, col);
    QFETCH(int, row);
    // The row is a step of the session's round, with the kernel waiting
    // at its prompt as for a user (the window busy otherwise).
    struct outcome {
        QString failed;   // the first check that did not hold
        int result = -2;
        int32_t col = 0;
        int64_t row = 0;
        QString status;
    } out;
    auto check = [&out](bool ok, const char *what) {
        if (!ok && out.failed.isEmpty()) out.failed = QString::fromLatin1(what);
        return ok;
    };
    std::vector<step> s;
    s.push_back(editor_opened("the Data Editor enabled and active"));
    s.push_back({at_prompt,
                 [&] {
                     CDataEditor *e = editor();
                     DataGrid *g = grid();
                     // The first cell, then the find bar (Ctrl+F in the grid).
                     QTest::mouseClick(grid_window(g)->cells(), Qt::LeftButton, {}, cell_centre(g, 1, 1));
                     if (!check(QTest::qWaitFor([g] { return g->cur_col == 1 && g->cur_row == 1; }, 20000),
                                "a click on the first cell"))
                         return true;
                     QTest::keyClick(grid_window(g), Qt::Key_F, Qt::ControlModifier);
                     DeFindEdit *box = e->View()->findBox();
                     if (!check(QTest::qWaitFor([box] { return box->isVisible(); }, 20000), "the find bar shown"))
                         return true;
                     // The options: Match case before Ignore diacritics,
                     // which greys it.
                     if (!check(set_option(DATAVIEW_CMD_IGNORE_DIACRITIC, false) &&
                                    set_option(DATAVIEW_CMD_MATCH_CASE, match_case) &&
                                    set_option(DATAVIEW_CMD_IGNORE_DIACRITIC, ignore_diacritics) &&
                                    set_option(whole ? DATAVIEW_CMD_MATCHES : DATAVIEW_CMD_CONTAINS, true),
                                "the options set from the menu"))
                         return true;
                     const CDePrefManager &p = CDePrefManager::Instance();
                     if (!check(p.find_match_type == (whole ? 1 : 0) &&
                                    (p.find_ignore_diacritic != 0) == ignore_diacritics &&
                                    (ignore_diacritics || (p.find_match_case != 0) == match_case),
                                "the options as chosen"))
                         return true;
                     // The text typed into the box (a letter no key of the
                     // test's keyboard types, pasted) and entered.
                     ui_type_into(box, QString());
                     bool ascii = true;
                     for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
                     if (ascii) QTest::keyClicks(box, text);
                     else ui_paste_into(box, text);
                     if (!check(box->text() == text, "the text in the find box")) return true;
                     QTest::keyClick(box, Qt::Key_Return);
                     check(QTest::qWaitFor([g] { return g->find_result != -1 && !g->find_busy; }, 20000),
                           "the search done");
                     out.result = g->find_result;
                     out.col = g->cur_col;
                     out.row = g->cur_row;
                     out.status = e->View()->statusItem()->isVisible() ? e->View()->statusLabel()->text().trimmed()
                                                                      : QString();
                     if (QTest::currentDataTag() == QLatin1String("value label, case off: capitals"))
                         qt_keep_picture(e, QStringLiteral("de_find_label_found.png"));
                     return true;
                 },
                 "the search"});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QVERIFY2(out.failed.isEmpty(), qPrintable(out.failed));
    if (col == 0) {
        QCOMPARE(out.result, 0);
        QCOMPARE(out.status, ui_core("FIND_LBL_NOT_FOUND"));
        QCOMPARE(out.col, 1);
        QCOMPARE(out.row, (int64_t)1);
    } else {
        QCOMPARE(out.result, 1);
        QCOMPARE(out.col, col);
        QCOMPARE(out.row, (int64_t)row);
        QVERIFY2(out.status != ui_core("FIND_LBL_NOT_FOUND"), qPrintable(out.status));
    }
}

// The Data Editor at its default size leaves the find bar too short for
// the longer status texts: a search that wraps, typed and entered through
// the X server, still shows its status on the bar (cut to the room left,
// whole as its tooltip) instead of losing it to the bar's overflow.
void DeFindOptionsXwmTest::statusShowsInTheDefaultWindow()
{
    struct outcome {
        QString failed;
        bool shown = false;
        QString tip;
        int64_t row = 0;
    } out;
    auto check = [&out](bool ok, const char *what) {
        if (!ok && out.failed.isEmpty()) out.failed = QString::fromLatin1(what);
        return ok;
    };
    std::vector<step> s;
    s.push_back(editor_opened("the Data Editor enabled and active"));
    s.push_back({at_prompt,
                 [&] {
                     CDataEditor *e = editor();
                     DataGrid *g = grid();
                     if (!check(ui_x_click(grid_window(g)->cells(), cell_centre(g, 1, 1)) &&
                                    QTest::qWaitFor([g] { return g->cur_col == 1 && g->cur_row == 1; }, 20000),
                                "a click on the first cell"))
                         return true;
                     DeFindEdit *box = e->View()->findBox();
                     if (!check(ui_x_keys({"ctrl+f"}) && QTest::qWaitFor([box] { return box->isVisible(); }, 20000),
                                "the find bar shown"))
                         return true;
                     if (!check(set_option(DATAVIEW_CMD_IGNORE_DIACRITIC, false) &&
                                    set_option(DATAVIEW_CMD_MATCH_CASE, false) &&
                                    set_option(DATAVIEW_CMD_CONTAINS, true),
                                "the options set from the menu"))
                         return true;
                     ui_type_into(box, QString());
                     if (!check(ui_x_click(box, box->rect().center()) &&
                                    QTest::qWaitFor([box] { return box->hasFocus(); }, 20000),
                                "the find box focused"))
                         return true;
                     // Backwards from the first cell: "zz" is found again in
                     // the last row, after the search wrapped.
                     if (!check(ui_x_keys({"z", "z", "shift+Return"}) &&
                                    QTest::qWaitFor([g] { return g->find_result == 1 && !g->find_busy; }, 20000),
                                "the search done"))
                         return true;
                     QTest::qWaitFor([e] { return e->View()->statusLabel()->isVisible(); }, 5000);
                     QLabel *status = e->View()->statusLabel();
                     const QRect on_bar = status->geometry() & status->parentWidget()->rect();
                     out.shown = status->isVisible() && on_bar.width() > 0;
                     out.tip = status->toolTip();
                     out.row = g->cur_row;
                     qt_keep_picture(e, QStringLiteral("de_find_wrapped_status.png"));
                     return true;
                 },
                 "the search"});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QVERIFY2(out.failed.isEmpty(), qPrintable(out.failed));
    QCOMPARE(out.row, (int64_t)4);
    QVERIFY2(out.shown, "the status is not on the find bar");
    QCOMPARE(out.tip, ui_core("FIND_LBL_SEARCH_WRAPPED_BACKWARDS"));
}

QTEST_MAIN(DeFindOptionsXwmTest)
#include "de_find_options_xwm_test.moc"
