        .CODE
        LDL  R4, #N
        LDH  R4, #N
        LD   R3, R4
        LDL  R1, #TABELA
        LDH  R1, #TABELA
        LDL  R2, #0
        LDH  R2, #0
LACO:   LD   R4, R1
        ADD  R2, R4
        ADDI R1, #1
        SUBI R3, #1
        JZD  FIM
        JMPD LACO
FIM:    OUT  R2, #1
        HLT
        .ENDCODE
        .DATA
N:      DB   #3
TABELA: DB   #1, #2, #3
        .ENDDATA
