; Multiplies the words A and B with the subroutine MULT, stores the product in
; PROD and writes it to port 2. MULT returns R1 * R2 in R3 by adding R1 to R3,
; R2 times (R2 must not be 0); it keeps the caller's R2 on the stack with PUSH
; and POP, and RET returns to the word after the JSRD.
        .CODE
START:  JMPD MAIN           ; the subroutine stands first, so the call goes backward
MULT:   PUSH R2             ; keep the caller's R2
        LDL  R3, #0         ; R3 := 0, the product so far
        LDH  R3, #0
AGAIN:  ADD  R3, R1
        SUBI R2, #1
        JZD  BACK           ; R2 has counted down to zero
        JMPD AGAIN
BACK:   POP  R2
        RET
MAIN:   LDL  R1, A          ; R1 := A, its low byte
        LDH  R1, A          ;          and its high byte
        LDL  R2, B          ; R2 := B
        LDH  R2, B
        JSRD MULT           ; R3 := R1 * R2
        LDL  R7, #PROD      ; R7 := address of PROD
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
