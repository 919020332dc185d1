" Filetype detection for z7 assembly sources: every .asm file, which Vim alone would take
" for another assembler's. The syntax of the bundled set is syntax/z7.vim beside it.
" Vim's own plugin of that other assembler runs first and marks the buffer as done
" (b:did_ftplugin) with nothing to undo it; the mark is dropped so that ftplugin/z7.vim
" loads.
autocmd BufRead,BufNewFile *.asm,*.ASM unlet! b:did_ftplugin | set filetype=z7
