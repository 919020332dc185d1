; Conta de 5 ate 1 na porta 1 e para. JZD salta quando a ultima conta deu
; zero; JMPD volta ao inicio do laco. Os dois sao saltos relativos: o
; montador calcula a distancia ate o rotulo.
        .CODE
INICIO: LDL  R1, #5         ; R1 := 5, o contador
        LDH  R1, #0
LACO:   OUT  R1, #1         ; mostra o contador
        SUBI R1, #1         ; R1 := R1 - 1
        JZD  FIM            ; chegou a zero: acabou
        JMPD LACO           ; senao, mais uma volta
FIM:    HLT
        .ENDCODE
