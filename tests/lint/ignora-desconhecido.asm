; Names in the comments that silence avisos that are no aviso's id: they silence nothing,
; and the aviso on the comment names the ids nearest to them.
; espera: aviso [ignora-desconhecido] col 96 ajuda "constante-em-salto" ; lint: ignora-arquivo constante-em-salt
        .CODE
LACO:   SUBI R1, #1
        JZD  #1                ; espera: aviso [constante-em-salto] col 14
        JMPD #-3               ; espera: aviso [ignora-desconhecido] col 112 ; lint: ignora constante-em-salto nenhum
        HLT
        .ENDCODE
