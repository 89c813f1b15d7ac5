/*
 * Finds, downloads and installs updates on worker threads, so the thread that delivers a page's
 * call does not wait for the network. A check fetches the manifest and stores a newer release as
 * the current offer; an installation copies that offer, downloads the package into memory,
 * verifies its signature, unpacks it and replaces the program. A check must therefore come before
 * an installation. The mutex guards the offer, the restart path and the thread list, while two
 * atomic flags mark a running installation and the shutdown. Setting the shutdown flag also aborts
 * transfers in progress.
 */
#include "shell/facilities/updater.h"

#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <climits>

#include "platform/os_error.h"
#include "shell/app.h"
#include "shell/facilities/update_package.h"
#include "shell/facilities/update_signature.h"

namespace tavrune::shell {

namespace {

constexpr long kConnectTimeoutSeconds = 15;
// Received pieces are gathered for at least this long before a progress event, which keeps a fast
// download from flooding the page with events.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// Several workers may fetch at the same time, and call_once makes the later ones wait until curl's
// global setup is complete.
void curl_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State that fetch_https shares with its curl callbacks. It lives on that function's stack and
// borrows the pointers, which must stay valid until the transfer ends.
struct Transfer {
  CURL* curl = nullptr;
  std::size_t max_size = 0;
  std::string body;
  bool too_large = false;
  bool started = false;
  long status = 0;
  const std::function<void(std::optional<std::uint64_t>)>* on_started = nullptr;
  const std::function<void(std::size_t)>* on_chunk = nullptr;
  const std::atomic<bool>* cancelled = nullptr;
};

// Receives each piece of the body. Returning fewer bytes than were offered makes curl stop the
// transfer.
std::size_t on_write(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t len = size * n;
  // The headers have been read when the first body bytes arrive, so the status and announced
  // length are known. An answer with an empty body does not get here, and on_started is then not
  // called.
  if (!t->started) {
    t->started = true;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &t->status);
    if (t->status == 200 && t->on_started && *t->on_started) {
      curl_off_t length = -1;
      curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      (*t->on_started)(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
    }
  }
  // Tested before appending, so the body stays within max_size even when the server announced no
  // length. The flag is needed because curl itself reports just a write error.
  if (t->body.size() + len > t->max_size) {
    t->too_large = true;
    return 0;
  }
  t->body.append(data, len);
  if (t->status == 200 && t->on_chunk && *t->on_chunk) (*t->on_chunk)(len);
  return len;
}

// A nonzero result aborts the transfer. Curl calls this even while no data arrives, so a stalled
// download can be cancelled too.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->cancelled && t->cancelled->load() ? 1 : 0;
}

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// An endpoint in the options wins over the configuration, of which only the first entry is used.
// An empty result means there is none.
std::string endpoint_of(const App& app, const UpdaterOptions& options) {
  if (options.endpoint) return *options.endpoint;
  const auto& endpoints = app.config().updater.endpoints;
  return endpoints.empty() ? std::string() : endpoints.front();
}

// The page's handler compares the channel with its own and drops events that belong to another
// call.
Json progress_event(std::int64_t channel, const char* event, Json data) {
  Json payload = Json::object();
  payload["channel"] = channel;
  payload["event"] = event;
  payload["data"] = std::move(data);
  return payload;
}

// The link's text comes without an ending NUL, so the string is built from the returned length.
Result<std::string> running_executable() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) return Error{"the running program could not be found: " + platform::os_error_text(errno)};
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

