// The graph editor's side of the graph frame, as a frame that views graphs
// only answers it.
#include "ui/graph/edit_mode_seams.h"

#include <algorithm>
#include <iterator>

#include "ui/graph/graph_frame.h"
#include "ui/services/gui_windows.h"

namespace {

// The editor cannot be started; a frame left editing (its last graph
// closed) goes back to viewing: its placement is saved, the other windows
// are enabled again and the viewing layout is laid out.
void start_stop_editor(GraphFrame *frame)
{
    if (!frame || !frame->m_bEditing)
        return;
    gui_graph_save_placement(frame);
    frame->m_bEditing = 0;
    if (graph_editor_debug_level() == 0)
        gui_modal_windows(frame, 0, 0);
    frame->SetEditMode(0, 1);
}

// The editor's commands that the frame's menus and bars carry.
constexpr int EDITOR_COMMANDS[] = {
    33083, 33086, 33087, 33088, 33092, 33095, 33096, 33097, 33098, 33099, 33100, 33101, 33102, 33103,
    33108, 33111, 33112, 33113, 33114, 33119, 33120, 33121, 33123, 33124, 33125, 33126, 33127, 33130,
    33135, 33151, 33152, 33153, 33157, 33159, 33160, 33161, 33162, 32909, 32910, 32913, 32914, 33028,
};

}  // namespace

void (*graph_start_stop_editor_fn)(GraphFrame *frame) = start_stop_editor;

graph_editor_state graph_editor_state_of(const gr_device *dev)
{
    (void)dev;
    return {};
}

int graph_editor_debug_level() { return 0; }

const std::string &graph_last_recording()
{
    static const std::string none;
    return none;
}

int graph_last_recording_index() { return -1; }

bool graph_editor_command(int id)
{
    return std::find(std::begin(EDITOR_COMMANDS), std::end(EDITOR_COMMANDS), id) != std::end(EDITOR_COMMANDS);
}
