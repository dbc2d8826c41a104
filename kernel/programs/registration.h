// What the programs area registers at start-up.
#pragma once

// Its start-up pieces (updates) and shutdown pieces (class instances, the
// temporary files); the dispatcher's road for class member commands and
// for words that are not built in.
void programs_register();
