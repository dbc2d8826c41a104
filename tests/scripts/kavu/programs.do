* Kavu mode inside a program shows no banner; the program's definition ends
* at the first line whose first word is end, so a block opened in a program
* reads the program's remaining lines and then reports the missing end
program define openblock
  kavu
  r = 4
  r
end
capture noisily openblock
display _rc
program define oneline
  kavu: r = 5
  kavu: r + r
end
oneline
