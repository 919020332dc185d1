; every kind of operand of the bundled set
        .code
start:  ldl  r1, tbl      ; value form: low byte of TBL's value
        ldh  r1, tbl      ; high byte
        ldl  r2, #tbl     ; address form: low byte of the address
        ldh  r2, #tbl
        add  r10, r15
        mov  r0, r1
        st   r3, r7       ; source order RS, RA; the word holds RA first
        ld   r4, r2
        out  r2, #1
        in   r5, #0FH
        push r11
        pop  r12
        jmp  r13
        word tbl
        word #tbl
        word #1010B
        ret
        .endcode
        .data
tbl:    db #1234H, #-2
        .enddata
