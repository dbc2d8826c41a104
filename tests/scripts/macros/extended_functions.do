local n : word count a "b c" d
display "[`n']"
local n : word count
display "[`n']"
local w : word 2 of a "b c" d
display "[`w']"
local w : word 4 of a b
display "[`w']"
local w : word 0 of a
local w : word 1 a
local s a a
local r : subinstr local s "a" "b"
display "[`r']"
local r : subinstr local s "a" "b", all count(local k)
display "[`r'] [`k']"
local s ab a
local r : subinstr local s "a" "b", word all
display "[`r']"
local r : subinstr local s "" "b"
local r : subinstr local s a "b"
global g xyz
local r : subinstr global g "y" "YY"
display "[`r']"
local t héllo
local n : strlen local t
local u : ustrlen local t
local d : udstrlen local t
display "[`n'] [`u'] [`d']"
local n : strlen local undefined
display "[`n']"
local n : length global g
display "[`n']"
local c : copy global g
display "[`c']"
local n : strlen local t extra
display "[`: dirsep']"
local p : dirsep x
shell mkdir -p dirtest/Sub dirtest/Other && touch dirtest/Alpha.txt dirtest/beta.txt dirtest/Gamma.csv dirtest/x.TXT dirtest/q.txt
local f : dir "dirtest" files "*.txt"
display `"[`f']"'
local f : dir "dirtest" files "?.*"
display `"[`f']"'
local f : dir dirtest dirs "*"
display `"[`f']"'
local f : dir "dirtest" other "*"
display `"[`f']"'
local f : dir "dirtest" files "*", respectcase
display `"[`f']"'
local f : dir "nosuchdir" files "*"
local f : dir "dirtest" folders "*"
local f : dir "dirtest" files ""
local x : nosuchfunction 1
local x : temp
local x : var x
local x : val lab x
local x : environment
local x : regexm "abc" "b"
display "[`x']"
local x : regexs 0
display "[`x']"
local x : regexr "aaa" "a" "b"
display "[`x']"
local x : regexr "aaa" "a" "b" 2
display "[`x']"
local x : regexr "aaa" "a" "b" -1
display "[`x']"
local x : regexr "abc" "x" "y"
display "[`x']"
local x : regexs 0
local x : regexr "aaa" "a" "b" 0
display "[`x']"
local x : r(scalars)
display "[`x']"
local x : e(macros)
display "[`x']"
local x : r(foo)
local x : properties _logit
display "[`x']"
local x : properties _regress
display "[`x']"
local x : properties list
display "[`x']"
program define withprops, properties(svy or)
  display "body"
end
local x : properties withprops
display "[`x']"
local x : properties nosuchprogram
