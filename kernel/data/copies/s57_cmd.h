// _s57: the internal test utility for the parts of the dataset store that
// ordinary commands hardly reach: the index sort (sortvar0), the strL value
// store (strL: its list, reference counts and memory counters) and the
// buffered dataset-file stream (ufile: one stream kept between calls). It
// prints raw diagnostic lines and leaves its answers in r().
#pragma once

// Closes the test stream of ufile when one is open (session end).
void s57_stream_close();
