* recall programs that change the data between groups
set obs 6
generate g = 1 + (_n > 2) + (_n > 4)
generate h = g
generate x = _n
sort g h
program define dropvar, byable(recall)
    display "group " _byindex()
    drop h
end
by g h: dropvar
program define dropobs, byable(recall, noheader)
    display "group " _byindex() " of " _N " observations"
    drop if g == 3
end
by g: dropobs
display _N
