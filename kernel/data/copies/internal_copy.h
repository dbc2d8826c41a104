// What preserve and snapshots share: the internal save of a copy to a
// temporary file, its reload, and the putting back of the dataset's file
// identity (S_FN, S_FNDATE and the title name) as it was recorded.
#pragma once

// Saves the data (replace, label, orphans and all, the default release) to
// the file named, with only errors shown and the recent-files marker at
// -2. 0 or the save's code.
int internal_copy_save(const char *file);

// Empties the dataset and loads the file named, a second time when the
// first load fails, with nothing shown and the recent-files marker at -2.
// After a second failure the message (failed_kmcl, in the error style) is
// shown and the dataset emptied again. 0 or the load's code.
int internal_copy_load(const char *file, const char *failed_kmcl);

// Deletes S_FN and S_FNDATE and empties the title name, then sets S_FN and
// the title name from file and S_FNDATE from date (each when not empty).
void internal_copy_identity(const char *file, const char *date);
