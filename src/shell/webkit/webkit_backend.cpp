#include "shell/webkit/webkit_backend.h"

#include <fontconfig/fontconfig.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <system_error>
#include <thread>
#ifdef TAVRUNE_BENCH
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#endif

#include "platform/paths.h"
#include "platform/random_token.h"
#include "platform/spin_wait.h"
#include "shell/app.h"
#include "shell/facilities/dialog.h"
#include "shell/panic.h"
#include "shell/webkit/webview_rules.h"

namespace tavrune::shell {

namespace {

struct Window {
  std::string label;
  GtkWidget* widget = nullptr;
  WebKitWebView* view = nullptr;
  // The page it opens at its start, and opens again when that page's
  // process dies.
  std::string address;
  webview::PageReloads reloads;
};

// One pending reply to a page call. The envelope may come on any thread (a
// database worker answers most calls): it is written as JSON text there, off
// the main thread. The reply itself is only ever sent on the main thread:
// at once when the answer comes there, by the main thread still waiting for
// a quick answer, or else through the main loop.
// When the main thread last took a call or sent an answer.
gint64 last_ipc_activity = 0;

struct PendingReply {
  enum State { kWaiting, kReady, kLate, kSent };
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string text;
  // The answer is a text alone rather than an envelope's JSON: `park`
  // keeps it for the page to fetch and gives the envelope naming it.
  bool bare_text = false;
  std::function<std::string(std::string)> park;
  std::atomic<int> state{kWaiting};

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c) : reply(webkit_script_message_reply_ref(r)), context(c) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() { release(); }

  // Main thread.
  void send() {
    if (bare_text) text = park(std::move(text));
    JSCValue* value = jsc_value_new_string(context, text.c_str());  // JSON text holds no NUL
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    release();
    state.store(kSent, std::memory_order_relaxed);
    last_ipc_activity = g_get_monotonic_time();
  }

  void release() {
    if (reply != nullptr) webkit_script_message_reply_unref(reply);
    if (context != nullptr) g_object_unref(context);
    reply = nullptr;
    context = nullptr;
  }
};

// How long the main thread waits for a call's answer before going back to
// the loop. A database worker answers a short statement well within it, so
// the reply leaves without a second wake-up of the main loop; a longer one
// comes back through the loop as before. The page is blocked for no more
// than this, far below a frame.
constexpr gint64 kQuickAnswerUs = 200;
// A call that comes this soon after the previous call or answer is part of
// a burst sent without awaiting each: the main thread then goes back to the
// loop at once for the next one, so it and the worker stay busy side by side.
// A page awaiting each call sends the next one a whole round trip later.
constexpr gint64 kBurstGapUs = 50;
void wait_for_quick_answer(PendingReply& p) {
  if (p.state.load(std::memory_order_acquire) == PendingReply::kSent) return;
  const gint64 now = g_get_monotonic_time();
  const bool burst = now - last_ipc_activity < kBurstGapUs;
  last_ipc_activity = now;
  if (burst) {
    int waiting = PendingReply::kWaiting;
    if (!p.state.compare_exchange_strong(waiting, PendingReply::kLate, std::memory_order_acq_rel) &&
        waiting == PendingReply::kReady) {
      p.send();
    }
    return;
  }
  platform::spin_until(
      [&p] {
        const int state = p.state.load(std::memory_order_acquire);
        return state == PendingReply::kReady || state == PendingReply::kSent;
      },
      std::chrono::steady_clock::now() + std::chrono::microseconds(kQuickAnswerUs));
  int state = p.state.load(std::memory_order_acquire);
  if (state == PendingReply::kSent) return;
  if (state == PendingReply::kReady) return p.send();
  // Still waiting: whoever answers now posts the reply to the loop.
  if (p.state.compare_exchange_strong(state, PendingReply::kLate, std::memory_order_acq_rel)) return;
  if (state == PendingReply::kReady) p.send();
}

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void post_to_main(std::function<void()> fn) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(fn)), free_posted);
}

