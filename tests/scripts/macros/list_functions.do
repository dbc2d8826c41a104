local A a b a c b a
local x : list uniq A
display "[`x']"
local x : list dups A
display "[`x']"
local x : list sort A
display "[`x']"
local x : list sizeof A
display "[`x']"
local Q `"z "b c" `"q"x"' a"'
local x : list sort Q
display `"[`x']"'
local S a   "b c"   d
local x : list retokenize S
display `"[`x']"'
local x : list retok S
display `"[`x']"'
local C `"`"b c"' d `"e"f"'"'
local x : list clean C
display `"[`x']"'
local A a b a
local B a c
local x : list A | B
display "[`x']"
local x : list A & B
display "[`x']"
local x : list A - B
display "[`x']"
local x : list A in B
display "[`x']"
local x : list B in A
display "[`x']"
local A a b
local B b a
local x : list A == B
display "[`x']"
local x : list A === B
display "[`x']"
local x : list A == A
display "[`x']"
local x : list posof "b" in A
display "[`x']"
local x : list posof "z" in A
display "[`x']"
local x : list posof "b" in undefined
display "[`x']"
local x : list posof b in A
local x : list posof "b" A
local x : list e1 == e2
display "[`x']"
local x : list e1 === e2
display "[`x']"
local x : list e1 in e2
display "[`x']"
local x : list uniq e1
display "[`x']"
local x : list sizeof e1
display "[`x']"
local x : list e1 | A
display "[`x']"
global G g1 g2
local y g2 y1
local x : list global(G) | y
display "[`x']"
local x : list local y - global G
display "[`x']"
local x : list A + B
local x : list uniq A extra
local x : list A |
local x : list nosuchword A
local x : list sizeof
