        .ORG #FFFFH
X:      DB #1, #2, #3