// A dialog's reply, owned by the dialog's signal connection: when the dialog
// goes away unanswered the resolver is dropped and the call is rejected.
struct DialogReply {
  Resolver reply;
  bool multiple = false;
};

void free_dialog_reply(gpointer data, GClosure*) { delete static_cast<DialogReply*>(data); }

Json chooser_result(GtkFileChooser* chooser, bool multiple) {
  if (multiple) {
    Json list = Json::array();
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* n = names; n != nullptr; n = n->next) {
      list.push_back(static_cast<const char*>(n->data));
      g_free(n->data);
    }
    g_slist_free(names);
    return list;
  }
  gchar* name = gtk_file_chooser_get_filename(chooser);
  if (name == nullptr) return Json();
  Json out = std::string(name);
  g_free(name);
  return out;
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* r = static_cast<DialogReply*>(data);
  if (response == GTK_RESPONSE_ACCEPT) r->reply.resolve(chooser_result(GTK_FILE_CHOOSER(dialog), r->multiple));
  else r->reply.resolve(Json());
  g_object_unref(dialog);
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* r = static_cast<DialogReply*>(data);
  r->reply.resolve(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Whether this process may use a GPU render node (/dev/dri/renderD*).
bool gpu_render_node() {
  GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
  if (dir == nullptr) return false;
  bool found = false;
  while (const gchar* name = g_dir_read_name(dir)) {
    if (!g_str_has_prefix(name, "renderD")) continue;
    gchar* path = g_build_filename("/dev/dri", name, nullptr);
    found = g_access(path, R_OK | W_OK) == 0;
    g_free(path);
    if (found) break;
  }
  g_dir_close(dir);
  return found;
}

bool draw_without_compositing() {
  const bool webkit_variable =
      g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE") != nullptr || g_getenv("WEBKIT_FORCE_COMPOSITING_MODE") != nullptr;
  const gchar* software = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  const bool software_forced = software != nullptr && g_strcmp0(software, "0") != 0 && software[0] != '\0';
  return webview::draw_without_compositing(webkit_variable, gpu_render_node(), software_forced);
}

// The style sheet naming the desktop's interface font for the page: the
// family fontconfig gives for `system-ui`, as the engine's own `system-ui`
// asks it (see webview::desktop_font_sheet).
std::string desktop_font_sheet() {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("system-ui"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string sheet;
  FcChar8* family = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
    sheet = webview::desktop_font_sheet(reinterpret_cast<const char*>(family));
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return sheet;
}

bool is_dir(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR); }

void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool save) {
  if (is_dir(path)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  gchar* dir = g_path_get_dirname(path.c_str());
  gchar* base = g_path_get_basename(path.c_str());
  bool has_dir = path.find('/') != std::string::npos;
  if (has_dir && is_dir(dir)) gtk_file_chooser_set_current_folder(chooser, dir);
  if (save) {
    gtk_file_chooser_set_current_name(chooser, base);
  } else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
  g_free(dir);
  g_free(base);
}

}  // namespace

struct WebkitBackend::Impl {
  App* app = nullptr;
  WebKitWebContext* context = nullptr;
  std::map<std::string, Window> windows;
  int exit_code = 0;
  bool loop_running = false;
  // The desktop font's style sheet, looked up by a thread of its own from
  // the backend's creation on: fontconfig's first match loads its
  // configuration, some milliseconds the window's start need not wait for.
  std::string font_sheet;
  std::thread font_lookup;
  // Text answers waiting for their page to fetch them, each once, by a
  // token only that page was told (main thread only). A file of tens of
  // megabytes escaped into a JSON envelope, turned into an engine string,
  // copied to the page and read back out of the JSON took seconds; fetched
  // from the custom scheme its bytes go to the page as they are.
  struct Parcel {
    std::string window;
    std::string text;
  };
  std::map<std::string, Parcel> parcels;

