; Parti do exemplo tabela.asm: soma as N palavras de TABELA na porta 1.
        .CODE
START:  LDL  R1, #TABELA     ; R1 := address of TABLE (low byte)
        LDH  R1, #TABELA     ;        and its high byte
        LDL  R2, #0         ; R2 := running sum
        LDH  R2, #0
        LDL  R5, #N
        LDH  R5, #N
        LD   R3, R5         ; R3 := N, lido da memoria
        LDL  R0, #0
        LDH  R0, #0
        CMP  R3, R0
        JZD  DONE           ; N = 0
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
N:      DB   #4
TABELA: DB   #10, #20H, #1010B, #-2
        .ENDDATA
