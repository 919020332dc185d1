; meu
        .code
comeco: ldl  r0, #0
        ldh  r0, #0         ; meu
        ldl  r4, #n
        ldh  r4, #n
        ld   r3, r4         ; meu
        ldl  r1, #tabela
        ldh  r1, #tabela    ; meu
        mov  r9, r0         ; meu
repete:   cmp  r3, r0
        jzd  saida            ; meu
        ld   r4, r1
        add  r9, r4
        addi r1, #1
        subi r3, #1
        jmpd repete
saida:    out  r9, #1
        hlt
        .endcode
        .data
n:      db   #3
tabela: db   #1, #2, #3
        .enddata
