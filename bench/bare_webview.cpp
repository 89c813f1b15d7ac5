// The bare WebKitGTK reference the benchmarks compare the program with: one
// 1280 x 800 window, a custom secure scheme (app://localhost/) serving a
// small login-like form, the program's own page transport and a reply
// handler that answers every call at once with a fixed envelope. It does
// nothing else, so what the program spends beyond it is ours.
//
// Like a benchmark build of the program, it adds the script named by
// TAVRUNE_BENCH_SCRIPT to its page (after the page's own; at the document's
// start when TAVRUNE_BENCH_SCRIPT_AT is "start") and prints what
// that script posts on the "__bench" channel as "BENCH <monotonic µs> <text>";
// a message starting with "exit" ends it.
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "shell/webkit/webview_rules.h"

namespace {

constexpr const char* kPage = R"HTML(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Sign in</title>
<style>
body { margin: 0; font-family: sans-serif; background: #f1f5f9; color: #0f172a; }
main { display: flex; min-height: 100vh; align-items: center; justify-content: center; }
form { width: 360px; padding: 32px; border-radius: 12px; background: #fff; box-shadow: 0 4px 16px #0002; }
h1 { margin: 0 0 24px; font-size: 22px; }
label { display: block; margin: 16px 0 6px; font-size: 14px; }
input { box-sizing: border-box; width: 100%; padding: 10px; border: 1px solid #cbd5e1; border-radius: 8px; }
button { width: 100%; margin-top: 24px; padding: 10px; border: 0; border-radius: 8px; background: #2563eb; color: #fff; }
</style></head>
<body><main><form onsubmit="return false">
<h1>Sign in</h1>
<label for="u">User name</label><input id="u" type="text" autocomplete="username">
<label for="p">Password</label><input id="p" type="password" autocomplete="current-password">
<button type="submit">Sign in</button>
</form></main></body></html>
)HTML";

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path == nullptr || (std::strcmp(path, "/") != 0 && std::strcmp(path, "/index.html") != 0)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not Found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, static_cast<gssize>(std::strlen(kPage)), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(kPage)), "text/html");
  g_object_unref(stream);
}

// Answers at once, without reading the call beyond its operation's name:
// the envelope a select, a load or an execute of the SQL facility gives.
gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  gchar* text = jsc_value_to_string(value);
  const char* envelope = R"({"ok":true,"value":{"rowsAffected":1,"lastInsertId":1}})";
  if (std::strstr(text, "|select") != nullptr) envelope = R"({"ok":true,"value":[{"1":1}]})";
  else if (std::strstr(text, "|load") != nullptr) envelope = R"({"ok":true,"value":"sqlite:bench.db"})";
  g_free(text);
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), envelope);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

void on_bench_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer window) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::printf("BENCH %lld %s\n", static_cast<long long>(g_get_monotonic_time()), text);
  std::fflush(stdout);
  bool exit = g_str_has_prefix(text, "exit");
  g_free(text);
  if (exit) gtk_widget_destroy(GTK_WIDGET(window));
}

// The program's compositing choice, made the same way, so both are measured
// alike.
bool draw_without_compositing() {
  bool render_node = false;
  if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const gchar* name = g_dir_read_name(dir)) {
      gchar* path = g_build_filename("/dev/dri", name, nullptr);
      render_node = render_node || (g_str_has_prefix(name, "renderD") && g_access(path, R_OK | W_OK) == 0);
      g_free(path);
    }
    g_dir_close(dir);
  }
  const gchar* software = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  return tavrune::shell::webview::draw_without_compositing(
      g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE") != nullptr || g_getenv("WEBKIT_FORCE_COMPOSITING_MODE") != nullptr,
      render_node, software != nullptr && software[0] != '\0' && g_strcmp0(software, "0") != 0);
}

void add_script(WebKitUserContentManager* content, const std::string& source, WebKitUserScriptInjectionTime when) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "app", serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare reference");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  using tavrune::shell::webview::kIpcChannel;
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kIpcChannel, nullptr);
  std::string call_signal = std::string("script-message-with-reply-received::") + kIpcChannel;
  g_signal_connect(content, call_signal.c_str(), G_CALLBACK(on_call), nullptr);
  add_script(content, tavrune::shell::webview::transport_script("main"), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  if (const char* path = std::getenv("TAVRUNE_BENCH_SCRIPT")) {
    std::ifstream in(path);
    std::stringstream source;
    source << in.rdbuf();
    webkit_user_content_manager_register_script_message_handler(content, "__bench");
    g_signal_connect(content, "script-message-received::__bench", G_CALLBACK(on_bench_message), window);
    const char* at = std::getenv("TAVRUNE_BENCH_SCRIPT_AT");
    add_script(content, source.str(),
               at != nullptr && std::string_view(at) == "start" ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                                                : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  }

  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  if (draw_without_compositing()) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, "app://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
