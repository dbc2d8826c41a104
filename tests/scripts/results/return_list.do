* return and sreturn: who may set what, the listings and their layout.
program define foo, rclass
 return scalar a = 5
 return local m "hi"
end
foo
return list
program define bar, rclass
 return scalar a_very_long_name_1 = 1
 return hidden scalar h = 2
 return historical(11.2) local old "x"
 return historical scalar hist = 3
 local t : display _dup(300) "a"
 return local long "`t'"
end
bar
return list
return list, all
set linesize 80
return list
return list a_very_long_name_1 long h
return list nope
return list, bad
return list all
program define notr
  return scalar a = 1
end
notr
program define nots
  sreturn local a 1
end
nots
return clear junk
return dir junk
return junk
program define sp, sclass
  sreturn local a "1"
end
sp
sreturn list
sreturn list, all
program define adder, rclass
  _pctile x, p(50)
  return local r1 "pending"
  return add
end
set obs 4
gen x = _n
adder
return list
* the pending return() of a program that is not r-class never reaches r()
program define keep_r
  _pctile x, p(25)
end
program define outer, rclass
  return scalar kept = 1
  keep_r
end
outer
return list
* return drop and dir answer 9999 without a message
program define dropper, rclass
  return drop a
end
capture dropper
display _rc
capture return dir
display _rc
program define adder2, rclass
  return add extra
end
adder2
