; Subroutines whose PUSH and POP do not balance on a path that reaches RET, and one that
; does. The main program's RET, whose return lint cannot know, gets no aviso.
        .CODE
        JSRD GUARDA
        JSRD SOLTA
        JSRD CERTA
        JSRD MEIO
        HLT
GUARDA: PUSH R1
        ADDI R1, #1
        RET                    ; espera: aviso [pilha-desbalanceada] col 9 diz "a linha 9 (PUSH R1) empilha"
SOLTA:  POP  R2
        RET                    ; espera: aviso [pilha-desbalanceada] diz "1 palavra a menos"
CERTA:  PUSH R1
        PUSH R2
        POP  R2
        POP  R1
        RET
MEIO:   PUSH R1
        JZD  PULA
        POP  R1
        RET
PULA:   RET                    ; espera: aviso [pilha-desbalanceada] diz "a linha 19 (PUSH R1) empilha"
        .ENDCODE
