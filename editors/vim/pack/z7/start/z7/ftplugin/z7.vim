" Filetype plugin for z7 assembly sources: ";" opens a comment, and :make runs t7tool
" lint on the file (compiler/t7tool.vim), so that :copen lists its findings.
if exists("b:did_ftplugin")
  finish
endif
let b:did_ftplugin = 1

setlocal commentstring=;\ %s
compiler t7tool
let b:undo_ftplugin = "setlocal commentstring< makeprg< errorformat<"
