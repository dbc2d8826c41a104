* char rename moves characteristics; clashes need replace.
set obs 1
generate a = 1
generate b = 2
generate c = 3
char a[x] from a
char a[y] also from a
char b[x] b's own
char rename a b
char list
char rename a b, replace
char list
char rename a a
char rename b
char rename a b c
char rename a b, repl
char rename a b if 1
* Listing lines: a long owner and name move the text to the next line, a
* long text is cut to the line.
generate abcdefghijkl = 1
char abcdefghijkl[abcdefghijklm] moved to the next line
char abcdefghijkl[abcdefghijkl] stays on the line
char abcdefghijkl[t] `=80*"x"'
char list abcdefghijkl[]
set linesize 60
char list abcdefghijkl[t]
* The longest text: 67,783 bytes; one more fails and keeps the old text.
local long = 67783*"a"
char _dta[big] `long'
display length(`"`: char _dta[big]'"')
char _dta[big] `long'b
display length(`"`: char _dta[big]'"')
char _dta[big] "`long'"
display length(`"`: char _dta[big]'"')
