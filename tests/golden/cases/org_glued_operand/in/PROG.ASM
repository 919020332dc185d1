        .ORG #5, X
A:      NOP
