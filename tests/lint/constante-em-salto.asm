; Relative jumps by a constant: the constant is the distance, not the target.
        .CODE
INICIO: LDL  R1, #3
LACO:   SUBI R1, #1
        JZD  #2                ; espera: aviso [constante-em-salto] col 14 ajuda "JZD FIM"
        JMPD #-3               ; espera: aviso [constante-em-salto] ajuda "JMPD LACO"
        JMPD #-1               ; lint: ignora constante-em-salto
FIM:    HLT
        JMPD #-2               ; LINT: IGNORA CONSTANTE-EM-SALTO
ACH:    JZD  #ACH              ; espera: aviso [nome-lido-como-numero] ; espera: aviso [salto-fora-da-imagem]
        .ENDCODE
