* Kavu objects whose names hold letters beyond ASCII are reached by
* kavu describe, rename, drop and which like any other: the name rule
* counts characters and takes letters of every script
kavu
é = 1
ñame2 = 2
real scalar fé() return(3)
ééééééééééééééééééééééééééééééé = 4
kavu describe é ééééééééééééééééééééééééééééééé fé()
kavu rename é e2
kavu rename fé() g()
kavu rename ñame2 ñ
kavu drop ñ ééééééééééééééééééééééééééééééé
kavu which fé()
kavu describe
/* still refused: a first character that is no letter, a sign that is none */
kavu rename e2 €x
kavu rename e2 1x
kavu drop €x
kavu which 9x()
end
