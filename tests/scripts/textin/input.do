* input: observations typed, one per line, until end.
input x y
1 2
3 4
end
list
* appending to the variables in memory
input
5 6
end
list
* a new variable for the observations in memory; end leaves the rest missing
input z
7
8
end
list
* a text that is no number asks for the same observation again
drop _all
input x
abc
1
-1.5
1e+5
end
list
* labels: a set made by infile, read with label; new labels with automatic
drop _all
infile byte v:yn using yesno, automatic
drop _all
input byte v:yn
yes
end
drop _all
input byte v:yn, label
yes
no
end
list, nolabel
input w:wl, automatic
maybe
sure
list
list, nolabel
* end at the first prompt leaves the new variables without observations
drop _all
input a b
end
display c(k) " " _N
* strings
do strs
* nothing to input, options, and a do-file that ends before end
drop _all
input
input x, foo
do noend
list
