* gdi serset plots and axis scales: the serset found current stays
* current, formats and keys are checked, natscale and tsnatscale leave r().
drop _all
input x y z str4 s
1 2 3 "ab"
2 . 4 "cd"
3 4 -1 "e"
end
serset create x y z s
serset create x
serset 0
gdi init 6 4 255 255 255
gdi scatter 0 1 2
gdi scatterline 0 1 2
gdi scattervalue 0 1 2 3
gdi scattervalue 0 1 2 3 %9.2f
gdi scattervalue 0 1 2 4 %-8s
capture noisily gdi scattervalue 0 1 2 3 9.2f
display _rc
capture noisily gdi scattervalue 0 1 2 4 %9.2f
display _rc
capture noisily gdi scattervalue 0 1 2 9
display _rc
capture noisily gdi scattervalue 5 1 2 3
display _rc
capture noisily gdi scatterlabel 0 1 2 3
display _rc
capture noisily gdi scatterlabel 0 1 2 3 __key(xyz)
display _rc
gdi scatterweight 0 1 2 3 1
gdi areas 0 1 2 1 3 1 1 1 0 0
capture noisily gdi areas 0 1 2 1 3 1 1 1 0 2x
display _rc
gdi filledcontour 0 3 2 1
gdi linecontour 0 3 2 1 1
gdi pointcloud 0 1 2 0 0 1 1
serset
display r(id)
gdi end
gdi natscale 0 97 1
display r(min) " " r(max) " " r(delta) " " r(n)
gdi natscale 0 97 5
display r(min) " " r(max) " " r(delta) " " r(n)
* the results are ordinary r() results, listed by return list
return list
_natscale 0 97 5
return list
capture noisily gdi natscale 0 97 x
display _rc
capture noisily gdi tsnatscale 1 2 x
display _rc
gdi tsnatscale 0 40 5, daily
display r(n) " " r(min) " " r(max)
return list
