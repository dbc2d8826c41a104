// Notes and the characteristics of a file being merged or appended. Notes
// are the characteristics note0 (their count as a decimal text) and note1,
// note2, ... of an owner. While a using file's characteristics are read,
// its notes are staged as kind 41 and its other characteristics that the
// data in memory lack as kind 42; char_merge_using then applies or drops
// them, appending the file's notes after those in memory.
#pragma once

// Stages one characteristic of the using file: owner "_dta" or a variable
// of the data in memory (exact name), else ignored.
void char_set_from_file(const char *owner, const char *name, const char *text);
// discard set: drops everything staged. Otherwise applies the staged
// characteristics and, with renumber_notes, appends each owner's staged
// notes (notes_renumber); the staged objects are released either way.
void char_merge_using(int discard, int renumber_notes);
// Appends the staged notes of one owner after its notes in memory, in
// their order, leaving out texts already present, and updates note0.
void notes_renumber(const char *owner);
