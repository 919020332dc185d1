        ADDI R1, #-9
