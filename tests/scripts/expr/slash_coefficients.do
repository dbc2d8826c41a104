* A bare /name is the coefficient _b[/name] when the user's version is 15
* or later, whatever version the running program declares.
matrix b = (2, 7)
matrix colnames b = eq1:price sigma:_cons
ereturn post b
program show14
    version 14
    capture noisily display /sigma
end
program show15
    version 15
    capture noisily display /sigma
end
display /sigma
show14
show15
version 14, user
capture noisily display /sigma
show14
show15
version 15, user
display /sigma
capture noisily version 14: display /sigma
