#pragma once
#include <optional>
#include <string>

namespace tavrune::shell {
class App;
}

namespace tavrune {

// The host's one-time preparation: the application data folder, the database
// path and the shared state handed to the shell. Returns the error text that
// ends start-up.
std::optional<std::string> setup(shell::App& app);

}  // namespace tavrune
