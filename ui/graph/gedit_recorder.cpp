// Graph recordings: the Save Recording dialog, ending a recording, the
// recordings folder and its listing, the play menu and the play lines.
#include "ui/graph/gedit_recorder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <dirent.h>

#include "include/korva/host/files.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "include/korva/host/quote.h"
#include "ui/graph/gedit_state.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_frame_cmds.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_file_chooser.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The size test comes first because substr throws when its start lies past the end. A bare ".GREC"
// passes, being exactly five bytes.
bool ends_with_grec(const std::string &s)
{
    return s.size() >= 5 && QString::fromStdString(s.substr(s.size() - 5)).compare(".grec", Qt::CaseInsensitive) == 0;
}

std::string u8(const QString &s) { return s.toUtf8().toStdString(); }

// A recordings folder under a PERSONAL folder that is a URL stands for no
// local folder: nothing is made for it (a local "http:" tree in the working
// folder) and nothing is listed from it.
bool local_folder(const std::string &folder) { return !folder.empty() && !host_file_is_url(folder.c_str()); }

// mkpath makes missing parents too and is content with a folder that already exists, so this may
// be called before each save.
void make_folder(const std::string &folder)
{
    if (local_folder(folder))
        QDir().mkpath(QString::fromStdString(folder));
}

// An empty result stands for a cancelled dialog, which GraphRecorderSaveDlg::browse takes as "keep
// what was typed".
QString browse_save(QWidget *owner)
{
    const QString filter = gui_text_ui_ex("FILE_TYPE_GREC") + " (*.grec);;" + gui_text_ui_ex("FILE_TYPE_ALL_FILES") +
                           " (*)";
    GuiFileChooser dlg(owner, gui_text_ui_ex("GRAPH_TITLE_SAVE_GRAPH_RECORDING"), QString(), filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Qt adds this suffix to a name typed without one; graph_recording_file later leaves a path
    // that already ends in ".grec" as it is.
    dlg.setDefaultSuffix("grec");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().front();
}

// *name is written only when the dialog was accepted, so a cancel leaves the caller's text
// untouched.
bool ask_name(QWidget *owner, QString *name)
{
    GraphRecorderSaveDlg dlg(owner, gui_text_ui_ex("GRAPH_TITLE_SAVE_GRAPH_RECORDING"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *name = dlg.recordingName();
    return true;
}

// Discard is passed as the first button and Cancel as the second; a result of 0 is read as consent
// to drop the recording, and any other result keeps it going.
bool ask_discard(QWidget *owner)
{
    const std::string discard = u8(gui_text_ui_ex("BTN_DISCARD")), cancel = u8(gui_text_ui_ex("BTN_CANCEL"));
    return gui_msgbox(1, owner, gui_msgbox_text("GRAPH_MSGBOX_RECORDING_HAS_NOT_BEEN_SAVED").c_str(),
                      gui_msgbox_text("GRAPH_MSGBOX_CONFIRM_DISCARD_RECORDING").c_str(), discard.c_str(),
                      cancel.c_str(), nullptr) == 0;
}

bool ask_replace(QWidget *owner, const std::string &path)
{
    const std::string text = u8(gui_format_ui_ex("GRAPH_MSGBOX_RECORDING_ALREADY_EXISTS_FMT", "%s", path.c_str()));
    return gui_msgbox(1, owner, text.c_str(), gui_msgbox_text("MSGBOX_CONFIRM_REPLACE").c_str(), nullptr) == 0;
}

// *path works both ways: it tells the dialog where to start and receives the chosen file, the
// latter only on acceptance.
bool browse_open(QWidget *owner, std::string *path)
{
    const QString filter = gui_text_ui_ex("FILE_TYPE_GREC_FILES") + " (*.grec);;" +
                           gui_text_ui_ex("FILE_TYPE_ALL_FILES") + " (*)";
    GuiFileChooser dlg(owner, gui_text_ui_core("TB_GRAPH_PLAY_RECORDING"), QString::fromStdString(*path), filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix("grec");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    *path = u8(dlg.selectedFiles().front());
    return true;
}

// A path the command line cannot carry: the user is told, nothing is sent.
void refuse_path(QWidget *owner, const std::string &path)
{
    const std::string text = u8(gui_format_ui_ex("GRAPH_MSGBOX_PATH_CANNOT_BE_OPENED_MSGFMT", "%s", path.c_str()));
    gui_msgbox(3, owner, text.c_str(), nullptr, nullptr);
}

}  // namespace

// This pointer may be null: browse() then behaves as if the user had cancelled.
QString (*GraphRecorderSaveDlg::browse_fn)(QWidget *owner) = browse_save;
// This pointer and the three below are called without a null test, so a replacement must be a real
// function. They are shared by the whole program and stay replaced until set back.
bool (*graph_recording_name_fn)(QWidget *owner, QString *name) = ask_name;
bool (*graph_recording_discard_fn)(QWidget *owner) = ask_discard;
bool (*graph_recording_replace_fn)(QWidget *owner, const std::string &path) = ask_replace;
bool (*graph_recording_browse_fn)(QWidget *owner, std::string *path) = browse_open;

GraphRecorderSaveDlg::GraphRecorderSaveDlg(QWidget *parent, const QString &caption) : QDialog(parent)
{
    setWindowTitle(caption);
    auto *label = new QLabel(gui_text_ui_ex("GRAPH_LBL_RECORDING_NAME"), this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("recordingName");
    browse_ = new QPushButton(gui_text_ui_ex("BTN_BROWSE"), this);
    browse_->setToolTip(gui_text_ui_ex("GRAPH_RECORDING_BROWSE_TIP"));
    save_ = new QPushButton(gui_text_ui_ex("BTN_SAVE"), this);
    save_->setDefault(true);
    // The edit box starts empty and no textChanged has come yet, so Save is switched off by hand
    // here. From then on nameChanged and browse keep it enabled exactly while the name is not
    // empty, which also means an accepted dialog has a name.
    save_->setEnabled(false);
    auto *cancel = new QPushButton(gui_text_ui_ex("BTN_CANCEL"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(browse_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(cancel);
    auto *col = new QVBoxLayout(this);
    col->addWidget(label);
    col->addWidget(edit_);
    col->addSpacing(12);
    col->addLayout(buttons);
    connect(edit_, &QLineEdit::textChanged, this, &GraphRecorderSaveDlg::nameChanged);
    connect(browse_, &QPushButton::clicked, this, &GraphRecorderSaveDlg::browse);
    connect(save_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// name_ follows the box at each change, so recordingName() can be read after the dialog closes
// without asking the widget. Only emptiness is tested: a name of blanks enables Save.
void GraphRecorderSaveDlg::nameChanged(const QString &text)
{
    name_ = text;
    save_->setEnabled(!name_.isEmpty());
}

void GraphRecorderSaveDlg::browse()
{
    const QString path = browse_fn ? browse_fn(this) : QString();
    if (path.isEmpty())
        return;
    // The chosen file replaces the typed name whole.
    edit_->setText(path);
    // setText already runs nameChanged when the text differs, but emits nothing when the box held
    // the same path. Setting both here gives the same state either way.
    name_ = path;
    save_->setEnabled(!name_.isEmpty());
}

// One record for the whole program, made at the first call: a recording saved from one graph
// window can be played from another. It starts with an empty text, which is what the callers test
// for "none".
graph_last_recording_t &graph_recorder_last()
{
    static graph_last_recording_t last;
    return last;
}

// names[i] and paths[i] describe the same file, so both lists must be cleared and extended
// together.
graph_recordings_list &graph_recordings()
{
    static graph_recordings_list list;
    return list;
}

// All trailing slashes are dropped before the one separator is added: "/data/p//" becomes
// "/data/p/grec". Callers can therefore append "/" and a name, and compare folders as text.
std::string graph_recordings_folder()
{
    std::string base = host_file_local_path(host_file_system_dir("PERSONAL"));
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/grec";
}

// The old listing is emptied before the folder is opened, so a missing or unreadable folder gives
// an empty menu section, not stale entries. Subfolders are not searched.
void graph_list_recordings()
{
    graph_recordings_list &list = graph_recordings();
    list.names.clear();
    list.paths.clear();
    const std::string folder = graph_recordings_folder();
    DIR *d = local_folder(folder) ? opendir(folder.c_str()) : nullptr;
    if (!d)
        return;
    // In the order the folder gives its entries.
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        // The stem ends at the last dot, not the first: "fit.v2.grec" has 11 bytes and its last
        // dot at 6, which is 11 - 5, so it is listed as "fit.v2". Names starting with a dot are
        // gone by now, so the stem is never empty.
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || !ends_with_grec(name) || dot != name.size() - 5)
            continue;
        const std::string path = folder + "/" + name;
        // A file that could not be passed to the graph is left out.
        if (graph_recording_arg(path).empty())
            continue;
        list.names.push_back(name.substr(0, dot));
        list.paths.push_back(path);
    }
    closedir(d);
}

// Run this after graph_list_recordings, since it looks the name up in the current listing. The
// match is by exact text and the old index is ignored, because files added or removed may have
// moved the entry.
void graph_resolve_last_recording()
{
    graph_last_recording_t &last = graph_recorder_last();
    if (last.index == -1)
        return;
    const auto &names = graph_recordings().names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == last.text) {
            last.index = static_cast<int>(i);
            return;
        }
    // Clearing the text is enough to mean "no last recording": the menu and the play command both
    // test the text before they look at the index.
    last.text.clear();
}

// The actions carry only ids; nothing is connected here, so whoever shows the menu must act on
// each action's data.
void graph_fill_recordings_menu(QMenu *menu)
{
    menu->addAction(gui_text_menu("GRAPHEDITOR_GRAPH_RECORDER_PLAY_BROWSE"))->setData(GREC_CMD_PLAY_BROWSE);
    // The order matters: the folder is read first, then the last recording is checked against that
    // fresh listing, and only then is its text tested for a menu item.
    graph_list_recordings();
    graph_resolve_last_recording();
    const graph_last_recording_t &last = graph_recorder_last();
    if (!last.text.empty()) {
        menu->addSeparator();
        menu->addAction(gui_format_menu("GRAPH_POPUP_LAST_RECORDING_FMT", "%s", last.text.c_str()))
            ->setData(GREC_CMD_PLAY_LAST);
    }
    const auto &names = graph_recordings().names;
    // An item's id is its place in the listing added to the base: the third recording gets 36000 +
    // 2 = 36002. Such an id is good only until the folder is listed again.
    for (size_t i = 0; i < names.size(); ++i) {
        if (i == 0)
            menu->addSeparator();
        menu->addAction(QString::fromStdString(names[i]))->setData(GREC_CMD_LISTED_FIRST + static_cast<int>(i));
    }
}

// The suffix goes on before the folder is put in front. "fit" becomes "fit.grec" and then
// "<folder>/fit.grec"; "sub/fit" ends up in a subfolder of the recordings folder; "/tmp/A.GREC"
// keeps both its place and its spelling.
std::string graph_recording_file(const std::string &typed)
{
    std::string path = host_file_local_path(typed);
    if (!ends_with_grec(path))
        path += ".grec";
    if (!host_file_path_absolute(path.c_str()))
        path = graph_recordings_folder() + "/" + path;
    return path;
}

// Callers must test for the empty text before building a line, because it is the only sign of a
// refusal. The listing uses the same test, so it offers only files that can be played.
std::string graph_recording_arg(const std::string &path)
{
    // The path rule refuses control bytes and the byte that hides a queued
    // line too.
    std::string quoted;
    if (path.empty() || host_quote_path(path, quoted) != 0)
        return std::string();
    return quoted;
}

// The recording flag is cleared only once the recording has been dropped or the save has returned
// 0. After a refused path or a failed save the flag stays set, so the user can end the recording
// again under another name.
bool graph_end_recording(GraphFrame *frame, gr_device *dev)
{
    if (!dev)
        return false;
    QWidget *owner = frame;
    if (graph_recorder_steps(host_graph_name(dev)) == 0) {
        // Nothing was recorded: the recording ends unasked.
        graph_send_hidden(graph_member_line(host_graph_name(dev), "RecorderEnd"));
        graph_set_recording(dev, 0);
        return true;
    }
    const std::string folder = graph_recordings_folder();
    // Made before the name is asked, so the default place for recordings exists while the dialog
    // and its Browse are open.
    make_folder(folder);
    QString typed;
    // Cancelling the name dialog does not yet lose anything: a second question decides between
    // dropping the recording and going on with it.
    if (!graph_recording_name_fn(owner, &typed)) {
        if (!graph_recording_discard_fn(owner))
            return false;
        graph_send_hidden(graph_member_line(host_graph_name(dev), "RecorderEnd"));
        graph_set_recording(dev, 0);
        return true;
    }
    const std::string path = graph_recording_file(u8(typed));
    // The path is checked here, before a folder is made for it or any file is replaced.
    const std::string arg = graph_recording_arg(path);
    if (arg.empty()) {
        refuse_path(owner, path);
        return false;
    }
    if (local_folder(path) && QFileInfo::exists(QString::fromStdString(path)) &&
        !graph_recording_replace_fn(owner, path))
        return true;
    // A typed name may contain subfolders, so the file's own folder is made as well. For
    // "/data/p/grec/sub/fit.grec" dir is "/data/p/grec/sub".
    const size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash);
    make_folder(dir);
    int rc = 0;
    // This line is run through graph_run_now, not queued like the discard, because its return code
    // decides whether the last recording and the flags may change.
    graph_run_now(graph_member_line(host_graph_name(dev), "RecorderEnd", arg), &rc);
    if (rc != 0) {
        const std::string text = u8(gui_format_ui_ex("GRAPH_MSGBOX_ERROR_SAVING_RECORDING_FMT", "%s", path.c_str()));
        const std::string detail = u8(gui_format_ui_ex("MSGBOX_ERROR_FMT", "%d", rc));
        gui_msgbox(3, owner, text.c_str(), detail.c_str(), nullptr);
        return false;
    }
    graph_last_recording_t &last = graph_recorder_last();
    // A file lying directly in the recordings folder is remembered by its stem, as the listing
    // names it: "<folder>/fit.grec" is kept as "fit". A file elsewhere, even in a subfolder, would
    // never be listed, so its full path is kept.
    if (QString::fromStdString(dir).compare(QString::fromStdString(folder), Qt::CaseInsensitive) == 0) {
        const std::string file = path.substr(slash + 1);
        last.text = file.substr(0, file.size() - 5);
        // Any index other than -1 marks the text as a listed name; 0 is only provisional until
        // graph_resolve_last_recording finds the real place.
        last.index = 0;
    } else {
        last.text = path;
        last.index = -1;
    }
    graph_set_recording(dev, 0);
    graph_set_recording_paused(dev, 0);
    return true;
}

// True means the line was handed over, not that the replay succeeded.
bool graph_play_recording(QWidget *owner, gr_device *dev, const std::string &path)
{
    if (!dev)
        return false;
    const std::string arg = graph_recording_arg(path);
    if (arg.empty()) {
        refuse_path(owner, path);
        return false;
    }
    gui_submit_command(graph_member_line(host_graph_name(dev), "RecorderPlay", arg), host_graph_editor_debug_level() >= 3);
    return true;
}

void graph_play_last_recording(QWidget *owner, gr_device *dev)
{
    graph_last_recording_t &last = graph_recorder_last();
    if (!dev || last.text.empty())
        return;
    std::string path;
    if (last.index == -1) {
        path = last.text;
    } else {
        const graph_recordings_list &list = graph_recordings();
        // The name is searched for again instead of trusting last.index, which may be provisional
        // or older than the listing. at starts as the list's size, meaning "not found".
        size_t at = list.names.size();
        for (size_t i = 0; i < list.names.size(); ++i)
            if (list.names[i] == last.text) {
                at = i;
                break;
            }
        // A name that is no longer listed is forgotten, so further calls return at the top until
        // another recording is saved or picked.
        if (at >= list.paths.size()) {
            last.index = -1;
            last.text.clear();
            return;
        }
        path = list.paths[at];
    }
    graph_play_recording(owner, dev, path);
}

void graph_play_browsed_recording(QWidget *owner, gr_device *dev)
{
    if (!dev)
        return;
    std::string path;
    if (!graph_recording_browse_fn(owner, &path) || path.empty())
        return;
    // The last recording is changed only after the path was accepted, so a refused file does not
    // push out one that can be played.
    if (!graph_play_recording(owner, dev, path))
        return;
    graph_last_recording_t &last = graph_recorder_last();
    last.text = path;
    last.index = -1;
}

// The result says whether the id belongs to the recorder, not whether anything was done: a command
// that does not fit the present state is swallowed with true. The ids of listed recordings, from
// GREC_CMD_LISTED_FIRST on, are not handled here and give false.
bool graph_recorder_command(GraphFrame *frame, int id)
{
    gr_device *dev = frame ? frame->activeDevice() : nullptr;
    const bool editing = frame && frame->m_bEditing;
    switch (id) {
    case GREC_CMD_START_END:
        if (editing && dev) {
            if (!graph_recording(dev))
                graph_set_recording(dev, 1);
            else
                graph_end_recording(frame, dev);
        }
        return true;
    case GREC_CMD_PAUSE_TOGGLE:
        if (editing && dev && graph_recording(dev))
            graph_set_recording_paused(dev, !graph_recording_paused(dev));
        return true;
    case GREC_CMD_BEGIN:
        if (editing && dev && !graph_recording(dev))
            graph_set_recording(dev, 1);
        return true;
    case GREC_CMD_PAUSE:
        if (editing && dev && graph_recording(dev))
            graph_set_recording_paused(dev, 1);
        return true;
    case GREC_CMD_UNPAUSE:
        if (editing && dev && graph_recording(dev) && graph_recording_paused(dev))
            graph_set_recording_paused(dev, 0);
        return true;
    case GREC_CMD_END:
        if (editing && dev)
            graph_end_recording(frame, dev);
        return true;
    case GREC_CMD_PLAY_LAST:
    case GREC_CMD_PLAY:
        graph_play_last_recording(frame, dev);
        return true;
    case GREC_CMD_PLAY_BROWSE:
        graph_play_browsed_recording(frame, dev);
        return true;
    default:
        return false;
    }
}

// ui is written without a null test, so the caller must supply it. Fields that a case does not set
// keep the caller's values.
bool graph_recorder_update(GraphFrame *frame, int id, bool bar_control, graph_cmd_ui *ui)
{
    gr_device *dev = frame ? frame->activeDevice() : nullptr;
    const bool editing = frame && frame->m_bEditing && dev;
    const bool rec = dev && graph_recording(dev), paused = dev && graph_recording_paused(dev);
    // Only bar controls change their wording with the state; for a menu item this does nothing and
    // has_text stays as it was.
    auto caption = [&](const char *key) {
        if (!bar_control)
            return;
        ui->has_text = true;
        ui->text = ui->tooltip = gui_text_ui_core(key);
    };
    switch (id) {
    case GREC_CMD_START_END:
        ui->enabled = editing;
        ui->checked = rec;
        caption(rec ? "TB_GRAPH_END_RECORDING" : "TB_GRAPH_START_RECORDING");
        return true;
    case GREC_CMD_PAUSE_TOGGLE:
        ui->enabled = rec;
        ui->checked = paused;
        caption(paused ? "TB_GRAPH_UNPAUSE_RECORDING" : "TB_GRAPH_PAUSE_RECORDING");
        return true;
    case GREC_CMD_BEGIN: ui->enabled = editing && !rec; return true;
    case GREC_CMD_PAUSE: ui->enabled = editing && rec && !paused; return true;
    case GREC_CMD_UNPAUSE: ui->enabled = editing && rec && paused; return true;
    case GREC_CMD_END: ui->enabled = editing && rec; return true;
    case GREC_CMD_PLAY_LAST:
    case GREC_CMD_PLAY:
        ui->enabled = editing && !rec;
        caption("TB_GRAPH_PLAY_RECORDING");
        return true;
    case GREC_CMD_PLAY_BROWSE: ui->enabled = editing && !rec; return true;
    default: return false;
    }
}

// A null device counts as neither recording nor paused, so callers may pass on whatever the frame
// gives them.
bool graph_recording(const gr_device *dev) { return dev && host_graph_editor_recording(dev); }
bool graph_recording_paused(const gr_device *dev) { return dev && host_graph_editor_recording_paused(dev); }
void graph_set_recording(gr_device *dev, int on)
{
    if (dev)
        host_graph_editor_set_recording(dev, on);
}
void graph_set_recording_paused(gr_device *dev, int on)
{
    if (dev)
        host_graph_editor_set_recording_paused(dev, on);
}
