#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tavrune::bridge {

// The bridge's transport: window.__SHELL_IPC__ whose post() sends each call
// as POST /__ipc/<name> with the token, and whose events arrive through one
// EventSource on /__events. Calls wait until the event stream is open, so a
// listener registered by a call never misses an event sent after its answer.
// Both name the page (`page`, one per page served): its calls carry it in
// X-Bridge-Page and its event stream as p=, so the page's end (its stream
// closing) ends what that page left open and nothing of another page's.
std::string transport_script(const std::string& token, const std::string& window_label, const std::string& page);

// The scripts as inline <script> elements, in order.
std::string script_block(const std::vector<std::string>& scripts);

// Inserts the block at the start of <head> (else after <html>, else at the
// very start), so it runs before any script of the page's own.
std::string inject_into_html(std::string_view html, const std::string& block);

}  // namespace tavrune::bridge
