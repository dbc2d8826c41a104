// The confirm command: lets a program verify an assumption (that something
// was typed, that words are names, that matrices, scalars, variables or
// files exist or are free, that a text is a number or a display format) and
// fail with a known return code when it does not hold. It prints nothing
// and changes nothing on success.
#pragma once

// "'<token>' found where <expected> expected" in the error style, the token
// cut to 39 bytes.
void confirm_found_where(const char *token, const char *expected);
