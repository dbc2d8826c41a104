* An autoloaded program that runs its command as u_set does.
program u_ado
    `1'
    global IN "``2''"
end
