; A call as the last instruction: the subroutine returns to the word after it, where the
; program has ended. A path through JMP Rn, which lint cannot follow, gets no aviso.
        .CODE
        JMPD MAIN
SOMA:   ADDI R1, #1
        RET
LONGE:  JMP  R2
MAIN:   JZD  LONGE
        JSRD SOMA              ; espera: aviso [sai-do-codigo] diz "quando a sub-rotina volta"
        .ENDCODE
