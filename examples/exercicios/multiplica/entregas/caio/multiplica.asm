        .CODE
        LDL  R4, #A
        LDH  R4, #A
        LD   R1, R4
        ADDI R4, #1
        LD   R2, R4
        LDL  R3, #0
        LDH  R3, #0
        LDL  R0, #0
        LDH  R0, #0
LACO:   CMP  R2, R0
        JZD  FIM
        ADD  R3, R1
        SUBI R2, #1
        JMPD LACO
FIM:    LDL  R7, #PROD
        LDH  R7, #PROD
        ST   R3, R7
        OUT  R3, #2
        HLT
        .ENDCODE
        .DATA
A:      DB   #0
B:      DB   #0
PROD:   DB   #0
        .ENDDATA
