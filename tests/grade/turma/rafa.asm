; Soma com o ponteiro no fim da tabela, de tras para a frente.
        .CODE
        LDL  R8, #N
        LDH  R8, #N
        LD   R7, R8          ; quantas
        LDL  R6, #TABELA
        LDH  R6, #TABELA
        ADD  R6, R7          ; uma depois da ultima
        SUB  R9, R9          ; a soma
        SUB  R0, R0
DE_NOVO: CMP R7, R0
        JZD  PRONTO
        SUBI R6, #1
        LD   R5, R6
        ADD  R9, R5
        SUBI R7, #1
        JMPD DE_NOVO
PRONTO: OUT  R9, #1
        HLT
        .ENDCODE
        .DATA
N:      DB   #0
TABELA: DB   #0
        .ENDDATA