// Blocks the calling thread until the transfer ends, and the callbacks run on that same thread. An
// HTTP status such as 404 is not an error here: it is returned with its body for the caller to
// judge.
Result<Fetched> fetch_https(const std::string& url, const std::optional<std::string>& ca_file, std::size_t max_size,
                            const std::function<void(std::optional<std::uint64_t>)>& on_started,
                            const std::function<void(std::size_t)>& on_chunk, const std::atomic<bool>* cancelled,
                            const FetchLimits& limits) {
  if (url.rfind("https://", 0) != 0) return Error{"the address " + url + " is not an HTTPS address"};
  curl_init_once();
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) return Error{"the HTTP client could not be started"};
  Transfer t;
  t.curl = curl.get();
  t.max_size = max_size;
  // These pointers are set even when the functions behind them are empty, so on_write tests both.
  t.on_started = &on_started;
  t.on_chunk = &on_chunk;
  t.cancelled = cancelled;
  char error[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // The prefix test above covers only the first address; these two settings keep curl and its
  // redirects on HTTPS as well.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, ca_file->c_str());
  // Without this, curl may use signals for timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.deadline_seconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.low_speed_seconds);
  // Refuses an announced length that is too large before the body is downloaded; on_write enforces
  // the same limit on the bytes that really arrive.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_size));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // Curl leaves the progress callback off by default, and cancellation depends on it.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "tavrune-manager-updater");
  CURLcode rc = curl_easy_perform(c);
  // The size flag is tested before the general failure, or an oversized answer would be reported
  // as a write error.
  if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED) return Error{"the answer from " + url + " is larger than allowed"};
  if (rc == CURLE_ABORTED_BY_CALLBACK) return Error{"the download was cancelled"};
  if (rc != CURLE_OK) {
    // Curl does not fill the buffer for every error, so its general text for the code stands in.
    std::string why = error[0] != '\0' ? error : curl_easy_strerror(rc);
    return Error{"the request to " + url + " failed: " + why};
  }
  Fetched f;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &f.status);
  f.body = std::move(t.body);
  return f;
}

// A std::thread destroyed while still joinable ends the process, so the workers are joined before
// the members go.
UpdaterFacility::~UpdaterFacility() { shutdown(); }

// The page listens before it invokes the download, so the first event is not missed. Channels
// count up from 1 within a page and tell simultaneous downloads apart.
std::string UpdaterFacility::page_script() const {
  return R"JS((function () {
  var shell = window.__SHELL__;
  if (!shell) return;
  var invoke = shell.core.invoke;
  var nextChannel = 1;
  shell.updater = {
    check: function () { return invoke('plugin:updater|check', {}); },
    // Progress reaches onEvent as {event: 'Started'|'Progress'|'Finished', data}.
    downloadAndInstall: function (onEvent) {
      var channel = nextChannel++;
      function handler(e) {
        var p = e.payload;
        if (!p || p.channel !== channel || typeof onEvent !== 'function') return;
        onEvent({ event: p.event, data: p.data || {} });
      }
      return shell.event.listen('updater://progress', handler).then(function (unlisten) {
        // Events travel apart from the answer and may trail it a little.
        function later() { setTimeout(unlisten, 2000); }
        return invoke('plugin:updater|download_and_install', { channel: channel }).then(
          function (value) { later(); return value; },
          function (err) { later(); throw err; });
      });
    }
  };
})();
)JS";
}

// Returning true means the operation was recognised; the answer comes later from the worker. The
// worker holds its own copy of the call but only references to this facility and the app, so both
// must outlive it.
bool UpdaterFacility::handle(App& app, const std::string& op, Call& call) {
  if (op == "check") {
    start_worker([this, &app, call]() mutable { check(app, std::move(call)); });
    return true;
  }
  if (op == "download_and_install") {
    start_worker([this, &app, call]() mutable { download_and_install(app, std::move(call)); });
    return true;
  }
  // Downloading without installing, or installing something downloaded
  // earlier, is not offered: the package is verified and installed in one go.
  return false;
}

// The flag is read under the lock that shutdown takes after setting it. A job is thus either in
// the list before shutdown empties it or not started at all. Finished threads stay in the list
// until then.
void UpdaterFacility::start_worker(std::function<void()> job) {
  std::lock_guard lock(mu_);
  if (stopping_) return;  // the unanswered call is rejected when its resolver goes
  workers_.emplace_back(std::move(job));
}

