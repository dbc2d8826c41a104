// What the do-file runner and the log commands need from a subsystem that
// is not built yet: the log translators. It answers as the subsystem does
// when the object is absent (no translators).
#pragma once

// log translate, texman, html and webhtml (kinds 1 to 4): the translation
// of KMCL files, which comes with the translators.
int log_translate(int kind);
