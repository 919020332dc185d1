; A conditional jump as the last instruction: when it does not jump, the run goes on into
; the word of WORD, a datum. A .ORG leaves empty memory between two parts of the code: the
; run crosses it (its words do nothing) to the code after it.
        .CODE
INICIO: LDL  R1, #3
        JMPD LACO
        .ORG #10H
LACO:   SUBI R1, #1            ; espera: aviso [fora-de-posicao]
        JZD  LACO              ; espera: aviso [sai-do-codigo] diz "quando JZD nao salta"
        WORD #1234H
        .ENDCODE
