// Text from outside reaches every command line the desktop builds from it
// as itself, or the line is refused and nothing is queued. Each route that
// puts a stranger's text into a line (file names opened, dropped or run,
// cells, value labels, variable and dataset labels, notes, snapshot
// labels, log names, sheet names, the Haver folder, the SEM model's texts,
// the graph editor's object and graph names and style names, which come
// from graph files and class objects, and the texts typed into the
// Viewer's lookup dialogs, which go into the link of the page they ask for)
// meets each payload that once broke the quoting (a backslash before a
// backquote or a dollar sign, the compound quote marks, CR, LF, NUL, the
// function-key byte) and texts every route carries (the commands that read
// their line again, with the path rule, refuse two backslashes in a row). The lines go
// through the keyboard ring and run as typed lines do; afterwards what the
// command got is read back, and nothing a payload holds has run: no ran_*
// file, the probe global untouched (a second line or F2's text would set
// it). A Viewer link makes its page at once instead of queueing a line.
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/copies/snapshot_cmd.h"
#include "kernel/data/haver/haver_import_text.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/varname.h"
#include "kernel/data/store/vlab.h"
#include "kernel/docs/xl/xl_book.h"
#include "kernel/docs/xl/xl_xlsx.h"
#include "kernel/data/vars/label_cmds.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/semcanvas/sem_signal.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "include/korva/host/quote.h"
#include "kernel/programs/net/net_state.h"
#include "kernel/output/log/log_records.h"
#include "kernel/winhost/doedit/doedit_run.h"
#include "kernel/winhost/window/import_excel_line.h"
#include "tests/qt/dataeditor/grid_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/gui_recent_files.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_edit.h"
#include "ui/dataeditor/snapshot_pane.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/filedlg/log_dialogs.h"
#include "ui/graph/gedit_propbar.h"
#include "ui/graph/gedit_state.h"
#include "ui/graph/graph_document.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/mainframe/main_drops.h"
#include "ui/mainframe/main_windows.h"
#include "ui/notes/var_note_dlg.h"
#include "ui/panes/prop_commands.h"
#include "ui/projmanager/project_manager.h"
#include "ui/services/gui_services.h"
#include "ui/vallabels/vl_commands.h"
#include "ui/viewer/viewer_lookup.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/qt/varmanage/vm_fixture.h"
#include "tests/qt/viewer/viewer_fixture.h"

using namespace vm_test;
using std::string;

