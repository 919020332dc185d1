; Soma as quatro palavras de TABLE em R2 e escreve a soma na porta 1.
        .CODE
START:  LDL  R1, #TABLE     ; R1 := endereco de TABLE (byte baixo)
        LDH  R1, #TABLE     ;        e o seu byte alto
        LDL  R2, #0         ; R2 := a soma ate aqui
        LDH  R2, #0
        LDL  R3, COUNT      ; R3 := quantas palavras, o valor de COUNT
        LDH  R3, #0
LOOP:   LD   R4, R1         ; R4 := a palavra do endereco R1
        ADD  R2, R4
        ADDI R1, #1
        SUBI R3, #1
        JZD  DONE           ; sai do laco quando a contagem chega a zero
        JMPD LOOP
DONE:   OUT  R2, #1
        HLT
        .ENDCODE
        .DATA
COUNT:  DB   #4
TABLE:  DB   #10, #20H, #1010B, #-2
        .ENDDATA
