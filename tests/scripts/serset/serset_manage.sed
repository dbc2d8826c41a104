s|^fd=[0-9]* fn=.*|fd=FD fn=FILE|
