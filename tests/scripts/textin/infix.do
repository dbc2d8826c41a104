* infix: fixed columns from the command line and from infix dictionaries.
infix id 1-3 str name 4-20 using people
list
_describe
* one column gives a byte variable; columns are shared out among names
infix int x 5 using nums, clear
confirm byte variable x
infix x1-x3 1-6 using nums, clear
list
infix x1-x3 1-7 using nums, clear
display c(k)
* lines of an observation
infix 2 lines a 1:1-2 b 2:1-2 using two, clear
list
infix a 1-2 / b 1-2 using two, clear
list
infix 3 first a 1-2 using two, clear
list
* the column descriptions stop at if and in
infix a 1-1 b 2-2 if b == 2 using two, clear
list
infix a 1-2 in 2/3 using two, clear
list
* long string columns
infix str s 1-3000 using nums, clear
local t : type s
display "`t'"
version 12: infix str s 1-3000 using nums, clear
local t : type s
display "`t'"
* dictionaries: their own lines as data, a named data file, using()
infix using own, clear
list
infix using data, clear
list
infix using data, using(two) clear
list
* failures
infix a 1-2 using nums
infix a 1-2 using nosuch, clear
infix a 1-2, clear
infix a 0-2 using nums, clear
infix a 1 - using nums, clear
infix 40000 lines a 1-2 using nums, clear
infix 2 firstlines a 1-2 using nums, clear
infix 1 first 2 first a 1-2 using nums, clear
infix 1 fir a 1-2 using nums, clear
infix x3-x1 1-3 using nums, clear
infix x1-y3 1-3 using nums, clear
infix 1 lines a 2:1-2 using nums, clear
infix using bad, clear
infix using empty.dct, clear
infix using nobrace, clear
infix using missing, clear
infix using missing, using(nums) clear
list
display c(k)
