// The graph editor's Object properties bar: for the selected object a row
// of labelled style lists, edit boxes, buttons and the More button, each
// filled from the object's members in the class system, rebuilt whenever
// the editor bridge reports a new selection. Every control carries its
// command id in the property "commandId"; its command reaches the frame's
// onCommand (gedit_propcmds.h sends the property lines).
#pragma once
#include <QComboBox>
#include <QString>
#include <QToolButton>

#include <string>
#include <vector>

class GraphFrame;
struct gr_device;

// A style list that remembers which part of the object it edits: the
// style-family prefix (the axis's tick set, "major" or "minor").
class GEControlCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    QString word;
};

// A bar button that remembers the part it edits (the grid toggle's tick
// set). A checkable one does not toggle itself: its command flips it.
class GEControlButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
    QString word;

protected:
    void nextCheckState() override {}
};

// The selection the bar is built for, read from the device.
struct gedit_bar_selection {
    std::string object, kind;
    int index = -1;
    bool key = false, key2 = false;
    std::string key_object;
};
gedit_bar_selection gedit_bar_selection_of(const gr_device *dev);

// The button ids of the bar's resource (212, the nothing-selected bar, for
// an unknown one).
std::vector<int> graph_propbar_ids(int resource);

// Rebuilds the frame's Object properties bar for the resource from the
// active graph's selection; every list's shown entry is recorded in the
// frame's list selections.
void graph_propbar_load(GraphFrame *frame, int resource);

// The bar's control of an id, visible ones only (null without one).
GEControlCombo *graph_propbar_combo(GraphFrame *frame, int id);
GEControlButton *graph_propbar_button(GraphFrame *frame, int id);

// A graph's text as a bar's edit box shows it for editing: one string token
// by the quoting rule (host_quote_text), so that the line the box's text
// goes into gets it as itself; empty when the rule cannot carry it whole.
QString gedit_bar_text_box(const std::string &text);
// The style labels of a class (its styles loaded first): lines 0 to n of
// "__STYLES_LABEL.<class>", n its element count; false when it does not
// exist.
bool graph_style_labels(const std::string &cls, std::vector<QString> *lines);
// The text element i of "__STYLES.<kind>": false when the list does not
// exist or the element is not a word (graph_bar_word), which goes bare into
// the line; an absent element or one that is no text gives "".
bool graph_style_value(const std::string &kind, int i, std::string *value);
// True for a word that may stand bare in a line of the bar's commands:
// letters, digits (a digit first too: clock positions, angles), "_" and
// bytes beyond ASCII but 0xFF; the empty text too.
bool graph_bar_word(const std::string &text);
// An entry's text as it goes into a line of the bar's commands: a word as
// it stands, any other text as one string token by the quoting rule
// (host_quote_text), so that it arrives as itself; false when the rule
// refuses it.
bool graph_bar_token(const std::string &text, std::string *token);
// True when every path has the same style index on the object (a path
// without one differs); true for no paths.
bool graph_style_paths_agree(const std::string &object, const std::vector<std::string> &paths);
