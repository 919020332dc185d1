; trabalho do lucas
        .code
comeco: ldl  r0, #0
        ldh  r0, #0
        ldl  r5, #n
        ldh  r5, #n
        ld   r6, r5             ; quantos
        ldl  r7, #tabela
        ldh  r7, #tabela

        mov  r8, r0             ; total
volta:  cmp  r6, r0
        jzd  acabou
        ld   r5, r7
        add  r8, r5
        addi r7, #1h
        subi r6, #0001b
        jmpd volta
acabou: out  r8, #1
        hlt
        .endcode
        .data
n:      db   #3
tabela: db   #1, #2, #3
        .enddata
