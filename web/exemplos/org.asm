; A armadilha do .ORG no codigo: a imagem HEX guarda as linhas de codigo
; na ordem do fonte, palavra 0, 1, 2..., quaisquer que sejam os enderecos.
; Depois do .ORG #10H, o HLT tem o endereco 0010, mas e a palavra 0003 da
; imagem. Veja as duas vistas da aba Memoria e o aviso fora-de-posicao.
        .CODE
INICIO: LDL  R1, #7
        OUT  R1, #1
        JMPD FIM            ; o salto vai ao endereco 0010
        .ORG #10H
FIM:    HLT
        .ENDCODE
