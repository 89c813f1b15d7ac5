#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/result.h"
#include "shell/facilities/update_manifest.h"
#include "shell/facility.h"

namespace tavrune::shell {

// Where the updater looks and what it replaces. The desktop program takes
// every value from the configuration; the test bridge points them at a
// loopback server and a scratch file.
struct UpdaterOptions {
  std::optional<std::string> endpoint;        // in place of the configured endpoint (HTTPS only)
  std::optional<std::string> ca_file;         // certificates to trust in place of the system's
  std::optional<std::string> pubkey;          // in place of the configured key
  std::optional<std::string> install_target;  // in place of the running executable
  bool restart = true;                        // end the loop and start the new program afterwards
  std::size_t max_manifest_size = 1024 * 1024;
  std::size_t max_package_size = 256 * 1024 * 1024;
  // The package's download is given up when it has not ended within the
  // deadline, or when it stays under `low_speed_bytes` a second for
  // `low_speed_seconds`: a server that trickles cannot keep the installation
  // busy for ever.
  long download_deadline_seconds = 600;
  long low_speed_bytes = 1024;
  long low_speed_seconds = 60;
};

// How long a fetch may take: its whole deadline (0: none), and the speed in
// bytes a second under which it is given up once it lasts `low_speed_seconds`.
struct FetchLimits {
  long deadline_seconds = 30;
  long low_speed_bytes = 1;
  long low_speed_seconds = 60;
};

// What a fetch gave: the HTTP status and the body.
struct Fetched {
  long status = 0;
  std::string body;
};

// Fetches an HTTPS address with certificates verified, redirects followed to
// HTTPS only, the time limits of `limits`, and at most `max_size` bytes. `on_started` gets the
// announced length (nullopt when unknown), `on_chunk` each received piece;
// `cancelled` aborts the transfer when it turns true.
Result<Fetched> fetch_https(const std::string& url, const std::optional<std::string>& ca_file, std::size_t max_size,
                            const std::function<void(std::optional<std::uint64_t>)>& on_started = {},
                            const std::function<void(std::size_t)>& on_chunk = {},
                            const std::atomic<bool>* cancelled = nullptr, const FetchLimits& limits = {});

// The updater the page reaches as "updater": `check` fetches the manifest
// and answers null (nothing newer) or {version, date, body, currentVersion};
// `download_and_install` downloads the package of the manifest this facility
// fetched last, reports progress through "updater://progress" events, verifies
// the package's signature against the configured key, and only then replaces
// the program and restarts it.
class UpdaterFacility : public Facility {
 public:
  UpdaterFacility() = default;
  explicit UpdaterFacility(UpdaterOptions options) : options_(std::move(options)) {}
  ~UpdaterFacility() override;

  std::string name() const override { return "updater"; }
  std::string page_script() const override;
  bool handle(App& app, const std::string& op, Call& call) override;
  void shutdown() override;

  // The program to start in place of this process once the loop has ended:
  // set when an update was installed and the options ask for a restart.
  std::optional<std::string> restart_path() const;

 private:
  void start_worker(std::function<void()> job);
  void check(App& app, Call call);
  void download_and_install(App& app, Call call);

  UpdaterOptions options_;
  mutable std::mutex mu_;
  std::optional<UpdateManifest> offered_;  // from the last check that found an update
  std::optional<std::string> restart_path_;
  std::vector<std::thread> workers_;
  std::atomic<bool> installing_{false};
  std::atomic<bool> stopping_{false};
};

// The event name that carries download progress to the page.
inline constexpr const char* kUpdaterProgressEvent = "updater://progress";

}  // namespace tavrune::shell