// The threads are moved out under the lock and joined without it, because workers take the same
// lock and joining while holding it could deadlock. A repeated call finds an empty list. A worker
// past its download is not interrupted, so the join waits for it to finish.
void UpdaterFacility::shutdown() {
  stopping_ = true;
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mu_);
    workers.swap(workers_);
  }
  for (auto& w : workers) {
    if (w.joinable()) w.join();
  }
}

std::optional<std::string> UpdaterFacility::restart_path() const {
  std::lock_guard lock(mu_);
  return restart_path_;
}

// A bad key is reported before the network is used. The fetch runs under the default limits, with
// a 30 second deadline. A failed check leaves an earlier offer in place; only an answer of no
// newer release clears it.
void UpdaterFacility::check(App& app, Call call) {
  auto key = parse_update_public_key(options_.pubkey.value_or(app.config().updater.pubkey));
  if (!key) return call.reply.reject(key.error());
  std::string endpoint = endpoint_of(app, options_);
  if (endpoint.empty()) return call.reply.reject("no update endpoint is configured");
  auto fetched = fetch_https(endpoint, options_.ca_file, options_.max_manifest_size, {}, {}, &stopping_);
  if (!fetched) return call.reply.reject(fetched.error());
  const std::string& running = app.config().package.version;
  // HTTP 204 is the server's way to say that there is no update. The earlier offer is dropped so
  // it cannot be installed after this answer.
  if (fetched->status == 204) {
    std::lock_guard lock(mu_);
    offered_.reset();
    return call.reply.resolve(Json());
  }
  if (fetched->status != 200) {
    return call.reply.reject("the update server answered HTTP " + std::to_string(fetched->status));
  }
  auto manifest = parse_update_manifest(fetched->body);
  if (!manifest) return call.reply.reject(manifest.error());
  if (!is_newer_release(manifest->version, running)) {
    std::lock_guard lock(mu_);
    offered_.reset();
    return call.reply.resolve(Json());
  }
  // The answer is filled before the manifest is moved into the offer, since its strings cannot be
  // relied on after the move.
  Json update = Json::object();
  update["version"] = manifest->version;
  update["date"] = manifest->pub_date ? Json(*manifest->pub_date) : Json();
  update["body"] = manifest->notes;
  update["currentVersion"] = running;
  {
    std::lock_guard lock(mu_);
    offered_ = std::move(*manifest);
  }
  call.reply.resolve(std::move(update));
}

