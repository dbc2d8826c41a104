display foo(1)
display Abs(-1)
display abs(-1)
display abs(1,2)
display round()
display round(1,2,3)
display atan2(1)
display exp()
display abs("a")
display (1+2
display 1+2)
display = "abc
display 1 +
display ()
display sum(1)+sum(2)+sum(3)+sum(4)+sum(5)
display sum(1)+sum(2)+sum(3)+sum(4)+sum(5)+sum(6)
display missing(1, missing(2))
display nosuchname
display c(nosuch)
display d(31feb2020)
