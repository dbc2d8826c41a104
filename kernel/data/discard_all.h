// Dropping everything loaded from files or built up for programs, so that
// the next use reloads it (the service of discard and of set maxvar).
#pragma once

// In this order: open dialogs; class items, sersets and e(); the hidden
// estimation-sample variable when it lies below the temporary cut point;
// the by-replay records, business calendars, pooled string lists, postfile
// records and held estimation slots; the S_E_ globals; r() and the legacy
// result slots, unused programs and graph windows; the graph layer's
// temporary file; automatically loaded Kavu functions and Java's discard;
// the cache of localised texts and the held-estimation temporary file.
void discard_all();
