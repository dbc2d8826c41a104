program define bad
    syntax `0'
end
bad varlist varlist
bad [if] [if]
bad [fweight] =exp
bad =exp [fweight]
bad [, Opt(foo)]
bad [, N(integer)]
bad bogus
bad [varlist
bad varlist(min=x)
bad varlist(bogus)
bad [, Detail
bad [, [Detail]]
bad , Detail]
bad [aweight aweight]
bad anything(min=2)
bad namelist(min=3 max=2)
bad [in/
