-- O servidor de linguagem do t7tool (t7tool lsp) no Neovim 0.7 ou mais novo, pelo
-- cliente que vem com ele (vim.lsp.start_client): os erros e avisos do lint em cada
-- linha enquanto se escreve, as correcoes como acoes, a ajuda de cada palavra, ir ao
-- rotulo e renomea-lo. Vale para os fontes z7 (filetype z7, do pacote editors/vim) e as
-- descricoes .isa. Veja o README desta pasta.
--
-- Opcoes, antes de abrir um fonte (no init.lua, por exemplo):
--   vim.g.z7_t7tool = '/caminho/do/t7tool'   -- sem ela: o t7tool do PATH
--   vim.g.z7_descricao = 'curso/z7.isa'      -- sem ela: o .isa da pasta do fonte ou acima
local client_id = nil

-- As teclas do fonte: K ajuda, gd definicao, gr usos, <leader>a acoes (correcoes),
-- <leader>r renomear, [d e ]d o achado anterior e o seguinte.
local function keys(_, buffer)
  local map = function(lhs, rhs) vim.keymap.set('n', lhs, rhs, { buffer = buffer, silent = true }) end
  map('K', vim.lsp.buf.hover)
  map('gd', vim.lsp.buf.definition)
  map('gr', vim.lsp.buf.references)
  map('<leader>a', vim.lsp.buf.code_action)
  map('<leader>r', vim.lsp.buf.rename)
  map('[d', vim.diagnostic.goto_prev)
  map(']d', vim.diagnostic.goto_next)
end

local function attach(buffer)
  if client_id == nil or vim.lsp.get_client_by_id(client_id) == nil then
    client_id = vim.lsp.start_client({
      name = 'z7',
      cmd = { vim.g.z7_t7tool or 't7tool', 'lsp' },
      root_dir = vim.fn.getcwd(),
      init_options = { z7 = { descricao = vim.g.z7_descricao } },
      on_attach = keys,
    })
  end
  if client_id ~= nil then vim.lsp.buf_attach_client(buffer, client_id) end
end

vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, { pattern = { '*.isa', '*.ISA' }, command = 'setfiletype z7isa' })
vim.api.nvim_create_autocmd('FileType', {
  pattern = { 'z7', 'z7isa' },
  callback = function(args) attach(args.buf) end,
})