  Impl() {
    try {
      font_lookup = std::thread([this] { font_sheet = desktop_font_sheet(); });
    } catch (const std::system_error&) {
      font_sheet = desktop_font_sheet();
    }
  }
  ~Impl() {
    if (font_lookup.joinable()) font_lookup.join();
  }
  const std::string& desktop_font() {
    if (font_lookup.joinable()) font_lookup.join();
    return font_sheet;
  }

  GtkWindow* parent_window() const {
    for (const auto& [label, w] : windows) return GTK_WINDOW(w.widget);
    return nullptr;
  }

  void create_context();
  void create_window(const WindowConfig& config);
  void close_all();

  // Keeps `text` for the window's page and gives the envelope naming it
  // ({"ok":true,"parcel":token}); the text inside the envelope when no
  // token can be drawn.
  std::string park(const std::string& window, std::string text) {
    auto token = platform::random_token();
    if (!token) return webview::reply_json(envelope_ok(Json(std::move(text))));
    parcels[*token] = Parcel{window, std::move(text)};
    Json envelope = Json::object();
    envelope["ok"] = true;
    envelope["parcel"] = *token;
    return webview::reply_json(envelope);
  }

  // The window's page is gone or replaced: what it never fetched goes too.
  void page_reset(const std::string& window) {
    std::erase_if(parcels, [&window](const auto& p) { return p.second.window == window; });
    if (app != nullptr) app->page_reset(window);
  }
};

// --- the custom scheme ------------------------------------------------------

