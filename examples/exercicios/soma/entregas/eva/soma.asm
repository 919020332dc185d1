; Soma de TABELA.
        .CODE
        LDL  R0, #0
        LDH  R0, #0
        LDL  R3, N          ; R3 := N
        LDH  R3, #0
        LDL  R1, #TABELA
        LDH  R1, #TABELA
        MOV  R2, R0
LACO:   CMP  R3, R0
        JZD  FIM
        LD   R4, R1
        ADD  R2, R4
        ADDI R1, #1
        SUBI R3, #1
        JMPD LACO
FIM:    OUT  R2, #1
        HLT
        .ENDCODE
        .DATA
N:      DB   #3
TABELA: DB   #1, #2, #3
        .ENDDATA