namespace {

struct payload {
    const char *name;
    string text;
};

const std::vector<payload> PAYLOADS = {
    {"backslash backquote", "c\\`=filewrite(\"ran_bsbq\",\"x\")'"},
    {"backslash dollar", "a\\$kq_secret"},
    {"closing compound quote", "x\"' , replace"},
    {"opening compound quote", "`\" open"},
    {"carriage return", "a\rglobal kq_ran CR"},
    {"line feed", "a\nglobal kq_ran LF"},
    {"NUL", string("a\0b", 3)},
    {"function key", "x\x06" "2 tail"},
    {"quotes, percent", "say \"hi\" 'bye' %x"},
    {"two backslashes", "a\\\\b\\c\\"},
    {"backslashes", "a\\b\\c\\"},
};

QString work;   // the working folder: every file a route opens is there

string path_of(const string &p, const char *ext) { return work.toStdString() + "/" + p + ext; }

// A file of the payload's name (none for a NUL, which no name holds).
void make_file(const string &p, const char *ext, const QByteArray &content)
{
    if (p.find('\0') != string::npos)
        return;
    QFile f(QString::fromStdString(path_of(p, ext)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void copy_file(const char *from, const string &p, const char *ext)
{
    if (p.find('\0') != string::npos)
        return;
    QFile::remove(QString::fromStdString(path_of(p, ext)));
    QVERIFY(QFile::copy(work + "/" + from, QString::fromStdString(path_of(p, ext))));
}

// The payload back from a full path of the working folder, or what the
// path was.
string name_in(const string &full, const char *ext)
{
    const string head = work.toStdString() + "/";
    const string tail = ext;
    if (full.size() >= head.size() + tail.size() && full.compare(0, head.size(), head) == 0 &&
        full.compare(full.size() - tail.size(), tail.size(), tail) == 0)
        return full.substr(head.size(), full.size() - head.size() - tail.size());
    return "<" + full + ">";
}

string global_value(const char *name)
{
    const char *v = mac_value(name);
    return v ? v : "";
}

// A string expression's value, through a global.
string value_of(const string &expr)
{
    mac_store("kq_got", "");
    run("global kq_got = " + expr + "\r");
    return global_value("kq_got");
}

int last_rc = 0;
bool queued() { return kbd_ring_count() > 0; }

file_dialog_answer reply;
void choose(const file_dialog_request &, file_dialog_answer *a) { *a = reply; }

// The document frees its grid as the Data Editor's close does.
struct doc_closer {
    void operator()(DataDocument *d) const
    {
        dataed_doc_close(d);
        delete d;
    }
};
std::unique_ptr<DataDocument, doc_closer> doc;
QFont font;

struct route {
    const char *name;
    const char *expect;   // per payload: A arrives, R refused, N the source cannot hold it
    std::function<void(const string &)> setup;
    std::function<bool(const string &)> submit;   // false: refused, nothing queued
    std::function<string(const string &)> arrived;
    // What the route had as its text, when a widget changed it first.
    std::function<string(const string &)> sent;
    // The route makes a Viewer page itself: no line is queued.
    bool direct = false;
};

string ran_when(bool ok, const string &p) { return ok ? p : "<not reached>"; }

// The Viewer's lookup dialogs, answered as a user answers them: the text
// typed into the box over what it shows (pasted where no key types it)
// and OK clicked.
string lookup_payload;
int answer_lookup(QDialog *d)
{
    d->show();
    if (!QTest::qWaitForWindowExposed(d))
        return QDialog::Rejected;
    auto *edit = d->findChild<QLineEdit *>("edit");
    QAbstractButton *ok = nullptr;
    if (auto *buttons = d->findChild<QDialogButtonBox *>())
        for (QAbstractButton *b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                ok = b;
    if (!edit || !ok)
        return QDialog::Rejected;
    // The keyword search looks in the documentation only (no web).
    if (auto *docs = d->findChild<QRadioButton *>("docs"))
        QTest::mouseClick(docs, Qt::LeftButton);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    ui_enter_text(edit, QString::fromUtf8(lookup_payload.data(), (int)lookup_payload.size()));
    if (!ui_click_button(ok))
        return QDialog::Rejected;
    return d->result();
}

// The Viewer the last lookup's page went to.
viewer_tw *lookup_viewer = nullptr;

// Opens the lookup dialog of link kind `kind` in a new Viewer, as its
// link does, with typed as the user's text; false when the dialog
// refused the text (its box says so), so that no page was asked for.
bool lookup_link(int kind, const string &typed)
{
    viewer_close_everything();
    boxes.clear();
    lookup_payload = typed;
    viewer_lookup.run = answer_lookup;
    lookup_viewer = textwin_new_viewer();
    viewer_open_topic(lookup_viewer, "", kind);
    viewer_lookup.run = nullptr;
    const QString refusal = QString::fromUtf8(host_quote_refusal());
    for (const QString &b : boxes)
        if (b.startsWith(refusal))
            return false;
    return true;
}

std::vector<string> lookup_page() { return lookup_viewer ? viewer_page_lines(lookup_viewer) : std::vector<string>(); }

// The text between head, at the start of a line of the page, and the
// first tail at the end of a line after it (a line end the text held
// breaks the page's line there).
string page_between(const string &head, const string &tail)
{
    string page;
    for (const string &l : lookup_page())
        page += l + "\n";
    for (size_t at = 0; at < page.size(); at = page.find('\n', at) + 1) {
        if (page.compare(at, head.size(), head) != 0)
            continue;
        const size_t from = at + head.size();
        const size_t end = page.find(tail + "\n", from);
        return end == string::npos ? "<no end on the page>" : page.substr(from, end - from);
    }
    return "<not on the page>";
}

// The words the search page says it searched for (its heading line, with
// the manual's entry at the right).
string searched_for()
{
    string w = page_between("search for ", "(manual:  [R] search)");
    while (!w.empty() && w.back() == ' ')
        w.pop_back();
    return w;
}

string hex_of(const string &t)
{
    return QByteArray::fromStdString(t).toHex().toStdString();
}

std::vector<route> routes()
{
    std::vector<route> r;
    auto data = [](const string &) { QCOMPARE(run("clear\rset obs 1\rgenerate x = 1\r"), 0); };

    r.push_back({"Data Editor cell", "AARRAANAAAA",
                 [](const string &) {
                     doc.reset();
                     QCOMPARE(run("clear\rset obs 1\rgenerate str1 s = \"\"\r"), 0);
                     doc.reset(new DataDocument());
                     const dataed_frame_info frame{1, 0, &font};
                     QCOMPARE(dataed_doc_create_grid(doc.get(), &frame), 0);
                     doc->grid->ep.resize(doc->grid, 1200, 900);
                     doc->grid->cur_col = 1;
                     doc->grid->cur_row = 1;
                 },
                 [](const string &p) { return dataed_commit(doc->grid, p.c_str()); },
                 [](const string &) { return value_of("s[1]"); }, nullptr});

    // Opening a dataset: use reads its line once and takes any name a
    // string token holds.
    auto dataset = [](const string &p) {
        data_changed_count() = 0;
        copy_file("base.dta", p, ".dta");
    };
    auto opened = [](const string &) { return name_in(value_of("c(filename)"), ".dta"); };
    r.push_back({"Open by kind: use (drops, Viewer links)", "AARRAANAAAA", dataset,
                 [](const string &p) { return gui_open_file_by_kind(path_of(p, ".dta").c_str(), 2, nullptr); },
                 opened, nullptr});
    r.push_back({"Recent datasets list", "AARRAANAAAA", dataset,
                 [](const string &p) {
                     main_open_recent(path_of(p, ".dta"), true);
                     return queued();
                 },
                 opened, nullptr});
    r.push_back({"File > Open", "AARRAANAAAA", dataset,
                 [](const string &p) {
                     reply = file_dialog_answer{};
                     reply.accepted = true;
                     reply.path = path_of(p, ".dta");
                     gui_file_open(nullptr);
                     QDir::setCurrent(work);
                     return queued();
                 },
                 opened, nullptr});
    // graph use reads its line again: the path rule.
    r.push_back({"Open by kind: graph use", "RRRRRRNRARA", [](const string &p) { copy_file("fig.gph", p, ".gph"); },
                 [](const string &p) { return gui_open_file_by_kind(path_of(p, ".gph").c_str(), 3, nullptr); },
                 [](const string &p) { return ran_when(last_rc == 0, p); }, nullptr});
    r.push_back({"Graph window: File > Open", "RRRRRRRRARA",
                 [](const string &p) { copy_file("fig.gph", p, ".gph"); },
                 [](const string &p) {
                     const string line = graph_use_line(path_of(p, ".gph"));
                     if (line.empty())
                         return false;
                     gui_submit_command_text(line);
                     return true;
                 },
                 [](const string &p) { return ran_when(last_rc == 0, p); }, nullptr});
    // A file as the graph objects take it: the path rule's compound quotes.
    r.push_back({"Graph window: a file for the graph objects", "RRRRRRRRARA",
                 [](const string &p) { copy_file("fig.gph", p, ".gph"); },
                 [](const string &p) {
                     const string file = graph_wrap_file(path_of(p, ".gph"));
                     if (file.empty())
                         return false;
                     gui_submit_command_text("graph use " + file);
                     return true;
                 },
                 [](const string &p) { return ran_when(last_rc == 0, p); }, nullptr});
    r.push_back({"Project manager: a dataset", "RRRRRRRRARA", dataset,
                 [](const string &p) {
                     const string line = proj_command_for_path(QString::fromUtf8(path_of(p, ".dta").data(),
                                                                                 (int)path_of(p, ".dta").size()));
                     if (line.empty())
                         return false;
                     gui_submit_command_text(line);
                     return true;
                 },
                 opened, nullptr});

    // Do-files: each sets a global when it runs.
    auto dofile = [](const string &p) {
        mac_store("kq_did", "");
        make_file(p, ".do", "global kq_did ran\n");
    };
    auto did = [](const string &p) { return ran_when(global_value("kq_did") == "ran", p); };
    r.push_back({"Drop with Shift: do", "AARRAARAAAA", dofile,
                 [](const string &p) {
                     main_drop_file(path_of(p, ".do"), Qt::ShiftModifier);
                     return queued();
                 },
                 did, nullptr});
    r.push_back({"Drop with Shift and Ctrl: run", "AARRAARAAAA", dofile,
                 [](const string &p) {
                     main_drop_file(path_of(p, ".do"), Qt::ShiftModifier | Qt::ControlModifier);
                     return queued();
                 },
                 did, nullptr});
    r.push_back({"File > Do", "RRRRRRRRARA", dofile,
                 [](const string &p) {
                     reply = file_dialog_answer{};
                     reply.accepted = true;
                     reply.path = path_of(p, ".do");
                     win_do_dialog();
                     return queued();
                 },
                 did, nullptr});
    // A line end in the document's path runs a copy instead (elsewhere).
    r.push_back({"Do-file editor: Do", "AARRRRNAAAA", dofile,
                 [](const string &p) { return doedit_submit_run(DOEDIT_RUN_DO, path_of(p, ".do").c_str()) == 0; },
                 did, nullptr});

    // A workbook whose only sheet is named by the payload, written as a
    // file from elsewhere may be: the workbook commands refuse to add a
    // sheet named with a backslash, but a reader meets such names (a
    // workbook cannot name a sheet with a control byte other than tab and
    // line ends).
    r.push_back({"Import Excel: the sheet", "AARRAARNAAA",
                 [](const string &p) {
                     QCOMPARE(run("clear\r"), 0);
                     QFile::remove(work + "/book.xlsx");
                     xl_book b;
                     xl_book_init(&b, true);
                     b.sheets.emplace_back();
                     b.sheets.back().name = p;
                     xl_cell *c = xl_cell_put(&b, &b.sheets.back(), 0, 0);
                     QVERIFY(c);
                     c->kind = XLC_STRING;
                     c->str = "kq";
                     std::string err;
                     QCOMPARE(xl_xlsx_save(&b, (work + "/book.xlsx").toStdString().c_str(), &err), 0);
                 },
                 [](const string &p) {
                     xlb_import_request q;
                     q.file = work.toStdString() + "/book.xlsx";
                     q.has_sheet = true;
                     q.sheet = p;
                     q.col1 = q.row1 = q.col2 = q.row2 = 1;
                     q.used = {0, 0, 0, 0};
                     q.clear = true;
                     string line;
                     if (xlb_import_command(q, &line) != 0)
                         return false;
                     gui_submit_command_text(line);
                     return true;
                 },
                 [](const string &p) { return ran_when(last_rc == 0 && value_of("A[1]") == "kq", p); }, nullptr});

    // Value labels: label define joins the pieces of a text that compound
    // quotes cannot hold.
    auto set_text = [](const string &) {
        const vlab_set *s = vlab_find("vl");
        return s && s->n > 0 ? string(vlab_entry_text(s, 0)) : string("<no label>");
    };
    r.push_back({"Value-label editor: a value", "AAAAAARAAAA",
                 [](const string &) { QCOMPARE(run("clear\rlabel drop _all\rlabel define vl 1 old\r"), 0); },
                 [](const string &p) {
                     string line;
                     if (vl_cmd_value("vl", "1", p, false, &line) != 0)
                         return false;
                     gui_submit_command(line, true);
                     return true;
                 },
                 set_text, nullptr});
    r.push_back({"Value-label editor: a set", "AAAAAARAAAA",
                 [](const string &) { QCOMPARE(run("clear\rlabel drop _all\r"), 0); },
                 [](const string &p) {
                     string line;
                     if (vl_cmd_define("vl", {{"1", p}, {"2", "two"}}, true, &line) != 0)
                         return false;
                     gui_submit_command_text(line);
                     return true;
                 },
                 set_text, nullptr});

    // The Properties pane.
    r.push_back({"Properties: variable label", "AARRAARAAAA", data,
                 [](const string &p) {
                     string line;
                     if (prop_cmd_label_variable(nullptr, "x", p, &line) != 0)
                         return false;
                     gui_submit_command(line, true);
                     return true;
                 },
                 [](const string &) {
                     char buf[VARLAB_BUF_SIZE] = {};
                     var_label_get_n(varname_find_exact("x"), buf, (int)sizeof buf);
                     return string(buf);
                 },
                 nullptr});
    auto note1 = [](const string &) {
        char buf[512] = {};
        char_get_copy("x", "note1", buf, sizeof buf);
        return string(buf);
    };
    r.push_back({"Properties: a new note", "AARRAARAAAA", data,
                 [](const string &p) {
                     string line;
                     if (prop_cmd_note(nullptr, "x", 0, p, &line) != 0)
                         return false;
                     gui_submit_command(line, true);
                     return true;
                 },
                 note1, nullptr});
    r.push_back({"Properties: a changed note", "AARRAARAAAA",
                 [](const string &) { QCOMPARE(run("clear\rset obs 1\rgenerate x = 1\rnotes x : old\r"), 0); },
                 [](const string &p) {
                     string line;
                     if (prop_cmd_note(nullptr, "x", 1, p, &line) != 0)
                         return false;
                     gui_submit_command(line, true);
                     return true;
                 },
                 note1, nullptr});
    r.push_back({"Properties: dataset label", "AARRAARAAAA", data,
                 [](const string &p) {
                     string line;
                     if (prop_cmd_label_data(nullptr, p, &line) != 0)
                         return false;
                     gui_submit_command(line, true);
                     return true;
                 },
                 [](const string &) { return string(data_label_text() ? data_label_text() : ""); }, nullptr});
    // The notes dialog's box turns a lone carriage return into a line
    // break; the text it holds is what must arrive.
    static std::unique_ptr<QWidget> opener;
    static string box_text;
    r.push_back({"Notes dialog: a new note", "AARRAARAAAA", data,
                 [](const string &p) {
                     opener = std::make_unique<QWidget>();
                     CVarNoteDlg *d = gui_open_notes_dialog(opener.get(), "x", -1);
                     if (!d)
                         return false;
                     drain();
                     // Typed into the box (pasted where no key types it)
                     // over what it shows, and Submit clicked.
                     d->show();
                     if (!QTest::qWaitForWindowExposed(d))
                         return false;
                     QPlainTextEdit *box = d->TextBox();
                     QTest::mouseClick(box->viewport(), Qt::LeftButton);
                     QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                     ui_enter_text(box, QString::fromUtf8(p.data(), (int)p.size()));
                     box_text = box->toPlainText().toUtf8().toStdString();
                     if (!ui_click_button(d->SubmitButton()))
                         return false;
                     QTest::keyClick(d, Qt::Key_Escape);
                     return queued();
                 },
                 note1, [](const string &) { return box_text; }});

    // Snapshots.
    auto label_of = [](int32_t n) {
        const void *h = nobj_find_payload(std::to_string(n).c_str(), NOBJ_SNAPSHOT);
        return h ? string(static_cast<const snapshot_header *>(h)->label) : string("<no snapshot>");
    };
    r.push_back({"Snapshot pane: save", "AARRAARAAAA", data,
                 [](const string &p) {
                     string line;
                     if (snapshot_save_line(QString::fromUtf8(p.data(), (int)p.size()), &line) != 0)
                         return false;
                     gui_submit_command_text(line);
                     return true;
                 },
                 [label_of](const string &) { return label_of(snapshot_st.next - 1); }, nullptr});
    r.push_back({"Snapshot pane: relabel", "AARRAARAAAA",
                 [](const string &) {
                     QCOMPARE(run("clear\rset obs 1\rgenerate x = 1\rsnapshot erase _all\rsnapshot save\r"), 0);
                 },
                 [](const string &p) {
                     string line;
                     if (snapshot_label_line(1, QString::fromUtf8(p.data(), (int)p.size()), &line) != 0)
                         return false;
                     gui_submit_command_text(line);
                     return true;
                 },
                 [label_of](const string &) { return label_of(1); }, nullptr});

    // A log's file.
    r.push_back({"Log button: a new log", "AARRAARAAAA", [](const string &) { run("capture log close\r"); },
                 [](const string &p) {
                     reply = file_dialog_answer{};
                     reply.accepted = true;
                     reply.path = path_of(p, ".log");
                     reply.filter_index = 2;
                     log_begin_dialog();
                     return queued();
                 },
                 [](const string &) {
                     const string name = name_in(logs.unnamed.filename, ".log");
                     run("capture log close\r");
                     return name;
                 },
                 nullptr});

    // The Haver folder must exist; no folder of one has a line end.
    r.push_back({"Haver dialog: the folder", "AARRRRRAAAA",
                 [](const string &p) {
                     if (p.find('\0') == string::npos)
                         QVERIFY(QDir().mkpath(QString::fromStdString(path_of(p, ""))));
                     run("set haverdir \"\"\r");
                 },
                 [](const string &p) {
                     string line;
                     if (haver_dir_command(path_of(p, ""), &line) != 0)
                         return false;
                     gui_submit_command(line, true);
                     return true;
                 },
                 [](const string &) { return name_in(perm_settings.haverdir, ""); }, nullptr});

    // The graph editor's lines to the graph objects carry object names,
    // graph names and style names bare: only a reference goes, and every
    // payload is refused. The objects come from the graph's tree (a graph
    // file's), the bar's selection and the class objects.
    auto graph_line = [](const string &line) {
        if (line.empty())
            return false;
        graph_send_hidden(line);
        return true;
    };
    r.push_back({"Graph editor: a browser item's RightClick", "RRRRRRRRRRR", nullptr,
                 [graph_line](const string &p) { return graph_line(graph_object_line("Graph", "RightClick", p)); },
                 nullptr, nullptr});
    r.push_back({"Graph editor: BrowserSelect of the selection", "RRRRRRRRRRR", nullptr,
                 [graph_line](const string &p) {
                     static gr_device dev;
                     std::snprintf(dev.name, sizeof dev.name, "Graph");
                     dev.ged_toolbar_object = p;
                     return graph_line(graph_object_line(dev.name, "BrowserSelect", gedit_selected_object(&dev)));
                 },
                 nullptr, nullptr});
    // A graph's name is a C string: a NUL byte ends it (N).
    r.push_back({"Graph editor: a graph's name", "RRRRRRNRRRR", nullptr,
                 [graph_line](const string &p) { return graph_line(graph_member_line(p.c_str(), "OpenEditor")); },
                 nullptr, nullptr});
    // The kernel takes the object as a C string: a NUL byte ends it (N).
    r.push_back({"Graph editor: the kernel's BrowserSelect", "RRRRRRNRRRR", nullptr,
                 [](const string &p) {
                     static gr_device dev;
                     std::snprintf(dev.name, sizeof dev.name, "Graph");
                     gedi_host.push_text = kbd_push_text;
                     gedi_browser_select(&dev, p.c_str(), 0);
                     gedi_host.push_text = nullptr;
                     return queued();
                 },
                 nullptr, nullptr});
    r.push_back({"Graph editor: the bar's selected object", "RRRRRRRRRRR", nullptr,
                 [](const string &p) {
                     static gr_device dev;
                     dev.ged_toolbar_object = p;
                     dev.ged_key_object = p;
                     const gedit_bar_selection s = gedit_bar_selection_of(&dev);
                     if (s.object.empty() && s.key_object.empty())
                         return false;
                     gui_submit_command_text("_gm_dlg_edits, object(" + s.object + ") set(type x)");
                     return true;
                 },
                 nullptr, nullptr});
    // A class string ends at a NUL byte: the rest is a name (N).
    r.push_back({"Graph editor: a style's name", "RRRRRRNRRRR",
                 [](const string &p) {
                     QCOMPARE(run(".__STYLES = .null.new\r.__STYLES.Declare array kq = {}\r"
                                  ".__STYLES.kq[1] = \"x\"\r"),
                              0);
                     cls_item *e = cls_follow_quiet(cls_array_elem(cls_find_followed("__STYLES.kq"), 0));
                     QVERIFY(e);
                     QCOMPARE(cls_set_string(e, p.c_str()), 0);
                 },
                 [](const string &) {
                     string v;
                     if (!graph_style_value("kq", 0, &v))
                         return false;
                     gui_submit_command_text("_gm_dlg_edits, object(g) set(type " + v + ")");
                     return true;
                 },
                 nullptr, nullptr});

    // The bar's text boxes show a graph's title or text as one string token
    // that the line the box's text goes into reads back as the text.
    r.push_back({"Graph editor: a text box of the bar", "AARRAARAAAA", nullptr,
                 [](const string &p) {
                     const QString token = gedit_bar_text_box(p);
                     if (token.isEmpty())
                         return false;
                     gui_submit_command_text("global kq_got = " + token.toStdString());
                     return true;
                 },
                 [](const string &) { return global_value("kq_got"); }, nullptr});

    // The SEM Builder's lines to its model, which records what it gets;
    // control bytes are the builder's own refusals.
    r.push_back({"SEM Builder: a text to the model", "AARRRRNRAAA",
                 [](const string &) { mac_store("kq_sem", ""); },
                 [](const string &p) { return semgui_signal("b", "SetSelected", p.c_str(), "", true) == SEM_SENT; },
                 [](const string &) { return global_value("kq_sem"); }, nullptr});

    // The Viewer's lookup dialogs. The text typed reaches the page's
    // command as typed: the search of the installed programs shows what
    // it looked for (in lower case); the file viewed holds its own name
    // (in hexadecimal, which every page line carries); the download site
    // becomes the current site (a folder with a table of contents); the
    // update page says which folder it examined. The box keeps every
    // payload it is given (line ends among them), so the payload typed is
    // what must arrive.
    r.push_back({"Viewer: search of the installed programs", "AARRAARAAAA", nullptr,
                 [](const string &p) { return lookup_link(1, p); },
                 [](const string &) { return page_between("all packages containing \"", "\":"); },
                 [](const string &p) { return QString::fromStdString(p).toLower().toStdString(); }, true});
    r.push_back({"Viewer: file to view", "AARRAARAAAA",
                 [](const string &p) { make_file(p, ".txt", QByteArray::fromStdString("kq " + hex_of(p + ".txt"))); },
                 [](const string &p) { return lookup_link(7, p + ".txt"); },
                 [](const string &) {
                     const string h = page_between("kq ", "");   // the line of the file
                     return QByteArray::fromHex(QByteArray::fromStdString(h)).toStdString();
                 },
                 [](const string &p) { return p + ".txt"; }, true});
    // The keyword search (documentation only) and the command lookup, whose
    // topic has no help here, so that the page searches for it: the
    // search page's heading shows the words it got. The keyword search
    // shows a page only when an entry matches, so the working folder's
    // index has one whose keywords are the payload's words; an index line
    // cannot hold a line end, so for those payloads no page shows and only
    // that nothing ran is checked.
    auto index_of = [](const string &p) {
        make_file("korva1", ".key", QByteArray::fromStdString(".e [R] kq entry\n.t kq title\n.k " + p + "\n"));
    };
    r.push_back({"Viewer: keyword search", "AARRNNRAAAA", index_of,
                 [](const string &p) { return lookup_link(5, p); },
                 [](const string &) { return searched_for(); }, nullptr, true});
    r.push_back({"Viewer: command lookup", "AARRAARAAAA", nullptr,
                 [](const string &p) { return lookup_link(2, "kqnohelp " + p); },
                 [](const string &) { return searched_for(); },
                 [](const string &p) { return "kqnohelp " + p; }, true});
    auto site_folder = [](const string &p) {
        if (p.find('\0') != string::npos)
            return;
        QVERIFY(QDir().mkpath(QString::fromStdString(path_of(p, ""))));
        QFile toc(QString::fromStdString(path_of(p, "/korva.toc")));
        QVERIFY(toc.open(QIODevice::WriteOnly));
        toc.write("d kq site\n");
    };
    r.push_back({"Viewer: download site", "AARRAARAAAA", site_folder,
                 [](const string &p) { return lookup_link(4, path_of(p, "")); },
                 [](const string &) {
                     string s = netst.site;
                     if (!s.empty() && s.back() == '/')
                         s.pop_back();
                     return s;
                 },
                 [](const string &p) { return path_of(p, ""); }, true});
    r.push_back({"Viewer: update site", "AARRAARAAAA", site_folder,
                 [](const string &p) { return lookup_link(6, path_of(p, "")); },
                 [](const string &) { return page_between("(examining ", ")"); },
                 [](const string &p) { return path_of(p, ""); }, true});
    return r;
}

}  // namespace

class QuotedRoutesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        work = QDir(dir.path()).canonicalPath();
        QVERIFY(QDir::setCurrent(work));
        QVERIFY(start("quoted_routes_test"));
        install_answers();
        gui_notes_install();
        viewer_install();
        file_dialog_hooks.choose = choose;
        font = grid_fixture::grid_font();
        QCOMPARE(run("set obs 3\rgenerate x = _n\rsave base.dta\rgraph7 x x\rgraph save fig.gph\r"), 0);
        QCOMPARE(run("kavu: class kq_model { void signal() }\r"
                     "kavu: void kq_model::signal(string scalar a, string scalar b, string scalar c, "
                     "string scalar d) { kr_global(\"kq_sem\", c) }\r"
                     "kavu: sg__global = kq_model()\r"),
                 0);
        mac_store("kq_secret", "EXPANDED");
        mac_store("F2", "global kq_ran FKEY;");
    }
    void cleanupTestCase()
    {
        viewer_close_everything();
        doc.reset();
        // The style list the style's row made goes with its object.
        run("capture classutil drop .__STYLES\r");
        // The graphs drawn go as the program's end lets them go.
        gr_device_free_all();
        gr_device_free(gr_static_device_if_made());
        file_dialog_hooks.choose = nullptr;
        gui_msgbox_hooks.run = nullptr;
    }

    void routeAndPayload_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("p");
        const std::vector<route> all = routes();
        for (size_t i = 0; i < all.size(); ++i) {
            QVERIFY(std::strlen(all[i].expect) == PAYLOADS.size());
            for (size_t j = 0; j < PAYLOADS.size(); ++j)
                QTest::newRow((string(all[i].name) + " / " + PAYLOADS[j].name).c_str()) << (int)i << (int)j;
        }
    }
    void routeAndPayload()
    {
        QFETCH(int, r);
        QFETCH(int, p);
        const route rt = routes()[(size_t)r];
        const string &text = PAYLOADS[(size_t)p].text;
        const char expect = rt.expect[p];
        mac_store("kq_ran", "");
        for (const QString &f : QDir(work).entryList({"ran_*"}, QDir::Files))
            QFile::remove(work + "/" + f);
        drain();
        if (rt.setup)
            rt.setup(text);
        drain();
        boxes.clear();

        const bool ok = rt.submit(text);
        if (expect == 'R') {
            QVERIFY2(!ok, "the route took a text it cannot carry");
            QVERIFY(!queued());
        } else if (rt.direct) {
            QVERIFY2(ok, "the route refused a text it carries");
            if (expect == 'A') {
                const string want = rt.sent ? rt.sent(text) : text;
                QCOMPARE(QString::fromStdString(rt.arrived(text)), QString::fromStdString(want));
            }
        } else {
            QVERIFY2(ok, "the route refused a text it carries");
            QVERIFY(queued());
            last_rc = run_queued();
            if (expect == 'A') {
                const string want = rt.sent ? rt.sent(text) : text;
                QCOMPARE(QString::fromStdString(rt.arrived(text)), QString::fromStdString(want));
            }
        }
        // Nothing the payload holds ran.
        QVERIFY(QDir(work).entryList({"ran_*"}, QDir::Files).isEmpty());
        QCOMPARE(QString::fromStdString(global_value("kq_ran")), QString());
        drain();
    }
};

QTEST_MAIN(QuotedRoutesTest)
#include "quoted_routes_test.moc"
