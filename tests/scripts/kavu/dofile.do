* Kavu blocks read from do-files and programs
do blocks
kavu: total
kavu: a
kavu: b
do noend
