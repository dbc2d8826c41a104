* Arrdropel empties an array element that a subscript reached. A
* reference that ends at a member of an object, or at a global, is not an
* array element: it is refused and the member stays.
global S_ADO "clsdir;BASE"
.o = .am.new
.g = 5
foreach r in o.x o.s o.cw g o.arr o {
    capture noisily .`r'.Arrdropel
    display "`r': " _rc
}
display "[`.o.x'] [`.o.s'] [`.o.cw'] [`.g'] [`.o.arr.arrnels']"
.o.x = 7
display "[`.o.x']"
* Elements: the last one lowers the count, an empty one says so.
.o.arr[2].Arrdropel
display "`.o.arr.arrnels' [`.o.arr[2]']"
.o.arr[2].Arrdropel
.o.arr[3].Arrdropel
display "`.o.arr.arrnels'"
.o.arr[7].Arrdropel
display "`.o.arr.arrnels' [`.o.arr[1]']"
