#pragma once
#include <optional>
#include <string>

#include "shell/facility.h"
#include "shell/permissions.h"

namespace tavrune::shell {

// Why an address may not be opened, or nullopt when it may: it must match
// the configured scope and hold no control characters.
std::optional<std::string> check_open_url(const UrlScope& scope, const std::string& url);

// The link opener: opens addresses within the configured scope with the
// system's default handler. Its page script installs the click rule: a
// primary-button click without Alt or Meta, not already cancelled, on a link
// with an address that targets "_blank" or is clicked with Ctrl or Shift,
// whose scheme is http:, https:, mailto: or tel:, is cancelled in the page
// and opened through "open_url". Every other click is left to the page.
class OpenerFacility final : public Facility {
 public:
  std::string name() const override { return "opener"; }
  std::string page_script() const override;
  bool handle(App& app, const std::string& op, Call& call) override;
};

// The link opener's page script.
const std::string& opener_page_script();

}  // namespace tavrune::shell
