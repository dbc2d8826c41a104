* constraint: defining, listing, numbering, fetching and dropping
* numbered constraint texts.
constraint define 5 x = y
constraint dir
constraint 1 a = b
constraint 2 c = d
constraint 3   e = f
constraint de 4 g = h
constraint list
constraint list 2 4-5
constraint free
return list
constraint 1999 z = 1
constraint 1998 z = 2
constraint free
display r(free)
constraint get 5
return list
constraint get 6
return list
constraint define 5
constraint list 5
constraint drop 1-3
constraint l
constraint drop _all
constraint list
capture noisily constraint 2000 a = b
capture noisily constraint 0 a = b
capture noisily constraint get 2000
capture noisily constraint get 1 2
capture noisily constraint define x a = b
capture noisily constraint 7 "a = b"
capture noisily constraint junk
