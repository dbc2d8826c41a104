// The label language command.
#pragma once

// label language [name] [, new copy rename delete], read from the global
// command line; without a name the report of the languages.
int label_language();
int label_language_list();
