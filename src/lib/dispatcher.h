#pragma once

namespace tavrune::shell {
class App;
struct Call;
}  // namespace tavrune::shell

namespace tavrune {

// The program's command dispatcher: true when the call names one of the
// program's commands (the call is then answered), false otherwise.
bool invoke_handler(shell::App& app, shell::Call& call);

}  // namespace tavrune
