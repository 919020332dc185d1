" Filetype detection for z7 assembly sources: every .asm file, which Vim alone would take
" for another assembler's. The syntax of the bundled set is syntax/z7.vim beside it.
autocmd BufRead,BufNewFile *.asm,*.ASM set filetype=z7
