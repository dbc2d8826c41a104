* byable programs: recall runs once per group, onecall once for all
set obs 6
generate g = 1 + (_n > 2) + (_n > 5)
generate x = _n * 10
sort g
program define perg, byable(recall)
    display "group " _byindex() " of `_byvars': obs " _byn1() "-" _byn2() ", last call " _bylastcall() ", _by() " _by()
    display "  marker `_byindex' holds " `_byindex'[_byn1()] ", rc0 '`_byrc0''"
    inner
end
program define inner
    display "  inner program: _by() " _by() " _byindex() " _byindex()
end
by g: perg
display _by() _byindex() _byn1() _byn2() _bylastcall()
display c(k)
* noheader, and a group that fails: without rc0 the loop stops, with rc0 it goes on
program define failing, byable(recall, noheader)
    display "group " _byindex()
    exit (_byindex() == 2) * 459
end
by g: failing
by g, rc0: failing
* onecall: one call with the whole dataset, rc0 passed in _byrc0
program define once, byable(onecall)
    display "_by() " _by() " _byindex() " _byindex() " _byn2() " _byn2() " vars `_byvars' rc0 '`_byrc0'' args `0'"
end
by g, rc0: once a b
bysort g (x): once
* a program that is not byable
program define plain
    display "plain"
end
by g: plain
