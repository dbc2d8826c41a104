version
version 7
version
version 8
version 7, missing
version
vers 15.1
version 15.2
version 16
version 0.9
version 1
version 15.
version
version 9: display c(version)
version
version 9: bogus_command
version
version abc
version 12 junk
version 12, born(31 Feb 2020)
version 12, bogus
program define vprog
    version 10
    display c(version)
end
vprog
version
if 0 {
    version 3: display "not run"
}
