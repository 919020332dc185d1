; multiplica: PROD := A * B, por MULT, e PROD na porta 2.
        .CODE
INICIO: JMPD PRINC
; MULT: R3 := R1 * R2, somando R1 a R3 R2 vezes; guarda R2 na pilha.
MULT:   PUSH R2
        LDL  R3, #0
        LDH  R3, #0
        LDL  R0, #0
        LDH  R0, #0
DE_NOVO: CMP R2, R0
        JZD  VOLTA
        ADD  R3, R1
        SUBI R2, #1
        JMPD DE_NOVO
VOLTA:  POP  R2
        RET
PRINC:  LDL  R4, #A
        LDH  R4, #A
        LD   R1, R4         ; R1 := A
        ADDI R4, #1         ; B vem logo depois de A (#B seria o numero binario 0)
        LD   R2, R4         ; R2 := B
        JSRD MULT
        LDL  R7, #PROD
        LDH  R7, #PROD
        OUT  R3, #2
        HLT
        .ENDCODE
        .DATA
A:      DB   #0
B:      DB   #0
PROD:   DB   #0
        .ENDDATA
