* Plug-ins reach the dataset, macros, scalars and matrices through the
* callback table; a major-1, a major-2 and a major-3 plug-in differ in the
* string and matrix-element slots.
local dir : environment KORVA_TEST_PLUGIN_DIR
global S_ADO `"$S_ADO;`dir'"'
program define q1, plugin
program define q2, plugin
program define q3, plugin
set obs 4
generate x = _n
generate byte b = 0
* The call's variables, if and in; without a varlist every access by list
* position is out of range (498).
plugin call q3 x if x > 1, sample
plugin call q3 x in 2/3, sample
plugin call q3 x if x/0 > 1, sample
plugin call q3, sample
sort b
capture noisily by b: plugin call q3 x, sample
display _rc
* The write rule of a byte variable: 200 is ".", -5.5 is -5, .c stays .c.
plugin call q3 b, stores
list b in 1/3
* A macro stored empty under "_x" deletes the caller's local x.
local x 5
plugin call q3, setmac _x ""
display "[`x']"
plugin call q3, setmac G hello
plugin call q3, getmac G
display "$G"
capture noisily plugin call q3, setmac "a.b" v
display _rc
plugin call q3, scalar s1 2.5
display s1
* Element (1,2) of a symmetric matrix: majors 1 and 2 change (2,1) as
* well, major 3 makes the matrix full and changes (1,2) only.
plugin call q1, mksym S
plugin call q1, sym S
display S[1,2] " " S[2,1] " " S[2,2]
plugin call q3, mksym S
plugin call q3, sym S
display S[1,2] " " S[2,1] " " S[2,2]
* Texts of 300 bytes: majors 1 and 2 cut them at 244, major 3 keeps them.
generate str2045 s = ""
plugin call q2 s, putstr 1 300
display strlen(s[1])
plugin call q3 s, putstr 2 300
display strlen(s[2])
plugin call q3 s, putstr 3 2500
display strlen(s[3])
