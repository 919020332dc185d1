; Multiplica as palavras A e B com a sub-rotina MULT, guarda o produto em PROD
; e o escreve na porta 2. MULT devolve R1 * R2 em R3 somando R1 a R3, R2
; vezes (R2 nao pode ser 0); guarda o R2 de quem chama na pilha com PUSH e
; POP, e RET volta para a palavra depois do JSRD.
        .CODE
START:  JMPD MAIN           ; a sub-rotina vem primeiro, entao a chamada salta para tras
MULT:   PUSH R2             ; guarda o R2 de quem chama
        LDL  R3, #0         ; R3 := 0, o produto ate aqui
        LDH  R3, #0
AGAIN:  ADD  R3, R1
        SUBI R2, #1
        JZD  BACK           ; R2 chegou a zero
        JMPD AGAIN
BACK:   POP  R2
        RET
MAIN:   LDL  R1, A          ; R1 := A, o byte baixo
        LDH  R1, A          ;          e o byte alto
        LDL  R2, B          ; R2 := B
        LDH  R2, B
        JSRD MULT           ; R3 := R1 * R2
        LDL  R7, #PROD      ; R7 := endereco de PROD
        LDH  R7, #PROD
        ST   R3, R7         ; PROD := R3
        OUT  R3, #2
        HLT
        .ENDCODE
        .DATA
A:      DB   #300
B:      DB   #7
PROD:   DB   #0
        .ENDDATA
