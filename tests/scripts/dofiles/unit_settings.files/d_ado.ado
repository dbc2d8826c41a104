program d_ado
    global IN "ran"
end
#delimit ;