namespace {

void finish_with(WebKitURISchemeRequest* request, guint status, const char* reason, std::string body,
                 const std::string& mime, const std::optional<std::string>& csp) {
  auto size = static_cast<gint64>(body.size());
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  if (csp) soup_message_headers_append(headers, "Content-Security-Policy", csp->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// A parked text answer, given once and only to the page of the window it
// was parked for; any other token is not found.
void serve_parcel(WebkitBackend::Impl* impl, WebKitURISchemeRequest* request, const std::string& token) {
  auto it = impl->parcels.find(token);
  WebKitWebView* asking = webkit_uri_scheme_request_get_web_view(request);
  auto window = it == impl->parcels.end() ? impl->windows.end() : impl->windows.find(it->second.window);
  if (window == impl->windows.end() || window->second.view != asking) {
    finish_with(request, 404, "Not Found", "Not Found", "text/plain", std::nullopt);
    return;
  }
  std::string text = std::move(it->second.text);
  impl->parcels.erase(it);
  finish_with(request, 200, "OK", std::move(text), "text/plain; charset=utf-8", std::nullopt);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* impl = static_cast<WebkitBackend::Impl*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  if (raw_path != nullptr && uri != nullptr && webview::origin_of(uri) == webview::kOwnOrigin) {
    if (auto token = webview::parcel_token(raw_path)) return serve_parcel(impl, request, *token);
  }
  std::optional<ServedAsset> served;
  if (impl->app != nullptr && uri != nullptr && webview::origin_of(uri) == webview::kOwnOrigin) {
    gchar* path = g_uri_unescape_string(raw_path != nullptr ? raw_path : "/", nullptr);
    if (path != nullptr) served = impl->app->config().assets.serve(path);
    g_free(path);
  }
  if (!served) {
    finish_with(request, 404, "Not Found", "Not Found", "text/plain", std::nullopt);
    return;
  }
  std::optional<std::string> csp;
  if (served->mime == "text/html") csp = impl->app->config().csp;
#ifdef TAVRUNE_BENCH
  if (std::getenv("TAVRUNE_BENCH_SCRIPT") != nullptr) {
    std::printf("BENCH %lld served %s %zu\n", static_cast<long long>(g_get_monotonic_time()), raw_path,
                served->body.size());
    std::fflush(stdout);
  }
#endif
  finish_with(request, 200, "OK", std::move(served->body), served->mime, csp);
}

// --- page signals -----------------------------------------------------------

struct ViewContext {
  WebkitBackend::Impl* impl;
  std::string label;
};

void free_view_context(gpointer data, GClosure*) { delete static_cast<ViewContext*>(data); }

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* ctx = static_cast<ViewContext*>(data);
  App* app = ctx->impl->app;
  auto it = ctx->impl->windows.find(ctx->label);
  auto pending = std::make_shared<PendingReply>(reply, JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))));
  pending->park = [impl = ctx->impl, label = ctx->label](std::string text) {
    return impl->park(label, std::move(text));
  };
  auto answered = [pending](std::string text, bool bare_text) {
    pending->text = std::move(text);
    pending->bare_text = bare_text;
    if (g_main_context_is_owner(g_main_context_default())) return pending->send();
    int waiting = PendingReply::kWaiting;
    if (pending->state.compare_exchange_strong(waiting, PendingReply::kReady, std::memory_order_acq_rel)) return;
    post_to_main([pending] { pending->send(); });
  };
  Resolver resolver([answered](std::string envelope) { answered(std::move(envelope), false); },
                    [answered](std::string text) { answered(std::move(text), true); });

  Result<webview::PageMessage> message = Error{webview::kUnreadableCall};
  if (jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    message = webview::decode_message(text);
    g_free(text);
  }
  if (!message) {
    resolver.reject(message.error());
    return TRUE;
  }
  if (app == nullptr || it == ctx->impl->windows.end()) {
    resolver.reject("the window is closing");
    return TRUE;
  }
  // The origin comes from the address the view shows, never from the page's word.
  const char* shown = webkit_web_view_get_uri(it->second.view);
  // The window shows one page at a time: its calls name no page of their own.
  Call call;
  call.window = ctx->label;
  call.origin = webview::origin_of(shown != nullptr ? shown : "");
  call.name = message->name;
  call.payload = Payload::of(std::move(message->payload));
  call.reply = std::move(resolver);
  app->handle_call(std::move(call));
  wait_for_quick_answer(*pending);
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      const char* uri = webkit_uri_request_get_uri(request);
      if (uri == nullptr || !webview::navigation_allowed(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: webkit_policy_decision_ignore(decision); return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // Nothing is downloaded: a response the view cannot show is dropped.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The engine's own menu (Back, Forward, Stop, Reload) is never shown: a
// reload in the middle of a unit would throw the page away under it. Text
// fields keep copy and paste through the keyboard.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* ctx = static_cast<ViewContext*>(data);
  // A new document replaces the page: its listeners are gone with it.
  if (event == WEBKIT_LOAD_COMMITTED) ctx->impl->page_reset(ctx->label);
}

// Printing (window.print() in the page): A4 portrait with 8 mm margins at the
// top and sides and none at the bottom, set here because the page's own
// @page rule is not honoured by every print path, and a PDF file named after
// the page's title (the document's number) as the file the print-to-file
// choice proposes. The dialog lets the user pick a printer or that file;
// with TAVRUNE_PRINT_DIR set (the desktop smoke test) the page is printed
// straight to that folder, without a dialog.
void on_print_failed(WebKitPrintOperation*, GError* error, gpointer) {
  std::fprintf(stderr, "[shell] printing failed: %s\n", error != nullptr ? error->message : "unknown error");
}

gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(setup, a4);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, 8, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, 8, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, 8, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);

  const gchar* title = webkit_web_view_get_title(view);
  std::string file = webview::print_file_name(title != nullptr ? title : "");
  const char* direct = g_getenv("TAVRUNE_PRINT_DIR");
  const gchar* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  std::string folder = direct != nullptr && *direct != '\0' ? direct
                       : documents != nullptr               ? documents
                                                            : g_get_home_dir();
  gchar* path = g_build_filename(folder.c_str(), file.c_str(), nullptr);
  gchar* uri = g_filename_to_uri(path, nullptr, nullptr);

  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_paper_size(settings, a4);
  gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  if (uri != nullptr) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  if (direct != nullptr && *direct != '\0') gtk_print_settings_set_printer(settings, "Print to File");

  webkit_print_operation_set_page_setup(operation, setup);
  webkit_print_operation_set_print_settings(operation, settings);
  g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), nullptr);
  if (direct != nullptr && *direct != '\0') {
    webkit_print_operation_print(operation);
  } else {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  }
  g_object_unref(settings);
  g_free(uri);
  g_free(path);
  gtk_paper_size_free(a4);
  g_object_unref(setup);
  return TRUE;
}

