tempname a b
display "`a' `b'"
tempvar v
display "`v'"
tempname 1x
display "`1x'"
tempname abcdefghijklmnopqrstuvwxyzabcde
display "`abcdefghijklmnopqrstuvwxyzabcde'"
tempname abcdefghijklmnopqrstuvwxyzabcdef
local t : tempvar
display "`t'"
tempfile f g
display regexm("`f'", "^/.*\.tmp$") " " ("`f'" != "`g'")
local src a b c
gettoken f rest : src
display "[`f'][`rest']"
local src `""a b" c"'
gettoken f rest : src, qed(q)
display "[`f'][`rest'][`q']"
gettoken f : src, quotes
display `"[`f']"'
local src (a b) c
gettoken f rest : src, match(p) qed(q)
display "[`f'][`rest'][`p'][`q']"
local src (a "b)" [c]) d
gettoken f rest : src, match(p)
display `"[`f'][`rest'][`p']"'
local src (a b c
gettoken f rest : src, match(p) qed(q)
display "[`f'][`q']"
local src (a b] c
gettoken f rest : src, match(p)
local src x,y
gettoken f rest : src, parse(",")
display "[`f'][`rest']"
gettoken f rest : rest, parse(",")
display "[`f'][`rest']"
global G g1 g2
gettoken (global) H (local) rest : (global) G
display "[$H][`rest']"
gettoken f rest : nosuch, qed(q)
display "[`f'][`rest'][`q']"
gettoken f rest src
gettoken f rest : src extra
gettoken f rest : src, nosuchoption
gettoken (other) f : src
local 1 x
local 3 z
args a b c
display "[`a'][`b'][`c']"
local nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn 1
tempname nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
args a nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
gettoken nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn : src
local r : strlen local nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
local r : list sizeof nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
