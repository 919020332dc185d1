X:      ADDI R1, X
