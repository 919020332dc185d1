" Vim syntax file for z7 assembly sources
" Written by t7tool grammar from "z7.isa".
" Each token is tried against the rules in the assembler's order of tests; in Vim
" the item defined last wins among those that start at the same place.
if exists("b:current_syntax")
  finish
endif

syntax case match
syntax match z7Name /\v%([^\x09\x0A\x0D\x20\x2C])@4<![^\x09\x0A\x0D\x20\x2C]+%([^\x09\x0A\x0D\x20\x2C])@!/
syntax match z7AddressRef /\v%([^\x09\x0A\x0D\x20\x2C])@4<!%x23[^\x09\x0A\x0D\x20\x2C]*%([^\x09\x0A\x0D\x20\x2C])@!/
syntax match z7BadLiteral /\v%([^\x09\x0A\x0D\x20\x2C])@4<!%x23%([^\x09\x0A\x0D\x20\x2C]*[^\x09\x0A\x0D\x20\x2C01][^\x09\x0A\x0D\x20\x2C]*[Bb]|[^\x09\x0A\x0D\x20\x2C]*[^\x09\x0A\x0D\x20\x2C0-9A-Fa-f][^\x09\x0A\x0D\x20\x2C]*[Hh])%([^\x09\x0A\x0D\x20\x2C])@!/
syntax match z7Constant /\v%([^\x09\x0A\x0D\x20\x2C])@4<!%x23%(%(0*|[01]*10{0,31})[Bb]|%(0*|[0-9A-Fa-f]*[1-9A-Fa-f]0{0,7})[Hh]|0*|[\x0B\x0C]*[\x2B\x2D]?[0-9]*[1-9][0-9]*%([^\x09\x0A\x0D\x20\x2C]*[^\x09\x0A\x0D\x20\x2CBHbh])?)%([^\x09\x0A\x0D\x20\x2C])@!/
syntax match z7Db /\v%([^\x09\x0A\x0D\x20\x2C])@4<![Dd][Bb]%([^\x09\x0A\x0D\x20\x2C])@!/
syntax match z7Directive /\v%([^\x09\x0A\x0D\x20\x2C])@4<!%x2E[^\x09\x0A\x0D\x20\x2C]*%([^\x09\x0A\x0D\x20\x2C])@!/
syntax match z7Directive /\v%([^\x09\x0A\x0D\x20\x2C])@4<!%x2E[Oo][Rr][Gg]%([^\x09\x0A\x0D\x20\x2C])@!/
syntax match z7LabelDef /\v%([^\x09\x0A\x0D\x20\x2C])@4<![^\x09\x0A\x0D\x20\x2C]*%x3A%([^\x09\x0A\x0D\x20\x2C])@!/
syntax match z7Register /\v%([^\x09\x0A\x0D\x20\x2C])@4<!%([Rr]0|[Rr]1|[Rr]2|[Rr]3|[Rr]4|[Rr]5|[Rr]6|[Rr]7|[Rr]8|[Rr]9|[Rr]10|[Rr]11|[Rr]12|[Rr]13|[Rr]14|[Rr]15)%([^\x09\x0A\x0D\x20\x2C])@!/
syntax match z7Mnemonic /\v%([^\x09\x0A\x0D\x20\x2C])@4<!%([Nn][Oo][Pp]|[Hh][Ll][Tt]|[Aa][Dd][Dd]|[Ss][Uu][Bb]|[Aa][Nn][Dd]|[Oo][Rr]|[Xx][Oo][Rr]|[Mm][Oo][Vv]|[Cc][Mm][Pp]|[Ll][Dd][Ll]|[Ll][Dd][Hh]|[Aa][Dd][Dd][Ii]|[Ss][Uu][Bb][Ii]|[Ss][Hh][Ll]|[Ss][Hh][Rr]|[Ll][Dd]|[Ss][Tt]|[Jj][Mm][Pp][Dd]|[Jj][Ss][Rr][Dd]|[Jj][Zz][Dd]|[Jj][Nn][Dd]|[Jj][Cc][Dd]|[Jj][Vv][Dd]|[Rr][Ee][Tt]|[Jj][Mm][Pp]|[Pp][Uu][Ss][Hh]|[Pp][Oo][Pp]|[Oo][Uu][Tt]|[Ii][Nn]|[Ww][Oo][Rr][Dd])%([^\x09\x0A\x0D\x20\x2C])@!/
syntax match z7Comment /\v%([^\x09\x0A\x0D\x20\x2C])@4<!%x3B.*/

highlight default link z7Comment Comment
highlight default link z7Mnemonic Statement
highlight default link z7Register Identifier
highlight default link z7LabelDef Label
highlight default link z7Directive PreProc
highlight default link z7Db PreProc
highlight default link z7Constant Number
highlight default link z7BadLiteral Error
highlight default link z7AddressRef Identifier
highlight default link z7Name Identifier

let b:current_syntax = "z7"