// The page's process died (it crashed, or the system or the engine killed
// it for its memory): the view would keep showing its last frame, with
// nothing behind it. Its life ends here, and the window opens its page
// again from the start, the login screen as after a start; a page that
// keeps dying at once is not opened again for ever (webview::PageReloads).
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* ctx = static_cast<ViewContext*>(data);
  WebkitBackend::Impl* impl = ctx->impl;
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit exceeded"
                    : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API   ? "ended by the program"
                                                                       : "crashed";
  impl->page_reset(ctx->label);
  auto it = impl->windows.find(ctx->label);
  if (it == impl->windows.end() || !impl->loop_running || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    std::fprintf(stderr, "[shell] the page of window %s stopped (%s)\n", ctx->label.c_str(), why);
    return;
  }
  if (!it->second.reloads.allow(g_get_monotonic_time())) {
    std::fprintf(stderr, "[shell] the page of window %s stopped (%s) %d times within %lld s: it is not loaded again\n",
                 ctx->label.c_str(), why, webview::PageReloads::kMaxReloads + 1,
                 static_cast<long long>(webview::PageReloads::kWithinUs / 1'000'000));
    return;
  }
  std::fprintf(stderr, "[shell] the page of window %s stopped (%s): loading it again\n", ctx->label.c_str(), why);
  webkit_web_view_load_uri(view, it->second.address.c_str());
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* ctx = static_cast<ViewContext*>(data);
  // The window never closes by itself: the app decides (the page when it
  // listens for the close request, otherwise the window is destroyed).
  if (ctx->impl->app != nullptr) ctx->impl->app->request_close(ctx->label);
  else return FALSE;
  return TRUE;
}

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* ctx = static_cast<ViewContext*>(data);
  WebkitBackend::Impl* impl = ctx->impl;
  impl->windows.erase(ctx->label);
  impl->page_reset(ctx->label);
  if (impl->windows.empty() && impl->loop_running) {
    impl->loop_running = false;
    gtk_main_quit();
  }
}

gboolean on_terminate_signal(gpointer data) {
  // A termination request ends the program the clean way: every window goes,
  // the loop ends and the facilities close what they hold.
  static_cast<WebkitBackend::Impl*>(data)->close_all();
  return G_SOURCE_CONTINUE;
}

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4) {
    return nullptr;
  }
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

#ifdef TAVRUNE_BENCH
// Benchmark builds only (-DTAVRUNE_BENCH=ON): TAVRUNE_BENCH_SCRIPT names a
// script added to the window's own pages after their own scripts, at the
// document's end, or at its start when TAVRUNE_BENCH_SCRIPT_AT is "start"
// (to watch what the page draws before its deferred scripts run). What it
// posts on the "__bench" channel is printed on standard output with the
// monotonic clock, so the runner times the page from outside; a message
// starting with "exit" then ends the program the clean way.
constexpr const char* kBenchChannel = "__bench";

std::string bench_script() {
  const char* path = std::getenv("TAVRUNE_BENCH_SCRIPT");
  if (path == nullptr) return {};
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void on_bench_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::printf("BENCH %lld %s\n", static_cast<long long>(g_get_monotonic_time()), text);
  std::fflush(stdout);
  bool exit = g_str_has_prefix(text, "exit");
  g_free(text);
  if (exit) static_cast<WebkitBackend::Impl*>(data)->close_all();
}

void add_bench_script(WebKitUserContentManager* content, const gchar* const* allow, WebkitBackend::Impl* impl) {
  std::string source = bench_script();
  if (source.empty()) return;
  webkit_user_content_manager_register_script_message_handler(content, kBenchChannel);
  g_signal_connect(content, "script-message-received::__bench", G_CALLBACK(on_bench_message), impl);
  const char* at = std::getenv("TAVRUNE_BENCH_SCRIPT_AT");
  auto when = at != nullptr && std::string_view(at) == "start" ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                                               : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END;
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}
#endif

}  // namespace

