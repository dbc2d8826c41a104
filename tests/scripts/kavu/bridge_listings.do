* Name listings from Kavu: global macros, scalars of both kinds, matrices,
* local macros, stored results with and without adornment, characteristics
* of an owner and of all owners, refused categories, types and owners,
* and the removal of every characteristic.
global KB_one "1"
global KB_two "2"
scalar kb_n = 1
scalar kb_s = "text"
matrix kb_m = (1)
local kb_local "x"
set obs 1
generate v = 1
char v[note1] first
char v[alpha] second
char _dta[kb_dc] third
kavu
kr_dir("global", "macro", "KB_*")
kr_dir("global", "numscalar", "kb_*")
kr_dir("global", "strscalar", "kb_*")
kr_dir("global", "matrix", "kb_?")
kr_dir("local", "macro", "kb_*")
kr_dir("local", "matrix", "*")
rows(kr_dir("global", "typeusb", "*")), rows(kr_dir("global", "typeusbvlab", "*"))
kr_numscalar("r(N)", 10)
kr_global("r(cmd)", "kavu")
kr_matrix("r(table)", (1, 2))
kr_dir("r()", "numscalar", "*")
kr_dir("r()", "numscalar", "*", 1)
kr_dir("r()", "macro", "c*", 1)
kr_dir("r()", "matrix", "*", 1)
kr_dir("r()", "strscalar", "*")
rows(kr_dir("e()", "numscalar", "*")), cols(kr_dir("e()", "numscalar", "*"))
kr_dir("char", "v", "*")
kr_dir("char", "v", "*", 1)
kr_dir("char", "_dta", "kb*", 1)
kr_dir("char", "a b", "*")
kr_dir("char", "1v", "*")
kr_dir("nosuch", "macro", "*")
kr_dir("global", "nosuch", "*")
kr_dir("global", "macro", 1)
kr_dir("global", "macro", "*", "x")
kr_char_dir()
kr_char_rm()
rows(kr_char_dir()), cols(kr_char_dir())
end
