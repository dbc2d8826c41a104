// What the programs area registers at start-up; for the output layer,
// the report of failed log writes and the names of temporary files.
#pragma once

// Its start-up pieces (the installation folder, the system values,
// updates) and shutdown pieces (class instances, the
// temporary files); the class system's start and release when memory is
// set up, and the set profiling handler; the dispatcher's road for class member commands and
// for words that are not built in; the lines of the running program and
// their trace; the file layer's downloads of web addresses and the web
// half of search.
void programs_register();
