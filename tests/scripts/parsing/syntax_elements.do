program define any1
    syntax [anything] [if] [, Detail]
    display `"anything=`anything' if=`if' detail=`detail'"'
end
any1
any1 x = 1 if 1==1
any1 f(a, b) [c d], detail
any1 a (b
any1 a b ]
any1 a (b]
any1 "a b" `"c "d""' e
any1 "open
program define any2
    syntax anything(equalok id="expression") [if]
    display "anything=`anything' if=`if'"
end
any2 x = 1 if 1==1
any2
program define any3
    syntax anything(everything name=what)
    display "what=`what'"
end
any3 x if y in 3
any3 x if y, z
program define nl
    syntax namelist(min=2 max=3) [, Gen(name) Names(namelist local max=2)]
    display "namelist=`namelist' gen=`gen' names=`names'"
end
nl a
nl a b
nl a b c d
nl a 1b
nl a b, gen(g)
nl a b, gen(g h)
nl a b, names(_x y)
nl a b, names(x y z)
program define nm
    syntax [name] [, At(numlist max=1) Steps(numlist >=0 integer)]
    display "namelist=`namelist' at=`at' steps=`steps'"
end
nm one
nm one two
nm , at(5)
nm , at(1 2)
nm , steps(1/3 5)
nm , steps(-1)
nm , steps(1.5)
