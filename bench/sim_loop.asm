; The simulator's benchmark: a loop without end over the 16 words of BUF, each turn a load,
; a sum with its flags, a store, two counters with their flags and the two jumps; every
; 16 turns the pointers are set again. bench/sim_bench.sh runs it to a step limit.
        .CODE
START:  LDL  R1, #BUF       ; R1 := address of BUF
        LDH  R1, #BUF
        LDL  R3, #16        ; R3 := words left in this pass
        LDH  R3, #0
LOOP:   LD   R4, R1         ; R4 := the next word
        ADD  R2, R4         ; R2 := running sum
        ST   R2, R1         ; the word := the sum so far
        ADDI R1, #1
        SUBI R3, #1
        JZD  START          ; the pass is over: again from the start
        JMPD LOOP
        .ENDCODE
        .DATA
BUF:    DB   #1, #2, #3, #4, #5, #6, #7, #8, #9, #10, #11, #12, #13, #14, #15, #16
        .ENDDATA
