// The thin loop of t7tool lsp around the server's handler: read what the client has sent,
// answer it, write the answer whole, until the client is done. Reads standard input;
// writes standard output, in binary mode, so that the frames' CR LF leave as they are.
#include "lsp/lsp.hpp"

#include <vector>

#include "io/file.hpp"
#include "lsp/server.hpp"

namespace z7::lsp {

int serve(std::FILE* in, std::FILE* out) {
  Server server(disk_files());
  std::vector<char> buffer(std::size_t{1} << 16);
  for (;;) {
    const std::size_t n = read_available(in, buffer.data(), buffer.size());
    if (n == 0) return server.exited() ? server.exit_status() : 1;
    const std::string answer = server.feed(std::string_view(buffer.data(), n));
    if (!answer.empty() &&
        (std::fwrite(answer.data(), 1, answer.size(), out) != answer.size() || std::fflush(out) != 0)) {
      return 1;  // the client is gone
    }
    if (server.exited()) return server.exit_status();
  }
}

int run_lsp(tool::Run& run, const tool::Args& args) {
  if (!args.inputs.empty()) return run.usage("lsp nao recebe arquivos: o cliente os abre pelo protocolo");
  const tool::ToolEnvironment& environment = run.environment();
  if (environment.standard_input == nullptr || environment.standard_output == nullptr) {
    return run.usage("o servidor fala pela entrada e pela saida padrao de um processo");
  }
  set_binary_mode(environment.standard_input);
  set_binary_mode(environment.standard_output);
  return serve(environment.standard_input, environment.standard_output);
}

}  // namespace z7::lsp
