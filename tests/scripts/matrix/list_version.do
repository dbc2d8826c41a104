* matrix list at the current version goes through _matrix_cmds and must
* print what the built-in listing of version 10 prints: each listing below
* is followed by the same one under version 10.
matrix A = (1, 2.5, -3 \ 4, ., 6)
matrix list A
version 10: matrix list A
matrix S = (4, 1, 2 \ 1, 5, 3 \ 2, 3, 6)
matrix rownames S = a b c
matrix colnames S = a b c
matrix list S
version 10: matrix list S
matrix list S, nohalf
version 10: matrix list S, nohalf
matrix E = (1, 2, 3 \ 4, 5, 6)
matrix rownames E = r:one r:two
matrix colnames E = eq1:x eq1:_cons eq2:1b.g
matrix list E, noblank format(%6.2f) title(With equations)
version 10: matrix list E, noblank format(%6.2f) title(With equations)
matrix li E, noheader nonames
version 10: matrix li E, noheader nonames
matrix l A, title("a quoted title")
version 10: matrix l A, title("a quoted title")
* Errors are those of the listing.
capture noisily matrix list nosuch
capture noisily version 10: matrix list nosuch
capture noisily matrix list A, format(%q)
capture noisily version 10: matrix list A, format(%q)
* Other words the kernel does not know are refused.
capture noisily matrix nosuchword A
display _rc
* Inside an r-class program, return() names that program's pending results,
* also when the listing goes through _matrix_cmds.
program define listpending, rclass
	matrix P = (1, 2 \ 3, 4)
	matrix rownames P = a b
	return matrix P = P
	matrix list return(P)
	version 10: matrix list return(P)
	capture noisily matrix list return(nosuch)
end
listpending
capture noisily matrix list return(P)
* Interaction elements are shown by their whole term, as column headings and
* as row labels (they have no single variable name).
matrix I = (1, 2, 3 \ 4, 5, 6)
matrix colnames I = 1b.a#2.b c.x#c.z eq2:3o.a#2b.b
matrix rownames I = 1.a#1b.b r:3o.g#co.x
matrix list I