// The order carries the guarantees: the package is verified before it is unpacked, and the program
// is replaced only after both succeed. Until then, a failure leaves the installed program
// untouched.
void UpdaterFacility::download_and_install(App& app, Call call) {
  const Json& args = call.payload.json;
  std::int64_t channel = 0;
  // A missing or non-integer channel leaves 0, which no page call uses because the script counts
  // from 1.
  if (args.is_object() && args.contains("channel") && args["channel"].is_number_integer()) {
    channel = args["channel"].get<std::int64_t>();
  }
  // The exchange reads and sets the flag in one step, so of two simultaneous calls only one goes
  // on. The guard below is created after this test; otherwise a rejected call would clear the flag
  // of the running installation.
  if (installing_.exchange(true)) return call.reply.reject("an update is already being installed");
  struct Release {
    std::atomic<bool>& flag;
    bool keep = false;
    // Clears the flag on every return, including failures, so the user can try again, unless keep
    // was set.
    ~Release() {
      if (!keep) flag = false;
    }
  } release{installing_};

  // Works on a copy, so the lock is not held during the download and a check made meanwhile cannot
  // change the address, signature or version in use.
  std::optional<UpdateManifest> manifest;
  {
    std::lock_guard lock(mu_);
    manifest = offered_;
  }
  if (!manifest) return call.reply.reject("no update is waiting to be installed: check for updates first");
  auto key = parse_update_public_key(options_.pubkey.value_or(app.config().updater.pubkey));
  if (!key) return call.reply.reject(key.error());

  AppHandle events = app.handle();
  // Counts bytes not yet reported. If pieces of 16384 bytes arrive every 20 ms after an event, the
  // fifth reaches 100 ms and one event reports 81920. The lambdas share these locals without a
  // lock because fetch_https calls them on this thread.
  std::size_t pending = 0;
  auto last = std::chrono::steady_clock::now();
  auto flush = [&] {
    if (pending == 0) return;
    events.emit(kUpdaterProgressEvent, progress_event(channel, "Progress", {{"chunkLength", pending}}));
    pending = 0;
    last = std::chrono::steady_clock::now();
  };
  bool started = false;
  auto on_started = [&](std::optional<std::uint64_t> length) {
    started = true;
    Json data = Json::object();
    if (length) data["contentLength"] = *length;
    events.emit(kUpdaterProgressEvent, progress_event(channel, "Started", std::move(data)));
  };
  auto on_chunk = [&](std::size_t n) {
    pending += n;
    if (std::chrono::steady_clock::now() - last >= kProgressInterval) flush();
  };
  // The package gets its own limits from the options, by default 600 seconds instead of the 30
  // that suit a manifest.
  const FetchLimits limits{options_.download_deadline_seconds, options_.low_speed_bytes, options_.low_speed_seconds};
  auto fetched =
      fetch_https(manifest->url, options_.ca_file, options_.max_package_size, on_started, on_chunk, &stopping_, limits);
  if (!fetched) return call.reply.reject(fetched.error());
  if (fetched->status != 200) {
    return call.reply.reject("the update server answered HTTP " + std::to_string(fetched->status) + " for the package");
  }
  // An empty body triggers no callback, so the start is reported here with length 0 and the page
  // still sees Started before Finished.
  if (!started) on_started(0);
  // Reports the bytes gathered since the last event; without it the page's total would fall short
  // of the package.
  flush();
  // This marks the end of the download only. The package can still be refused, and the page learns
  // the outcome from the call's answer.
  events.emit(kUpdaterProgressEvent, progress_event(channel, "Finished", Json::object()));

  // The bytes checked here are the very bytes unpacked and installed below:
  // nothing is read back from the disk in between.
  auto signature_file = base64_decode(manifest->signature);
  if (!signature_file) return call.reply.reject("the update package was refused: the signature is malformed");
  // Verification comes first so that the decompressor and the tar reader see only signed bytes.
  // The expected comment uses the version that the check found to be newer, which ties the package
  // to that offer.
  if (auto why =
          verify_update_signature(*key, *signature_file, fetched->body, release_trusted_comment(manifest->version))) {
    return call.reply.reject("the update package was refused: " + *why);
  }
  // The same limit bounds the compressed download and the unpacked program.
  auto program = unpack_update_package(fetched->body, options_.max_package_size);
  if (!program) return call.reply.reject("the update package was refused: " + program.error());

  std::string target;
  if (options_.install_target) {
    target = *options_.install_target;
  } else {
    auto exe = running_executable();
    if (!exe) return call.reply.reject(exe.error());
    target = *exe;
  }
  if (auto err = replace_executable(target, *program)) return call.reply.reject(*err);

  // Answered before the windows are closed, while the page can still receive it. Without a restart
  // the guard then frees the flag and another installation may follow.
  call.reply.resolve(Json());
  if (!options_.restart) return;
  // Installed: the same process will not install a second time.
  release.keep = true;
  {
    std::lock_guard lock(mu_);
    // Stored before the windows are destroyed, so the path is ready when the loop ends and
    // restart_path is asked.
    restart_path_ = target;
  }
  // Leave the page a moment to say that the update is installed, then end
  // the loop; the program is started anew once the databases are closed.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  App* a = &app;
  // The posted job can run after this method has returned, so it captures just the app pointer and
  // no locals by reference.
  app.backend().post([a] {
    for (const auto& w : a->config().windows) {
      a->page_reset(w.label);
      a->backend().destroy_window(w.label);
    }
  });
}

}  // namespace tavrune::shell
