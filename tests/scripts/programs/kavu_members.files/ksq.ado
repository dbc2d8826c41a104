program define ksq
  kavu: ksq_sq(3)
  ksq_note
end
program define ksq_note
  display "private program of ksq"
end
kavu:
real scalar ksq_sq(real scalar x)
{
    return(x*x)
}
end
