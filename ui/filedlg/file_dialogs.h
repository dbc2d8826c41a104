// The window layer's file dialogs: change the working directory, open a
// dataset, run a do-file, save the dataset (also in an older format), save
// or export a graph. Each shows a file dialog and turns the choice into a
// command, which it submits through the keyboard ring (echoed and recorded
// like typed input) or, when the caller passes a buffer, hands back there.
// Paths go into the commands between compound quotes (cmd_quote_path); a
// path that no command could take whole (a backquote, "$", a control
// character, the closing quote "') is refused with an error box and
// nothing is submitted.
//
// The dialogs start in dialog_folder, the folder where the last one ended,
// and leave the kernel's working directory alone.
#pragma once
#include <string>
#include <vector>

class QWidget;
struct gr_device;

constexpr size_t DIALOG_FOLDER_MAX = 5288;   // bytes of dialog_folder
constexpr size_t DIALOG_COMMAND_MAX = 5328;  // bytes of a caller's command buffer

// The folder where the last file dialog ended (the start-up folder first).
extern std::string dialog_folder;

// What a dialog asks and what the user chose.
struct file_dialog_request {
    QWidget *owner = nullptr;
    bool save = false;            // a save dialog (else open)
    bool folder = false;          // a folder browser
    std::string title;            // localised "DLG_TITLE_OPEN" or "DLG_TITLE_SAVE"
    std::vector<std::string> filters;   // "Description (*.ext)", in entry order
    std::string default_ext;      // appended to a name typed without one; "" none
    std::string initial_name;
    bool must_exist = false;
    bool confirm_overwrite = false;
    bool multiple = false;        // several existing files may be chosen
    int filter_index = 0;         // 1-based filter shown first; 0 the first
    std::string initial_folder;   // where it starts; empty: dialog_folder
};
struct file_dialog_answer {
    bool accepted = false;
    std::string path;             // UTF-8
    int filter_index = 1;         // 1-based entry of the filter chosen
    std::string folder;           // where the dialog ended, confirmed or not
    std::vector<std::string> paths;   // every file chosen (multiple), in order
};

// Shows a dialog (QFileDialog); tests set choose to answer in its place.
struct file_dialog_hooks_t {
    void (*choose)(const file_dialog_request &req, file_dialog_answer *ans) = nullptr;
};
extern file_dialog_hooks_t file_dialog_hooks;
void file_dialog_show(const file_dialog_request &req, file_dialog_answer *ans);

// The error box for a path that no command line carries whole
// (cmd_quote_path refuses it), owned by parent.
void gui_unquotable_path_box(QWidget *parent, const std::string &path);
// The error box for a text that no string token carries whole
// (cmd_quote_text or cmd_escape_text refuses it), owned by parent.
void gui_unquotable_text_box(QWidget *parent, const std::string &text);
// The path as one string token (cmd_quote_path) into *out; else the
// unquotable-path box and false.
bool gui_quote_path(const std::string &path, std::string *out, QWidget *parent = nullptr);

// Filters from a pattern "%s (*.a)|*.a|%s (*.b;*.c)|*.b; *.c||" and the
// keys of the descriptions: "Description (*.a)", "Description (*.b *.c)"
// entries, the patterns taken from each pair's pattern list.
std::vector<std::string> file_dialog_filters(const char *pattern, const std::vector<const char *> &keys);
// The pairs of a filter text as file-dialog entries: "Description (*.a *.b)".
std::vector<std::string> gui_filter_entries(const std::string &filter);

// cd with the chosen folder.
void win_choose_folder();
// The quoted name of a chosen file, with a blank on either side, goes into
// the line being typed.
void win_insert_file_name();
// use, clear of a dataset; asks first when the data in memory changed.
void file_open_dialog(QWidget *owner, std::string *out);
// do of a do-file.
void win_do_dialog();
// save or saveold (entries 2 and 3: version(13), version(12)) with replace
// when the file exists; false when cancelled.
bool file_save_dialog(QWidget *owner, std::string *out);
// save, replace of the dataset's own file after a question, or the save
// dialog for a dataset without a file name.
bool save_as_prompt(QWidget *owner, std::string *out);

// The save and save-as of a graph window: graph save, graph export, or an
// as-is graph file written here. True only for a native graph save. The
// chooser and every box belong to owner (null: the window asked from).
bool win_export_dialog(gr_device *dev, bool save_as, QWidget *owner = nullptr);
// Writes the device's display list as an as-is graph file (the list and
// the end byte 15); 0, or 1 after its error box, which belongs to owner.
int graph_write_asis(gr_device *dev, const std::string &file, QWidget *owner = nullptr);
