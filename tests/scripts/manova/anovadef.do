* anovadef after anova and manova results: the stored column labels, the
* shown order of the design columns, the alt names and levels, a model
* without a constant, large levels under set dp comma, and the
* refusals.
anovadef
quietly input a b x y1 y2
1 5 0.3 2.0 5.0
1 250000000 1.1 3.0 4.5
1 5 0.7 2.5 6.0
1 250000000 1.9 4.0 5.5
2 5 0.2 6.0 5.0
2 250000000 1.4 7.5 6.5
2 5 0.8 6.5 4.0
2 250000000 1.6 7.0 5.5
3 5 0.5 9.0 7.0
3 250000000 1.3 10.5 6.0
3 5 0.9 11.0 8.5
3 250000000 1.7 9.5 7.5
end
* Anova: a factor, its interaction with a continuous variable.
quietly _regress y1 i.a i.a#c.x, AnovaExtras
quietly _reg_to_anova, buildit
anovadef
return list
anovadef, showorder
anovadef, alt
return list
anovadef, alt showorder
anovadef, nosuch
* Manova with two dependent variables; a level of 2.50e+08 prints with a
* period under set dp comma, which is restored afterwards.
quietly _manova y1 y2 = i.a i.b i.a#i.b
set dp comma
anovadef, showorder
anovadef, alt
return list
display 1.5
set dp period
* One dependent variable and no constant: no note, no _cons column.
quietly _manova y1 = i.a, noconstant
anovadef, showorder
anovadef
return list
* After a regression there is no design to list.
quietly _regress y1 x
anovadef
