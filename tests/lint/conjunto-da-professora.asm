; descricao: professora.isa
; lint: ignora-arquivo salto-absoluto
; The avisos that read what the instructions do, with a teacher's own names: SOMAK reads
; its field without sign, BYTE loads a value that CARREGA reads as an address, GUARDA has
; no SOLTA before VOLTA, and the run goes past the last instruction into the data.
        .CODE
        SOMAK R1, #-1          ; espera: aviso [constante-sem-sinal] ajuda "TIRAK R1, #1"
        BYTE  R2, TABELA       ; espera: aviso [valor-como-endereco] ajuda "BYTE R2, #TABELA"
        CARREGA R3, R2
        CHAMA #ROTINA
        SEZERO #FIM
        SALTA #FIM
ROTINA: GUARDA R1
        VOLTA                  ; espera: aviso [pilha-desbalanceada]
FIM:    SOMAK R1, #1           ; espera: aviso [sai-do-codigo] diz "onde esta o dado TABELA"
        .ENDCODE
TABELA: DB   #5
