; Soma duas palavras da memoria e mostra o resultado na porta 1.
; LDL e LDH carregam a metade baixa e a metade alta de um registrador;
; sem #, o nome de um rotulo da o seu VALOR (o primeiro DB).
        .CODE
INICIO: LDL  R1, PARC1      ; R1 := PARC1 (byte baixo)
        LDH  R1, PARC1      ;             (byte alto)
        LDL  R2, PARC2      ; R2 := PARC2
        LDH  R2, PARC2
        ADD  R1, R2         ; R1 := R1 + R2
        OUT  R1, #1         ; a soma vai para a porta 1
        HLT
        .ENDCODE
        .DATA
PARC1:  DB   #1200          ; primeira parcela
PARC2:  DB   #34            ; segunda parcela
        .ENDDATA
