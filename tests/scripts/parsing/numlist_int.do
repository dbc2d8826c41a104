* Integer number lists, as constraint numbers take them: integers from 1
* to 2000 in every numlist form, or the a-b ranges form. A step of 0 is
* invalid in the integer reader even where the range has one value.
constraint define 1 a = 1
constraint define 2 b = 2
constraint define 3 c = 3
constraint define 5 e = 5
constraint define 6 f = 6
foreach list in "2(0)2" "2[0]2" "1(0)3" "1.0" "1(2)6" "+2 5" "6/5" "1 3:5" "0" "1/2001" "1-3 5" "1- 3, 6" "3-1" "0-3" "1-2001" "1-3x" "1-2000 1" {
    capture noisily constraint list `list'
    display "[`list'] " _rc
}
