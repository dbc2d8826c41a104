// parse and tokenize: splitting a string into the numbered locals 1, 2, ...
// of the running program, and parse's road into the parse engine.
#pragma once
#include <string>
#include <vector>

// Splits text into the numbered locals with the given parsing characters
// (a single blank when empty).
int tokenize_into_locals(const char *chars, const char *text);
// The tokens tokenize_into_locals would store, in order ("" for an empty
// quoted string, which takes its number but stores nothing).
void tokenize_split(const char *chars, const char *text, std::vector<std::string> *out);
// Stores a local of the current level under name (cut to 7 characters
// before version 7, 127 after); empty text stores nothing. 0 or 950.
int local_store(const char *name, const char *text);
// Deletes the locals whose names are decimal numbers not beginning with 0.
void drop_numbered_locals();
