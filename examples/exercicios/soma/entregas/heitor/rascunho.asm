; soma: a soma das N palavras de TABELA, na porta 1.
        .CODE
INICIO: LDL  R0, #0
        LDH  R0, #0         ; R0 := 0, para comparar
        LDL  R4, #N
        LDH  R4, #N
        LD   R3, R4         ; R3 := N, quantas faltam
        LDL  R1, #TABELA
        LDH  R1, #TABELA    ; R1 := o endereco da proxima palavra
        MOV  R2, R0         ; R2 := 0, a soma
LACO:   CMP  R3, R0
        JZD  FIM            ; nenhuma falta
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
