*! version 1.2.3  01jan2024
* a comment that which leaves out
*! second version line
program define myc
    display "myc ran"
end
