program kstrictload
    kavu: kstrictload_k()
end
kavu:
function kstrictload_k()
{
    a = 2
    return(a)
}
end
