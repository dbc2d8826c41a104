* Defining, listing and deleting characteristics of the dataset and of variables.
char list
set obs 2
generate longvariablename = 1
generate b = 2
char _dta[one] hello there
char define _dta[two] "  quoted, blanks kept  "
char de longv[note1] `"a "compound" text"'
char longvariablename[x] 1
char list
char list _dta[]
char list b[]
char list _dta[one]
char list _dta[none]
* The same name again replaces the text; no text deletes it.
char _dta[one] replaced
char _dta[two]
char list _dta[]
display `"`_dta[one]'|`longvariablename[note1]'|`b[none]'|`_dta[ one ]'|`_dta[one'"'
local names : char longvariablename[]
display "`names'"
* Malformed names, owners and texts.
char list b
char _dta one
char _dta[]
char _dta[a b] x
char _dta[abcdefghijklmnopqrstuvwxyzabcdefg] x
char nosuch[x] 1
char _dta[q] "unbalanced
char _dta[q] "
char _dta[q] `"x"
char frobnicate _dta[x] 1
* A dropped variable takes its characteristics along.
drop b
generate b = 3
char list b[]
