numlist "1/3 5(2)9"
display r(numlist)
numlist "10/1"
display r(numlist)
numlist "10[-3]1 0(5)10"
display r(numlist)
numlist "1 3 to 9, 2 4:8"
display r(numlist)
numlist "0(.1)1"
display r(numlist)
numlist `"-1.5/1 1e2"'
display r(numlist)
numlist 4/6
display r(numlist)
numlist "3 1 2", sort
display r(numlist)
numlist "0/5", range(>=0 <=5) integer
display r(numlist)
numlist "1 . 3", missingokay
display r(numlist)
numlist "3 2 1", descending
display r(numlist)
numlist "", min(0)
display "[" r(numlist) "]"
numlist "3:9"
numlist "1/3,"
numlist "a b"
numlist ""
numlist "1 2 3", max(2)
numlist "3 2 1", ascending
numlist "0/5", range(>0)
numlist "1(.5)3", int
numlist "1 . 3"
numlist "7/8"
numlist "1/3", min(5) max(3)
numlist "1/3", max(3000)
numlist "1/3", min(x)
numlist "1/3", range(>0 >1)
numlist "1/3", range(=1)
numlist "1/3", bogus
numlist "unclosed
numlist "1/3" if 1
display "[" r(numlist) "]"