void WebkitBackend::Impl::create_context() {
  WebKitWebsiteDataManager* data = nullptr;
  if (auto dir = platform::app_data_dir()) {
    // The web view keeps its data inside the application data folder, which
    // holds private files: create it (and the view's folder) owner-only
    // before the web view does. A failure is left for the setup step to report.
    std::string base = platform::join_path(*dir, "webview");
    if (!platform::create_owner_only_dir(*dir)) platform::create_owner_only_dir(base);
    data = webkit_website_data_manager_new("base-data-directory", platform::join_path(base, "data").c_str(),
                                           "base-cache-directory", platform::join_path(base, "cache").c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new_ephemeral();
  }
  context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(context, webview::kScheme, on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, webview::kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, webview::kScheme);
}

void WebkitBackend::Impl::create_window(const WindowConfig& config) {
  const AppConfig& app_config = app->config();
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry hints{};
  int mask = 0;
  if (config.min_width || config.min_height) {
    hints.min_width = config.min_width.value_or(0);
    hints.min_height = config.min_height.value_or(0);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    hints.max_width = config.max_width.value_or(G_MAXINT16);
    hints.max_height = config.max_height.value_or(G_MAXINT16);
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask != 0) gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_keep_below(window, config.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, config.focus);
  gtk_window_set_focus_on_map(window, config.focus);
  if (GdkPixbuf* icon = icon_pixbuf(app_config.icon)) {
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
  }
  if (config.theme == "dark" || config.theme == "light") {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", *config.theme == "dark", nullptr);
  }

  // Page scripts, in order: the transport, then the core and facility scripts.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, webview::kIpcChannel, nullptr);
  const std::string own_pages = std::string(webview::kOwnOrigin) + "/*";
  const gchar* allow[] = {own_pages.c_str(), nullptr};
  std::vector<std::string> scripts{webview::transport_script(config.label)};
  for (auto& s : app->page_scripts()) scripts.push_back(std::move(s));
  for (const auto& source : scripts) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  const std::string& font_rules = desktop_font();
  if (!font_rules.empty()) {
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(font_rules.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, allow, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    webkit_user_style_sheet_unref(sheet);
  }
#ifdef TAVRUNE_BENCH
  add_bench_script(content, allow, this);
#endif

  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Sheets print their coloured headers and totals even where a rule forgets to ask for exact colours.
  webkit_settings_set_print_backgrounds(settings, TRUE);
  if (draw_without_compositing()) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  auto connect = [&](gpointer instance, const char* signal, GCallback cb) {
    g_signal_connect_data(instance, signal, cb, new ViewContext{this, config.label}, free_view_context,
                          static_cast<GConnectFlags>(0));
  };
  std::string message_signal = std::string("script-message-with-reply-received::") + webview::kIpcChannel;
  connect(content, message_signal.c_str(), G_CALLBACK(on_script_message));
  connect(view, "decide-policy", G_CALLBACK(on_decide_policy));
  connect(view, "create", G_CALLBACK(on_create));
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  connect(view, "load-changed", G_CALLBACK(on_load_changed));
  connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated));
  g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr);
  connect(widget, "delete-event", G_CALLBACK(on_delete_event));
  connect(widget, "destroy", G_CALLBACK(on_window_destroy));

  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view));
  Window& entry = windows[config.label];
  entry = Window{config.label, widget, view, webview::page_address(config.url), {}};
  webkit_web_view_load_uri(view, entry.address.c_str());

  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  if (config.visible) gtk_widget_show_all(widget);
  else gtk_widget_show(GTK_WIDGET(view));
}

void WebkitBackend::Impl::close_all() {
  std::vector<GtkWidget*> all;
  for (const auto& [label, w] : windows) all.push_back(w.widget);
  for (GtkWidget* w : all) gtk_widget_destroy(w);
}

