; descricao: professor.isa
; lint: ignora-arquivo salto-absoluto
; A teacher's set with absolute jumps: the aviso is silenced in the whole file.
        .CODE
LACO:   ADDI R1, #1
        BEQ  #FIM
        JMP  #LACO
FIM:    HLT
        .ENDCODE
