" Vim compiler file: t7tool lint over the current z7 source. :make runs
" "t7tool lint DESCRICAO FONTE --uma-linha --cor nunca" and :copen lists each erro and
" aviso at its line and column, its notes and ajuda after " | " in the same entry.
" DESCRICAO is b:z7_descricao or g:z7_descricao, else z7.isa in the current folder.
if exists("current_compiler")
  finish
endif
let current_compiler = "t7tool"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:descricao = get(b:, 'z7_descricao', get(g:, 'z7_descricao', 'z7.isa'))
execute 'CompilerSet makeprg=' . escape('t7tool lint ' . shellescape(s:descricao, 1)
      \ . ' %:S --uma-linha --cor nunca', ' \|"')
" One finding a line: "FONTE:LINHA:COLUNA: erro [101]: ..." or "aviso [id]: ...", the
" column left out where the finding has none; the count at the end is no finding. An
" erro's number is the entry's; an aviso's id, or an erro's without a number, opens the
" text ("[valor-de-rotulo]: ...").
CompilerSet errorformat=%E%f:%l:%c:\ erro\ [%n]:\ %m,
      \%E%f:%l:\ erro\ [%n]:\ %m,
      \%E%f:%l:%c:\ erro:\ %m,
      \%E%f:%l:\ erro:\ %m,
      \%E%f:%l:%c:\ erro\ %m,
      \%E%f:%l:\ erro\ %m,
      \%W%f:%l:%c:\ aviso:\ %m,
      \%W%f:%l:\ aviso:\ %m,
      \%W%f:%l:%c:\ aviso\ %m,
      \%W%f:%l:\ aviso\ %m,
      \%-G%.%#
