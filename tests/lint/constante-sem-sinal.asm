; Negative constants in fields that the instructions read without sign: ADDI adds 15 for
; #-1, OUT writes port 15, SHR shifts 14 bits. LDL takes the bits as they are.
        .CODE
        LDL  R1, #9
        ADDI R1, #-1           ; espera: aviso [constante-sem-sinal] col 18 ajuda "SUBI R1, #1" diz "ADDI soma 15, e nao -1"
        SUBI R1, #-2           ; espera: aviso [constante-sem-sinal] ajuda "ADDI R1, #2"
        SHR  R1, #-2           ; espera: aviso [constante-sem-sinal] ajuda "SHL R1, #2" diz "SHR desloca 14 bits"
        OUT  R1, #-1           ; espera: aviso [constante-sem-sinal] diz "o montador aceita de -8 a 15, e OUT le o campo de 0 a 15"
        ADDI R1, #-1           ; lint: ignora constante-sem-sinal
        LDL  R2, #-1
        ADDI R1, #1
        OUT  R1, #15
        HLT
        .ENDCODE
