; descricao: professor.isa
; A loop with the teacher's JMP and BEQ: both take the label as a plain value or address.
        .CODE
INICIO: LDL  R1, #0
LACO:   ADDI R1, #1
        BEQ  #FIM              ; espera: aviso [salto-absoluto]
        JMP  LACO              ; espera: aviso [valor-de-rotulo]
        JMP  #LACO             ; espera: aviso [salto-absoluto]
        JZD  FIM               ; a relative jump: the bare name is right
        JMP  #LACO             ; lint: ignora salto-absoluto
FIM:    HLT
        .ENDCODE
