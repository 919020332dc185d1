; Sums the four words of TABLE into R2 and writes the sum to port 1.
        .CODE
START:  LDL  R1, #TABLE     ; R1 := address of TABLE (low byte)
        LDH  R1, #TABLE     ;        and its high byte
        LDL  R2, #0         ; R2 := running sum
        LDH  R2, #0
        LDL  R3, COUNT      ; R3 := number of words, taken from COUNT
        LDH  R3, #0
LOOP:   LD   R4, R1         ; R4 := word at R1
        ADD  R2, R4
        ADDI R1, #1
        SUBI R3, #1
        JZD  DONE           ; leave the loop when the count reaches zero
        JMPD LOOP
DONE:   OUT  R2, #1
        HLT
        .ENDCODE
        .DATA
COUNT:  DB   #4
TABLE:  DB   #10, #20H, #1010B, #-2
        .ENDDATA
