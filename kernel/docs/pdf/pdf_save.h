// Saving a PDF document to a file whole.
#pragma once
#include <hpdf.h>

#include <string>

// Writes doc to path through a new file beside it, which replaces path only
// once every byte is written and the file closed, so that a failed save
// (a full disk, a write error) leaves a file of that name as it was and no
// new one. path is a local path. With breakable set the window system is
// polled while the document is written, and a Break ends the save the same
// way. 0; 2 when the new file cannot be made; 1 when the document or a
// write fails; 3 after a Break.
int pdf_save_whole(HPDF_Doc doc, const std::string &path, bool breakable);
