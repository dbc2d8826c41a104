display r(nosuch), e(sample)
display "[" r(nosuch) "]"
display e(nosuch)
display return(nosuch) s(nosuch)
display r(bad.name)
