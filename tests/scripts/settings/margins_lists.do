* The margins variable lists take stripe terms, each written back in its
* canonical form; a word that is no term, and the kinds of term the lists
* refuse, change nothing.
program show
    display "at [" c(marginsatvars) "] dx [" c(marginsdxvars) "] m [" c(marginsmvars) "] re [" c(marginsrevars) "]"
end
program fill
    set marginsatvars x1 L.x1 L2D.gdp
    set marginsdxvars 1.f 2b.g
    set marginsmvars co.x
    set marginsrevars y
    show
    foreach t in "i.f" "1.f#2.g" "x1#c.y" "x1*y" "e.y" "M1[school>class]" "var(e.y)" {
        capture noisily set marginsatvars `t'
        display "  `t' -> " _rc
    }
    capture noisily set marginsrevars
    display "  (nothing) -> " _rc
    show
end
fill
show
