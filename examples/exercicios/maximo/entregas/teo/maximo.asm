; maximo: a maior das N palavras de TABELA, como numeros com sinal, na porta 1.
        .CODE
INICIO: LDL  R4, #N
        LDH  R4, #N
        LD   R3, R4         ; R3 := N, quantas faltam
        LDL  R1, #TABELA
        LDH  R1, #TABELA
        LD   R5, R1         ; R5 := a primeira, a maior ate agora
LACO:   SUBI R3, #1
        JZD  FIM            ; nenhuma falta
        ADDI R1, #1
        LD   R4, R1
        CMP  R5, R4         ; R5 - R4: N xor V diz R5 < R4
        JVD  ESTOUROU
        JND  MAIOR          ; sem estouro, N diz R5 < R4
        JMPD LACO
ESTOUROU: JND LACO          ; com estouro, N diz R5 > R4
MAIOR:  MOV  R5, R4
        JMPD LACO
FIM:    OUT  R5, #1
        .ENDCODE
        .DATA
N:      DB   #1
TABELA: DB   #0
        .ENDDATA
