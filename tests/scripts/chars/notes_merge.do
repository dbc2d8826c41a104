* The characteristics of a file that is appended or merged: its notes go
* after the notes in memory, other characteristics are added where memory
* has none of that name.
set obs 1
gen id = 1
gen y = 5
gen z = 9
char _dta[note0] 4
char _dta[note1] shared note
char _dta[note2] twice
char _dta[note3] twice
char _dta[note4] last
char y[note0] 1
char y[note1] y note
char y[own] using y own
char z[zz] z only in using
char id[keepme] using id
save u
* A note already in memory is not added again; the file's own notes are
* appended in their order, a text the file holds twice twice.
clear
set obs 1
gen id = 1
char _dta[note0] 1
char _dta[note1] shared note
char id[keepme] master id
_append using u
char list
* A count in memory that is no number leaves the notes as they are; with
* nonotes the file's notes are left out.
clear
set obs 1
gen id = 1
gen y = 1
char y[note0] x1
char y[note1] master y
_append using u
char list y[]
clear
set obs 1
gen id = 1
_append using u, nonotes
char list
* Only the variables kept take their characteristics along.
clear
set obs 1
gen id = 1
_append using u, keep(id) nonotes
char list
* A merge that fails applies none of the file's characteristics.
clear
set obs 1
gen id = 1
sort id
_merge id using u
char list
