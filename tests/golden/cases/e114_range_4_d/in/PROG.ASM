        ADDI R1, #16
