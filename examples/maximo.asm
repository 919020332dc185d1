; Percorre LIST ate a palavra zero que a fecha. R5 guarda a maior palavra
; vista, comparando sem sinal, e R6 conta as palavras negativas com sinal;
; R5 vai para a porta 1 e R6 para a porta 2 (FFFBH e 2 para a lista
; abaixo). Os dados ficam em 0020H; PTR guarda o endereco de LIST.
        .CODE
START:  LDL  R1, PTR        ; R1 := PTR, o endereco de LIST
        LDH  R1, PTR
        LDL  R0, #0         ; R0 := 0, para comparar
        LDH  R0, #0
        MOV  R5, R0         ; R5 := 0, a maior palavra ate aqui
        MOV  R6, R0         ; R6 := 0, quantas palavras negativas
NEXT:   LD   R4, R1         ; R4 := a proxima palavra de LIST
        CMP  R4, R0
        JZD  DONE           ; uma palavra zero fecha a lista
        JND  NEG            ; negativa, com sinal
        JMPD MAX
NEG:    ADDI R6, #1
MAX:    CMP  R4, R5         ; empresta um (C = 1) quando R4 < R5 sem sinal
        JCD  SKIP
        MOV  R5, R4         ; uma nova maior palavra
SKIP:   ADDI R1, #1
        JMPD NEXT
DONE:   OUT  R5, #1
        OUT  R6, #2
        HLT
        .ENDCODE
        .ORG #20H
        .DATA
PTR:    DB   #LIST          ; o endereco de LIST
LIST:   DB   #300, #-5, #7FFFH, #12, #-300, #0
        .ENDDATA
