// Every window that takes a new name for a variable or a value-label set
// from the user admits exactly the names the kernel's rule admits, and what
// it admits is a name the dataset keeps through `save` and `use`. Each name
// of the table goes into each route as a user gives it: typed into the field
// the window shows (its control bytes, which no key types, pasted), OK or
// Apply clicked or Enter pressed; for the Data Editor, pasted from the
// clipboard as the names row of a block, the question answered "Variable
// names". A refusal is the window's own box (its reserved-word text for a
// reserved name where the window has one); an admission is the command the
// window queued, run, the dataset saved and used again with the name in it.
#include <functional>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/data/store/vlab.h"
#include "include/korva/host/language.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/dataeditor/grid_fixture.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "tests/unit/interp/err_capture.h"
#include "ui/dataeditor/clip_paste.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/panes/property_pane.h"
#include "ui/panes/var_pane.h"
#include "ui/services/gui_services.h"
#include "ui/vallabels/vl_manage_dlg.h"
#include "ui/vallabels/vl_values_dlg.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "tests/qt/varmanage/vm_fixture.h"

using namespace vm_test;
using std::string;

namespace {

struct name_case {
    const char *what;
    string name;
};

const std::vector<name_case> NAMES = {
    {"plain", "w"},
    {"letter beyond ASCII", "\xc3\xa9"},
    {"underscore alone", "_"},
    {"32 two-byte letters", [] {
         string s;
         for (int i = 0; i < 32; ++i) s += "\xc3\xa9";
         return s;
     }()},
    {"33 characters", string(33, 'a')},
    {"euro sign first", "\xe2\x82\xacx"},
    {"blank inside", "x y"},
    {"tab inside", "x\ty"},
    {"DEL inside", "x\x7fy"},
    {"control byte inside", "x\x01y"},
    {"backquote inside", "x`y"},
    {"syntax word in", "in"},
    {"syntax word using", "using"},
    {"reserved _n", "_n"},
    {"reserved int", "int"},
    {"_cons", "_cons"},
    {"storage type str5", "str5"},
    {"str0", "str0"},
};

// The windows take at most 128 bytes of a name; none of the table's names
// is longer, so what the kernel judges is what the user gave.
QString q(const string &s) { return QString::fromUtf8(s.data(), (qsizetype)s.size()); }

// What a route did with a name.
struct outcome {
    bool admitted = false;
    bool refused = false;    // the window's refusal, nothing queued
    string judged;           // the name the window had to judge
    string detail;           // what the refusal or the admission showed
};

QTemporaryDir *tmp = nullptr;

// The dataset saved and used again; true when the check holds afterwards.
string round_trip;   // how the last save and use went
bool saved_and_used(const std::function<bool()> &holds)
{
    const string path = tmp->path().toStdString() + "/names.dta";
    const int saved = run("save \"" + path + "\", replace\r");
    const int used = saved ? -1 : run("use \"" + path + "\", clear\r");
    round_trip = " save r(" + std::to_string(saved) + ") use r(" + std::to_string(used) + ")";
    return saved == 0 && used == 0 && holds();
}

// A line run, with how it went.
bool ran(const string &line, const std::function<bool()> &holds, string *detail)
{
    const int rc = run(line);
    *detail += " r(" + std::to_string(rc) + ")";
    return rc == 0 && holds();
}

// The line the route queued, against the command the name makes: when it
// is that command, run, the dataset saved and used again, the admission
// recorded; false when it is not.
bool admitted_as(outcome &o, const string &line, const string &command, const std::function<bool()> &holds)
{
    o.detail = line + boxes.join(';').toStdString();
    if (line != command + "\r") return false;
    o.admitted = ran(line, holds, &o.detail) && saved_and_used(holds);
    o.detail += round_trip;
    return true;
}


string var_name(int v) { return dsa_sys.mirror.nam + (size_t)(v - 1) * DSA_NAME_SLOT; }
string value_label_of(int v) { return dsa_sys.mirror.lbl + (size_t)(v - 1) * DSA_LBL_SLOT; }

// Replaces the field's text as a user does: its printable runs typed, its
// control bytes pasted. What the field holds afterwards (a field that
// takes 32 characters keeps no 33rd), the name the window judges.
string give(QLineEdit *e, const string &name)
{
    if (!ui_type_into(e, QString())) return "<field not on screen>";
    ui_enter_text(e, q(name));
    return e->text().toStdString();
}

}  // namespace

