* once freezes a memory setting until the program ends
set niceness 5, once
set niceness 6
set niceness 5
* permanently and once may not be combined
set segmentsize 32m, permanently once
set segmentsize 32m, perm once
* permanently from four letters; other options are refused
set adosize 500, perm
set adosize 500, per
set adosize 500, permanently
set adosize 500, once
set update_query on
set fastscroll off, permanently
set fastscroll on, nopermanently
