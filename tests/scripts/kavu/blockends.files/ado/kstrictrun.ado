program kstrictrun
    kavu: function kstrictrun_k() { q = 1; return(q) }
end
