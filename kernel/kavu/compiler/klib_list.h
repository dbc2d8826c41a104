// The Kavu library list: the library files found along the ado path.
#pragma once

// Rebuilds the list (setv.kavulibs) from the library files found along the
// ado path; 0.
int klib_index();
