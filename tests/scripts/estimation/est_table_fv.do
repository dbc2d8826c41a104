* Coefficient-table rows of interactions: the cells of a term stand under
* its header (g#c.x, g#h) with their levels as level rows, as a factor's
* levels stand under its name; a term without factors (c.x#c.x) is a row
* of its own; base cells read (base).
set obs 30
generate x = mod(_n*7, 11)
generate g = mod(_n, 3) + 1
generate h = mod(_n, 2)
generate y = x + g + mod(_n*5, 7)/3
matrix b = (1.5, -2, .25, 0, 3, .5, 4, 10)
matrix colnames b = 1.g#c.x 2.g#c.x c.x#c.x 0b.g#0b.h 0b.g#1.h 1.g#1.h x _cons
matrix V = I(8)
matrix V[4, 4] = 0
matrix colnames V = 1.g#c.x 2.g#c.x c.x#c.x 0b.g#0b.h 0b.g#1.h 1.g#1.h x _cons
matrix rownames V = 1.g#c.x 2.g#c.x c.x#c.x 0b.g#0b.h 0b.g#1.h 1.g#1.h x _cons
ereturn post b V, depname(y)
matrix mlout
* After _tobit: the interaction of g with x, then g's own levels.
_tobit y i.g#c.x i.g, ll(3) nolog
display "`: colnames e(b)'"
