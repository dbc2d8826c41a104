// Business calendars loaded as named objects (kind 61).
#pragma once

// Sets the internal pointers of a business-calendar payload after its bytes
// have been read back from the store's swap file.
void bcal_layout(void *calendar);
