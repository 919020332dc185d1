        ADDI R1, #-8
        ADDI R2, #-3
        SUBI R3, #15
        LDL  R4, #-128
        LDL  R5, #-1
        LDH  R6, #255
        JMPD #-3
        JSRD #-2048
        JZD  #4095
        WORD #-32768
        WORD #65535
        WORD #FFFFFFFFH
D:      DB #-32768, #65535, #-1
