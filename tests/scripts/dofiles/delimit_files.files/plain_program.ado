program define plain_program
  display "the ado-file's program runs"
end
