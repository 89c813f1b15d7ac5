#pragma once
#include "shell/facility.h"

namespace tavrune::shell {

// The updater the page reaches as "updater". It carries the configured
// endpoints and key; checking and installing come with the update flow, and
// until then every operation answers that it is not supported.
class UpdaterFacility : public Facility {
 public:
  std::string name() const override { return "updater"; }
  std::string page_script() const override;
  bool handle(App& app, const std::string& op, Call& call) override;
};

}  // namespace tavrune::shell
