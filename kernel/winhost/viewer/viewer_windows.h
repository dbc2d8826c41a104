// The Viewer's windows as other parts of the window layer reach them. This
// build has no Viewer windows yet: every operation finds none.
#pragma once

// Closes every Viewer window.
void viewer_close_all();
