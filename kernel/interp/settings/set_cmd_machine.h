// set handlers that touch the machine rather than the output: maxvar (the
// kernel's variable-sized buffers), the obsolete memory setting, the thread
// count of the parallel loops and the graph renderer.
#pragma once

int set_maxvar();
int set_memory();
int set_processors();
int set_graph_renderer();
// Whether the direct2d graph renderer can be used: the drawing library's
// loader bound all its entry points (its outcome is kept after the first
// load).
bool direct2d_available();

// Kinds of the named objects that hold matrices and their stripes; while
// one exists maxvar cannot change. 1 when one exists.
int set_matrix_objects_exist();
