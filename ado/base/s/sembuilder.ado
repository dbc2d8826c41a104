*! sembuilder [FILE]: opens the SEM Builder, with the path diagram FILE
*! (a .krsem file) when one is given. The builder is a window of the
*! desktop program.
program sembuilder
	version 15.1
	_sembuilder `0'
end
