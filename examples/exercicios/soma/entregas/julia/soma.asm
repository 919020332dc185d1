; Soma de TABELA (a partir do exemplo do professor)
        .CODE
START:  LDL  R6, #N
        LDH  R6, #N
        LD   R3, R6         ; a contagem
        LDL  R1, #TABELA    ; R1 := address of TABLE (low byte)
        LDH  R1, #TABELA    ;        and its high byte
        LDL  R2, #0         ; R2 := running sum
        LDH  R2, #0
        ADDI R3, #0         ; Z quando N = 0
        JZD  DONE
LOOP:   LD   R4, R1         ; R4 := word at R1
        ADD  R2, R4
        ADDI R1, #1
        SUBI R3, #1
        JZD  DONE           ; leave the loop when the count reaches zero
        JMPD LOOP
DONE:   OUT  R2, #1
        HLT
        .ENDCODE
        .DATA
N:      DB   #0
TABELA: DB   #0
        .ENDDATA
