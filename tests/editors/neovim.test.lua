-- Run by neovim_test.py inside Debian's Neovim, started headless on a student's program
-- with a slip, as editors/neovim/README.md installs the recipe: waits for the server's
-- diagnostics, applies the quick fix that the server offers for the slip, waits for the
-- diagnostics to go, and asks a hover. Ends Neovim with status 0, or 1 after a message on
-- standard error.
local function fail(text)
  io.stderr:write('neovim test: ' .. text .. '\n')
  vim.cmd('cquit 1')
end

local buffer = vim.api.nvim_get_current_buf()
if vim.bo[buffer].filetype ~= 'z7' then return fail('filetype ' .. vim.bo[buffer].filetype .. ', not z7') end
local function diagnostics() return vim.diagnostic.get(buffer) end
if not vim.wait(20000, function() return #diagnostics() > 0 end, 50) then
  return fail('no diagnostics from the server')
end
local d = diagnostics()[1]
if #diagnostics() ~= 1 or d.code ~= '101' or d.lnum ~= 1 or d.col ~= 22 then
  return fail('diagnostics: ' .. vim.inspect(diagnostics()))
end
if not d.message:find('ajuda: um comentario comeca com ;', 1, true) then return fail('message: ' .. d.message) end

-- The quick fix: asked for where the finding stands, applied as Neovim applies an edit.
local client = vim.lsp.get_active_clients()[1]
local params = {
  textDocument = { uri = vim.uri_from_bufnr(buffer) },
  range = { start = { line = 1, character = 22 }, ['end'] = { line = 1, character = 24 } },
  context = { diagnostics = {} },
}
local answers = vim.lsp.buf_request_sync(buffer, 'textDocument/codeAction', params, 10000)
local actions = answers and answers[client.id] and answers[client.id].result or {}
if #actions < 1 or actions[1].kind ~= 'quickfix' then return fail('code actions: ' .. vim.inspect(answers)) end
vim.lsp.util.apply_workspace_edit(actions[1].edit, 'utf-16')
local line = vim.api.nvim_buf_get_lines(buffer, 1, 2, true)[1]
if line ~= '        LDL  R1, #5   ; carrega R1' then return fail('line after the fix: ' .. line) end
if not vim.wait(20000, function() return #diagnostics() == 0 end, 50) then
  return fail('diagnostics after the fix: ' .. vim.inspect(diagnostics()))
end

local hover = vim.lsp.buf_request_sync(buffer, 'textDocument/hover', {
  textDocument = { uri = vim.uri_from_bufnr(buffer) },
  position = { line = 1, character = 9 },
}, 10000)
local contents = hover and hover[client.id] and hover[client.id].result and hover[client.id].result.contents
if not contents or not contents.value:find('Forma: LDL Ra', 1, true) then return fail('hover: ' .. vim.inspect(hover)) end
vim.cmd('qall!')