void open_display() {
  if (gtk_init_check(nullptr, nullptr)) return;
  panic(
      "Failed to setup app: cannot open a display: no graphical session is reachable "
      "(check DISPLAY or WAYLAND_DISPLAY)");
}

WebkitBackend::WebkitBackend() : impl_(std::make_unique<Impl>()) {}

WebkitBackend::~WebkitBackend() {
  if (impl_->context != nullptr) {
    impl_->app = nullptr;
    impl_->close_all();
    g_object_unref(impl_->context);
  }
}

int WebkitBackend::run(App& app) {
  open_display();
  impl_->app = &app;
  impl_->create_context();
  guint term = g_unix_signal_add(SIGTERM, on_terminate_signal, impl_.get());
  guint intr = g_unix_signal_add(SIGINT, on_terminate_signal, impl_.get());

  // The loop's first turn: the configured windows appear, then the setup
  // hook runs once, before any page call is handled.
  post_to_main([this, &app] {
    for (const auto& w : app.config().windows) impl_->create_window(w);
    app.on_ready();
    if (impl_->windows.empty() && impl_->loop_running) {
      impl_->loop_running = false;
      gtk_main_quit();
    }
  });
  impl_->loop_running = true;
  gtk_main();
  impl_->loop_running = false;
  g_source_remove(term);
  g_source_remove(intr);
  impl_->close_all();
  // Let the web views' teardown reach the web and network processes (local
  // storage is written there); bounded, as some sources may stay ready.
  for (int i = 0; i < 1000 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
  impl_->app = nullptr;
  return impl_->exit_code;
}

void WebkitBackend::post(std::function<void()> fn) { post_to_main(std::move(fn)); }

void WebkitBackend::deliver_event(const std::string& window, const Json& message) {
  auto it = impl_->windows.find(window);
  if (it == impl_->windows.end()) return;
  std::string script = webview::event_script(message);
  webkit_web_view_evaluate_javascript(it->second.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void WebkitBackend::destroy_window(const std::string& window) {
  auto it = impl_->windows.find(window);
  if (it != impl_->windows.end()) gtk_widget_destroy(it->second.widget);
}

void WebkitBackend::show_file_dialog(FileDialogKind kind, const FileDialogOptions& o, Resolver reply) {
  GtkWindow* parent = impl_->parent_window();
  const bool save = kind == FileDialogKind::Save;
  GtkFileChooserAction action = save          ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                              : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = o.title.value_or("");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, !save && o.multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!o.directory) {
    for (const auto& f : o.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, extension_pattern(ext).c_str());
      gtk_file_chooser_add_filter(chooser, filter);
    }
  }
  if (o.default_path) apply_default_path(chooser, *o.default_path, save);
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_chooser_response),
                        new DialogReply{std::move(reply), !save && o.multiple}, free_dialog_reply,
                        static_cast<GConnectFlags>(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void WebkitBackend::show_message_dialog(const MessageDialogOptions& o, Resolver reply) {
  GtkWindow* parent = impl_->parent_window();
  GtkMessageType type = o.kind == "error"     ? GTK_MESSAGE_ERROR
                        : o.kind == "warning" ? GTK_MESSAGE_WARNING
                                              : GTK_MESSAGE_INFO;
  GtkButtonsType buttons = o.buttons == "OkCancel" ? GTK_BUTTONS_OK_CANCEL
                           : o.buttons == "YesNo"  ? GTK_BUTTONS_YES_NO
                                                   : GTK_BUTTONS_OK;
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             type, buttons, "%s", o.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), o.title.c_str());
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response), new DialogReply{std::move(reply)},
                        free_dialog_reply, static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
}

std::optional<std::string> WebkitBackend::open_url(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  std::string text = error != nullptr ? error->message : "no application handles this address";
  if (error != nullptr) g_error_free(error);
  return text;
}

std::string WebkitBackend::own_origin() const { return webview::kOwnOrigin; }

}  // namespace tavrune::shell
