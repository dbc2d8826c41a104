// Graph recordings: the user's side of recording edits and replaying them
// on another graph. The recording itself is kept by the graph's objects
// (its member "recorder"); the frame starts, pauses and ends a recording,
// asks for the file (the Save Recording dialog), lists the recordings
// found in the recordings folder for the play menu and sends the
// RecorderEnd and RecorderPlay lines. Recordings are ".grec" files in the
// folder "grec" under PERSONAL.
#pragma once
#include <QDialog>
#include <QString>

#include <string>
#include <vector>

struct gr_device;
class GraphFrame;
class QLineEdit;
class QMenu;
class QPushButton;

// Command ids of the recorder.
enum graph_recorder_cmd_id {
    GREC_CMD_START_END = 33151,
    GREC_CMD_PAUSE_TOGGLE = 33152,
    GREC_CMD_PLAY_LAST = 33153,
    GREC_CMD_PLAY_BROWSE = 33154,
    GREC_CMD_BEGIN = 33157,
    GREC_CMD_PAUSE = 33159,
    GREC_CMD_UNPAUSE = 33160,
    GREC_CMD_PLAY = 33161,
    GREC_CMD_END = 33162,
    GREC_CMD_LISTED_FIRST = 36000,
};

// The Save Recording dialog: a non-empty name or a file chosen with Browse.
class GraphRecorderSaveDlg : public QDialog {
    Q_OBJECT
public:
    GraphRecorderSaveDlg(QWidget *parent, const QString &caption);
    QString recordingName() const { return name_; }
    QLineEdit *nameEdit() const { return edit_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *browseButton() const { return browse_; }
    // The file dialog of Browse: the chosen path, or an empty text when
    // cancelled. The tests put their own in place.
    static QString (*browse_fn)(QWidget *owner);

private:
    void nameChanged(const QString &text);
    void browse();
    QString name_;
    QLineEdit *edit_ = nullptr;
    QPushButton *save_ = nullptr, *browse_ = nullptr;
};

// The recording state of a device (the bridge's flags).
bool graph_recording(const gr_device *dev);
bool graph_recording_paused(const gr_device *dev);
void graph_set_recording(gr_device *dev, int on);
void graph_set_recording_paused(gr_device *dev, int on);

// The last recording: a name in the recordings folder (index its place in
// the last listing) or a full path (index -1); empty for none.
struct graph_last_recording_t {
    std::string text;
    int index = -1;
};
graph_last_recording_t &graph_recorder_last();

// The recordings folder (PERSONAL + "/grec", a leading "~" expanded as
// the kernel expands it), without a trailing "/".
std::string graph_recordings_folder();
// The listing of the recordings folder: names without the extension and
// the full paths, in the order the folder gives them. Entries whose name
// begins with "." and files whose path cannot be put into a command line
// are left out.
struct graph_recordings_list {
    std::vector<std::string> names, paths;
};
graph_recordings_list &graph_recordings();
void graph_list_recordings();
// The last recording resolved against the listing: a full path is kept, a
// name takes its place in the list, a name not listed is cleared.
void graph_resolve_last_recording();
// Fills the play menu: Browse, the last recording when there is one, then
// one item per listed recording (each action's data is its command id).
void graph_fill_recordings_menu(QMenu *menu);

// The name or path the user typed, as the file to save: ".grec" appended
// unless it ends so (in any case); a leading "~" is the home folder; a
// relative name lies in the recordings folder.
std::string graph_recording_file(const std::string &typed);
// The path between the kernel's compound quotes, or an empty text when it
// cannot be put into a command line safely.
std::string graph_recording_arg(const std::string &path);

// Ends the active graph's recording: an empty recording ends at once; else
// the name is asked and the recording saved. true when it ended (saved,
// discarded or empty), false when it goes on.
bool graph_end_recording(GraphFrame *frame, gr_device *dev);
// Plays a recording file on the device's graph; false when the path is
// refused (a message says so) and nothing was sent.
bool graph_play_recording(QWidget *owner, gr_device *dev, const std::string &path);
// Plays the last recording (commands 33153 and 33161).
void graph_play_last_recording(QWidget *owner, gr_device *dev);
// Plays a file the user picks (command 33154).
void graph_play_browsed_recording(QWidget *owner, gr_device *dev);

// The dialogs, replaceable by the tests: the Save Recording dialog (true
// with the name on Save), the question after Cancel (true: discard), the
// question before replacing a file (true: replace), and the open-file
// dialog of a recording to play (true with the path).
extern bool (*graph_recording_name_fn)(QWidget *owner, QString *name);
extern bool (*graph_recording_discard_fn)(QWidget *owner);
extern bool (*graph_recording_replace_fn)(QWidget *owner, const std::string &path);
extern bool (*graph_recording_browse_fn)(QWidget *owner, std::string *path);

// The recorder's commands (start, end, pause, resume, play); true when id
// is one of them.
bool graph_recorder_command(GraphFrame *frame, int id);
// Their update (enabled, checked, and for a bar control the caption and
// tip); false when id is not one of them.
struct graph_cmd_ui;
bool graph_recorder_update(GraphFrame *frame, int id, bool bar_control, graph_cmd_ui *ui);
