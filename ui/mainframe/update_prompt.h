// The start-up question whether to check for updates now, as a dialog
// over the main window.
#pragma once

// Puts the dialog in place of the terminal's question.
void update_prompt_install();
