program define greet
  display "greet runs"
  helper
end
program define helper
  display "private helper of greet"
end
