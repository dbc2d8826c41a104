* row and column names, equations and prefixes, and the macro functions
matrix input A = (1, 2, 3 \ 4, 5, 6 \ 7, 8, 9)
local r : rownames A
display "`r'"
local c : colfullnames A
display "`c'"
matrix colnames A = y:L1.x2 y:x3 _cons
local c : colfullnames A
display "`c'"
local c : colnames A
display "`c'"
local c : coleq A
display "`c'"
local c : coleq A, quoted
display `"`c'"'
local c : colfullnames A, quoted
display `"`c'"'
* a single name repeats; each row keeps its equation
matrix roweq A = eq1 eq2
local r : rowfullnames A
display "`r'"
matrix rownames A = x
local r : rowfullnames A
display "`r'"
matrix roweq A = e
local r : rowfullnames A
display "`r'"
* a full element repeats whole; an equation-only form keeps the names
matrix rownames A = a:b
local r : rowfullnames A
display "`r'"
matrix rownames A = z: w:
local r : rowfullnames A
display "`r'"
* too many names: nothing changes
matrix colnames A = a b c d
local c : colfullnames A
display "`c'"
matrix colnames A =
local c : colfullnames A
display "`c'"
* factor levels, interactions and operators
matrix colnames A = 1b.g 2.g 3o.g
local c : colnames A
display "`c'"
matrix colnames A = 1.a#2.b 1.a*x "Wald test"
local c : colnames A
display `"`c'"'
matrix colnames A = 1.a#2.a x y
matrix colnames A = L2D.gdp S12.gdp L.gdp
local c : colnames A
display "`c'"
* prefixes belong to equations
matrix roweq A = a b c
matrix rowprefix A = p1 _ p3
local r : rowprefix A
display "`r'"
matrix rowprefix A = _ q2
local r : rowprefix A
display "`r'"
matrix roweq A = e
matrix rowprefix A = p1 _ p3
local r : rowprefix A
display "`r'"
matrix rowprefix A = abcdefghijklmnopqrstuvwxyzabcdefabcdefghijklmnopqrstuvwxyzabcdefabcdefghijklmnopqrstuvwxyzabcdefabcdefghijklmnopqrstuvwxyzabcdefabcdefghijklmnopqrstuvwxyzabcdefabcdefghijklmnopqrstuvwxyzabcdefabcdefghijklmnopqrstuvwxyzabcdefabcdefghijklmnopqrstuvwxyzabcdefabcdefghijklmnopqrstuvwxyzabcdefabcdefghijklmnopqrstuvwxyzabcdef
* positions of elements and equations
matrix colnames A = y:x1 y:x2 z:x3
local n : colnumb A x2
display "`n'"
local n : colnumb A z:x3
display "`n'"
local n : colnumb A nope
display "`n'"
local n : colnumb A z:
display "`n'"
local n : coleqnumb A z
display "`n'"
local n : coleqnumb A #3
display "`n'"
local n : colsof A
display "`n'"
local n : colnfreeparms A
display "`n'"
local n : colnlfs A
display "`n'"
local c : colvarlist A
display "`c'"
local c : collfnames A
display "`c'"
local c : colnames (A)
display "`c'"
local c : colnames (A), quoted
local c : colnames r(A)
local c : colnames e(A
local c : colnames nosuch
