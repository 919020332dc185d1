; Walks LIST up to its closing zero word. R5 keeps the largest word seen,
; compared as unsigned numbers, and R6 counts the words that are negative as
; signed numbers; R5 goes to port 1 and R6 to port 2 (FFFBH and 2 for the
; list below). The data lies at 0020H; PTR holds the address of LIST.
        .CODE
START:  LDL  R1, PTR        ; R1 := PTR, the address of LIST
        LDH  R1, PTR
        LDL  R0, #0         ; R0 := 0, to compare with
        LDH  R0, #0
        MOV  R5, R0         ; R5 := 0, the largest word so far
        MOV  R6, R0         ; R6 := 0, the count of negative words
NEXT:   LD   R4, R1         ; R4 := the next word of LIST
        CMP  R4, R0
        JZD  DONE           ; a zero word ends the list
        JND  NEG            ; negative as a signed number
        JMPD MAX
NEG:    ADDI R6, #1
MAX:    CMP  R4, R5         ; borrows (carry set) when R4 < R5 as unsigned numbers
        JCD  SKIP
        MOV  R5, R4         ; a new largest word
SKIP:   ADDI R1, #1
        JMPD NEXT
DONE:   OUT  R5, #1
        OUT  R6, #2
        HLT
        .ENDCODE
        .ORG #20H
        .DATA
PTR:    DB   #LIST          ; the address of LIST
LIST:   DB   #300, #-5, #7FFFH, #12, #-300, #0
        .ENDDATA
