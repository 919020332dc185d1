A:      DB #1, #2
B:      DB A
C:      DB #A
L:
