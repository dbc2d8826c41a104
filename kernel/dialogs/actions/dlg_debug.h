// The notes of the dialog code: a line in the error style or in the text
// style, and the same shown only while set debug is on.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"

constexpr uint8_t DLG_LEVEL_TEXT = 1;
constexpr uint8_t DLG_LEVEL_ERROR = 3;

inline void dlg_note_text(const std::string &text) { disp_text_at(DLG_LEVEL_TEXT, text); }
inline void dlg_note_error(const std::string &text) { disp_text_at(DLG_LEVEL_ERROR, text); }

// A line in the error style while set debug is on.
inline void dlg_debug(const std::string &text)
{
    if (interp.debug)
        dlg_note_error(text);
}
// A line in the text style while set debug is on.
inline void dlg_debug_text(const std::string &text)
{
    if (interp.debug)
        dlg_note_text(text);
}
