        .CODE
        LDL  R4, #N
        LDH  R4, #N
        LD   R3, R4
        LDL  R1, #TABELA
        LDH  R1, #TABELA
        LD   R5, R1
LACO:   SUBI R3, #1
        JZD  FIM
        ADDI R1, #1
        LD   R4, R1
        CMP  R5, R4         ; carry: R5 < R4 sem sinal
        JCD  MAIOR
        JMPD LACO
MAIOR:  MOV  R5, R4
        JMPD LACO
FIM:    OUT  R5, #1
        HLT
        .ENDCODE
        .DATA
N:      DB   #1
TABELA: DB   #0
        .ENDDATA
