local s "a b, c(d, e)"
_parse comma lhs rhs : s
display "[`lhs'] [`rhs']"
local s "a {b, c} d"
_parse comma lhs rhs : s
display "[`lhs'] [`rhs']"
_parse comma lhs rhs : s, bindcurly
display "[`lhs'] [`rhs']"
local s "(scatter y x) (line y x, sort) if z>0, title(T)"
_parse expand L G : s
display "`L_n' [`L_1'] [`L_2'] [`G_if'] [`G_op'] [`G_in']"
_parse canon out : L G
display "[`out']"
local s "scatter y x || line y x, sort"
_parse expand L G : s
display "`L_n' [`L_1'] [`L_2'] [`G_if'] [`G_op']"
local s "a b, opt, c d"
_parse expand L G : s
display "`L_n' [`L_1']"
_parse canon out : L G
display "[`out']"
local s "(a) if x if y"
_parse expand L G : s
local s "(a, title(x) mc(red) msize) (b, title(y) nomsize)"
_parse expand L G : s, common(Title() MSize)
display "`L_n' [`L_1'] [`L_2'] [`G_op']"
* a group's own options keep what is not an option name as typed
local s `"(a, "q r" mc(red) msize c>2 d/e) (b, -x title(y))"'
_parse expand L G : s, common(Title() MSize)
display `"`L_n' [`L_1'] [`L_2'] [`G_op']"'
* a group, a global clause or the global options that do not close are refused
foreach s in `"a (b"' `"a "b"' `"(a) if x [y"' `"(a), t("b"' {
    local L_1 old
    capture noisily _parse expand L G : s
    display _rc `" [`L_n'] [`L_1']"'
}
local s "(a) [fw=w]"
_parse expand L G : s, gweight
display "`L_n' [`L_1'] [`G_gw']"
_parse canon out : L G, gweight drop
display "[`out'] [`L_n'] [`G_gw']"
local s "x y, mcolor(red = . blue)"
_parse factor out : s, option(Mcolor)
display "[`out']"
local s "x y, mcolor(red = . blue ...)"
_parse factor out : s, option(Mcolor) n(6)
display "[`out']"
local s "x, p7(a)"
_parse factor out : s, option(Mcolor) n(6)
local s "x, pstar(2 red)"
_parse factordot out : s, n(4)
display "[`out']"
local s "x, pstar(5 red)"
_parse factordot out : s, n(4)
display "[`out']"
local s "x, p1(a) p2(b) p1(c)"
_parse combine out : s
display "[`out']"
local s "x, title(a) other title(b)"
_parse combop out : s, option(Title)
display "[`out']"
_parse combop out : s, option(Title) rightmost
display "[`out']"
local s "a b ..."
_parse expandarg out : s, option(Mcolor) n(5)
display "[`out']"
_parse expandarg out : s, option(Mcolor)
_parse bogus out : s
_parse canon out : nosuch G
_parse comma lhs : s