class NameRoutesTest : public QObject {
    Q_OBJECT
    CVariableEditor *win = nullptr;
    QMainWindow *frame = nullptr;
    QWidget *panes = nullptr;
    CVariableView *vars = nullptr;
    CDataPropertyPane *props = nullptr;

    // x's row of the Variables Manager clicked, as a user picks it.
    bool pick_x()
    {
        if (!ui_show(win)) return false;
        gui_varmgr_set_busy(0);
        QTreeView *list = win->View();
        const QModelIndex first = list->model()->index(0, 0);
        if (!QTest::qWaitFor([&] { return list->visualRect(first).isValid(); }, 20000)) return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(first).center());
        return win->Panel()->NameEdit()->text() == QLatin1String("x");
    }

    // A new set named in the Value Labels manager's Create dialog, one
    // value added, OK.
    outcome label_set_created(const string &typed)
    {
        outcome o;
        string &name = o.judged;
        if (!pick_x() || !ui_click_button(win->Panel()->ManageLabelsButton())) return o;
        CVLabelManageDlg *m = gui_vlabel_manager_of(win);
        if (!m || !QTest::qWaitForWindowExposed(m, 20000)) return o;
        bool acted = false;
        qt_when_modal([&](QWidget *w) {
            if (auto *d = qobject_cast<CVLabelValuesDlg *>(w)) {
                name = give(d->NameBox(), typed);
                QVERIFY(ui_type_into(d->ValueBox(), "1"));
                QTest::mouseClick(d->TextBox()->viewport(), Qt::LeftButton);
                QTest::keyClicks(d->TextBox(), "one");
                QVERIFY(ui_click_button(d->AddButton()));
                boxes.clear();
                for (QPushButton *b : d->findChildren<QPushButton *>())
                    if (b->text() == text("BTN_OK")) QVERIFY(ui_click_button(b));
                acted = true;
            }
            if (w->isVisible()) static_cast<QDialog *>(w)->reject();
        });
        ui_click_button(m->Button(VLM_CREATE_LABEL));
        QTest::keyClick(m, Qt::Key_Escape);
        if (!acted) return o;
        const string line = drain();
        const string head = "label define " + name + " 1 ";
        if (line.compare(0, head.size(), head) == 0) {
            o.detail = line;
            // The set goes into the file with the variable it labels.
            auto holds = [&] { return vlab_find(name.c_str()) != nullptr && value_label_of(1) == name; };
            o.admitted = ran(line + "label values x " + name + "\r", holds, &o.detail) && saved_and_used(holds);
            o.detail += round_trip;
        } else {
            o.refused = line.empty() && boxes.size() == 1 &&
                        boxes[0] == gui_format_ui_ex("LABEL_MSGBOX_LABEL_NAME_NOT_VALID_MSGFMT", "%s", name.c_str()) +
                                        "|";
            o.detail = "[" + line + "] " + std::to_string(boxes.size()) + " " + boxes.join(';').toStdString();
        }
        return o;
    }

    // The field of the Variables Manager's properties edited, Apply.
    outcome manager_applied(QLineEdit *field, const string &typed, const char *command,
                            const std::function<bool(const string &)> &holds)
    {
        outcome o;
        if (!pick_x()) return o;
        const string name = o.judged = give(field, typed);
        auto held = [&] { return holds(name); };
        boxes.clear();
        if (!ui_click_button(win->Panel()->ApplyButton())) return o;
        const string line = drain();
        if (!admitted_as(o, line, command + name, held)) {
            o.refused = line.empty() && boxes.size() == 1;
            // The refused name stays in the field; Reset puts the row back.
            ui_click_button(win->Panel()->ResetButton());
        }
        return o;
    }

    // The refusal's box: the reserved-word text for a reserved name.
    outcome manager_name(const string &typed)
    {
        outcome o = manager_applied(win->Panel()->NameEdit(), typed, "rename x ",
                                    [](const string &n) { return varname_find_exact(n.c_str()) > 0; });
        if (o.refused) {
            QString want = text("VARIABLES_MSGBOX_INVALID_VARNAME") + "|";
            if (name_rule_var(o.judged.c_str()) == NAME_RESERVED)
                want += gui_format_ui_ex("VARIABLES_MSGBOX_VARNAME_RESERVED_WORD_MSGFMT", "%s", o.judged.c_str());
            o.refused = boxes[0] == want;
        }
        return o;
    }

    // The Data Editor's Properties pane: the row's value clicked, the text
    // given to its editor, Enter.
    outcome pane_edited(int id, const string &typed, const char *command,
                        const std::function<bool(const string &)> &holds)
    {
        outcome o;
        string &name = o.judged;
        auto held = [&] { return holds(name); };
        vars->Reload(true);
        vars->SelectRows({0});
        vars->UpdateProperties();
        drain();
        QTreeView *g = props->grid();
        QStandardItem *v = props->value_item(id);
        if (!v) return o;
        const QModelIndex at = v->index();
        g->scrollTo(at);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(at).center());
        if (!QTest::qWaitFor([&] { return g->indexWidget(at) != nullptr; }, 300)) QTest::keyClick(g, Qt::Key_F2);
        if (!QTest::qWaitFor([&] { return g->indexWidget(at) && g->indexWidget(at)->isVisible(); }, 20000))
            return o;
        QWidget *box = g->indexWidget(at);
        QLineEdit *edit = box->findChild<QLineEdit *>(QStringLiteral("editor"));
        if (!edit)
            if (auto *combo = box->findChild<QComboBox *>(QStringLiteral("editor"))) edit = combo->lineEdit();
        if (!edit) return o;
        name = give(edit, typed);
        boxes.clear();
        QTest::keyClick(edit, Qt::Key_Return);
        // Enter closes the editor, the edit taken or refused.
        if (!QTest::qWaitFor([&] { return g->indexWidget(props->value_item(id)->index()) == nullptr; }, 20000))
            return o;
        const string line = drain();
        if (!admitted_as(o, line, command + name, held))
            o.refused = line.empty() && boxes == QStringList{q(name + " invalid name") + "|"};
        return o;
    }

    // The names row of a text block pasted into the Data Editor. The paste
    // makes a name of the cell as `insheet` does; it takes that name when
    // the rule admits it. A refusal pastes the row as data or says so.
    outcome pasted(const string &cell)
    {
        outcome o;
        // A dataset none of whose names the block's could take.
        if (run("clear\rset obs 2\rgenerate id = 1\r") != 0) return o;
        grid_fixture::editor e;
        if (!e.open()) return o;
        auto *md = new QMimeData;
        md->setText(q(cell + "\r\n1\r\n2\r\n"));
        QGuiApplication::clipboard()->setMimeData(md);
        const int32_t K = (int32_t)dsa_sys.mirror.K;
        gcm_refresh(e.g->colmap);
        e.g->ep.refresh(e.g, 15, nullptr, 0);
        e.g->cur_col = K + 1;
        e.g->cur_row = 1;
        e.g->sel->cb.set_cell(e.g->sel, 1, K + 1);
        boxes.clear();
        press_key = "BTN_VARIABLE_NAMES";
        err_capture cap;
        dataed_paste_command(e.g);
        const string said = cap.text();
        press_key.clear();
        std::vector<char> made(cell.begin(), cell.end());
        made.push_back('\0');
        host_lang_name_make(made.data(), false);
        const string cand = o.judged = made.data();
        if ((int32_t)dsa_sys.mirror.K != K + 1) return o;
        o.detail = var_name(K + 1) + " " + said;
        if (!cand.empty() && var_name(K + 1) == cand) {
            o.admitted = saved_and_used([&] { return varname_find_exact(cand.c_str()) > 0; });
            o.detail += round_trip;
        } else {
            const bool asked = !boxes.isEmpty();
            o.refused = !asked || said.find("(invalid name \"" + cell + "\"") != string::npos;
        }
        return o;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(start("name_routes_test"));
        tmp = new QTemporaryDir;
        QVERIFY(tmp->isValid());
        gui_services_install();
        vlabel_install();
        install_answers();
        frame = new QMainWindow;
        app_link.main_frame = frame;
        QCOMPARE(gui_varmgr_open(), 0);
        win = gui_find_varmgr();
        QVERIFY(win);
        varmgr_install();
        panes = new QWidget;
        auto *row = new QHBoxLayout(panes);
        vars = new CVariableView(panes);
        props = new CDataPropertyPane(panes);
        row->addWidget(vars);
        row->addWidget(props);
        vars->SetPropertiesPane(props);
        panes->resize(900, 700);
        panes->show();
        QVERIFY(QTest::qWaitForWindowExposed(panes));
    }

    void cleanupTestCase()
    {
        gui_msgbox_hooks.run = nullptr;
        win->close();
        delete panes;
        app_link.main_frame = nullptr;
        delete frame;
        delete tmp;
    }

    void init()
    {
        set_shared.compactvarlist = 0;
        QCOMPARE(run("clear\rlabel drop _all\rset obs 2\rgenerate x = 1\rgenerate y = 2\r"), 0);
        gui_refresh_after_command();
        win->Refresh();
        boxes.clear();
        press_key.clear();
        drain();
    }

    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drain();
    }

    void eachRouteHoldsTheKernelsRule_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("index");
        for (const char *route : {"value labels manager: new set", "variables manager: name",
                                  "variables manager: value label", "properties pane: name",
                                  "properties pane: value label", "data editor paste: names row"})
            for (size_t i = 0; i < NAMES.size(); ++i)
                QTest::newRow((string(route) + " / " + NAMES[i].what).c_str()) << QString(route) << (int)i;
    }

    void eachRouteHoldsTheKernelsRule()
    {
        QFETCH(QString, route);
        QFETCH(int, index);
        const string &name = NAMES[(size_t)index].name;
        // The kernel's rule names the names a route admits; of those, one
        // with a backquote no command line carries.
        bool label = true;
        outcome o;
        if (route == "value labels manager: new set") {
            o = label_set_created(name);
        } else if (route == "variables manager: name") {
            label = false;
            o = manager_name(name);
        } else if (route == "variables manager: value label") {
            o = manager_applied(win->Panel()->ValueLabelCombo()->lineEdit(), name, "label values x ",
                                [](const string &n) { return value_label_of(1) == n; });
            if (o.refused) o.refused = boxes[0] == text("VARIABLES_MSGBOX_INVALID_LABEL_NAME") + "|";
        } else if (route == "properties pane: name") {
            label = false;
            o = pane_edited(PROP_VAR_NAME, name, "rename x ",
                            [](const string &n) { return varname_find_exact(n.c_str()) > 0; });
        } else if (route == "properties pane: value label") {
            o = pane_edited(PROP_VAR_VALLAB, name, "label values x ",
                            [](const string &n) { return value_label_of(1) == n; });
        } else {
            // A tab ends the cell: the block has two columns, no name of one.
            if (name.find('\t') != string::npos) QSKIP("a tab separates cells");
            label = false;
            o = pasted(name);
        }
        const char *judged = o.judged.c_str();
        const bool admit = (label ? name_rule_label(judged) : name_rule_var(judged)) == NAME_OK &&
                           o.judged.find('`') == string::npos && !o.judged.empty();
        o.detail = "[" + name_shown(judged) + "] " + o.detail;
        QVERIFY2(o.admitted != o.refused, o.detail.c_str());
        QVERIFY2(o.admitted == admit, (string(admit ? "refused: " : "admitted: ") + o.detail).c_str());
    }
};

QTEST_MAIN(NameRoutesTest)
#include "name_routes_test.moc"
