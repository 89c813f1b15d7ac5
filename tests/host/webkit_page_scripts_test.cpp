// The page scripts of the desktop window, run in a real JavaScript engine
// (JavaScriptCore) over a fake message channel and a fake DOM: the transport
// and core script (envelopes become values or plain-error rejections), the
// dialog script (alert and confirm) and the opener's click rule.
#include <gtest/gtest.h>

#if __has_include(<jsc/jsc.h>)
#include <jsc/jsc.h>

#include "shell/app.h"
#include "shell/facilities/dialog.h"
#include "shell/facilities/opener.h"
#include "shell/webkit/webview_rules.h"

namespace tavrune::shell {
namespace {

// The page's world: window is the global object; the message channel keeps
// every posted text in `posted` and answers from `answers[name]` (an
// envelope), or with a "no answer" error envelope.
const char* kFakeWorld = R"JS(
var window = this;
var posted = [];
var answers = {};
var listeners = [];
var logged = [];
var console = { error: function (e) { logged.push(String(e)); } };
var document = { baseURI: 'app://localhost/index.html' };
window.addEventListener = function (type, fn) { listeners.push({ type: type, fn: fn }); };
window.webkit = { messageHandlers: { __shell_ipc: { postMessage: function (text) {
  posted.push(text);
  var name = JSON.parse(text).name;
  var env = answers.hasOwnProperty(name) ? answers[name] : { ok: false, error: 'no answer for ' + name };
  if (env === 'REJECT') return Promise.reject(new Error('channel closed'));
  if (env === 'UNDEFINED') return Promise.resolve(undefined);
  return Promise.resolve(JSON.stringify(env));
} } } };
function lastCall() { return posted.length ? JSON.parse(posted[posted.length - 1]) : null; }
var fetched = [];
var parcels = {};
function fetch(url) {
  fetched.push(url);
  var found = parcels.hasOwnProperty(url);
  var body = parcels[url];
  delete parcels[url];
  return Promise.resolve({ ok: found, status: found ? 200 : 404,
                           text: function () { return Promise.resolve(found ? body : 'Not Found'); } });
}
)JS";

// Each test gets its own engine context, so page state such as posted, answers and listeners never
// carries over from one test to the next. A test sets up answers and makes calls in one eval, then
// reads the outcome back in later ones as JSON text.
class PageScripts : public ::testing::Test {
 protected:
  // The fake world has to be evaluated first: the page scripts find window and the message channel
  // in it, and a click listener is registered through its addEventListener while they load.
  void SetUp() override {
    ctx_ = jsc_context_new();
    eval(kFakeWorld);
    eval(webview::transport_script("main"));
    eval(core_page_script());
    eval(dialog_page_script());
    eval(opener_page_script());
  }
  // The context is a GObject reference owned by the fixture. The values taken from it are released
  // inside eval, so this is the last release a test needs.
  void TearDown() override { g_object_unref(ctx_); }

  // Runs code (pending promise jobs run before it returns) and gives the
  // result as JSON text.
  std::string eval(const std::string& code) {
    JSCValue* v = jsc_context_evaluate(ctx_, code.c_str(), static_cast<gssize>(code.size()));
    // An exception stays set on the context until it is cleared, so without the clear below the
    // next eval would report this one again. ADD_FAILURE marks the test as failed but lets it go
    // on, and the code is cut to 200 characters because whole page scripts pass through here.
    if (JSCException* e = jsc_context_get_exception(ctx_)) {
      ADD_FAILURE() << "script failed: " << jsc_exception_get_message(e) << "\n" << code.substr(0, 200);
      jsc_context_clear_exception(ctx_);
    }
    std::string out;
    if (v != nullptr) {
      // The text belongs to the caller and must be freed. A string result keeps its JSON quotes,
      // so main comes back as "main" with the quotes included; when there is no JSON text, the
      // result stays empty.
      if (gchar* json = jsc_value_to_json(v, 0)) {
        out = json;
        g_free(json);
      }
      g_object_unref(v);
    }
    return out;
  }

  JSCContext* ctx_ = nullptr;
};

TEST_F(PageScripts, ShellObjectHasEveryMemberAndCannotBeReplaced) {
  // Joining the three typeof results checks them in one go: a missing function would put undefined
  // into the text, and a missing parent object would throw, which eval turns into a failure.
  EXPECT_EQ(eval("typeof window.__SHELL__.dialog.confirm + typeof window.__SHELL__.opener.openUrl + "
                 "typeof window.__SHELL__.core.invoke"),
            "\"functionfunctionfunction\"");
  EXPECT_EQ(eval("window.__SHELL__.window.label"), "\"main\"");
  // Non-strict code silently ignores a write to a read-only property, so no exception can be
  // expected here; the identity check is what shows that the object survived.
  EXPECT_EQ(eval("var before = window.__SHELL__; window.__SHELL__ = {}; window.__SHELL__ === before"), "true");
  // Loading the scripts twice changes nothing.
  eval(webview::transport_script("other"));
  eval(core_page_script());
  eval(dialog_page_script());
  // The number is joined to the label, so main1 means the label of the first load and one listener
  // in total. A second load that took effect would show as other, or as a higher count.
  EXPECT_EQ(eval("window.__SHELL__.window.label + listeners.length"), "\"main1\"");
}

TEST_F(PageScripts, EnvelopesBecomeValuesOrPlainErrorRejections) {
  // The then callbacks run only after the script's own statements have ended, so the results are
  // stored in a page variable and checked by later eval calls.
  eval(R"JS(
    answers['good'] = { ok: true, value: { z: 1, a: [2, 'é'] } };
    answers['bad'] = { ok: false, error: 'Command bad not found' };
    var out = {};
    window.__SHELL__.core.invoke('good', { b: 1, a: 2 }).then(function (v) { out.good = v; });
    window.__SHELL__.core.invoke('bad').then(function () { out.bad = 'resolved'; },
                                             function (e) { out.bad = e; out.badType = typeof e; });
  )JS");
  // The value is encoded twice, once by JSON.stringify in the page and once by eval, hence the
  // escaped quotes. Comparing the text also checks the member order, z before a.
  EXPECT_EQ(eval("JSON.stringify(out.good)"), R"("{\"z\":1,\"a\":[2,\"é\"]}")");
  EXPECT_EQ(eval("out.bad"), "\"Command bad not found\"");
  // The type is checked as well, so that the page can show the error directly without unpacking an
  // Error object.
  EXPECT_EQ(eval("out.badType"), "\"string\"");
  // The call travels as JSON text with its members in the page's order.
  EXPECT_EQ(eval("posted[0]"), R"("{\"name\":\"good\",\"payload\":{\"b\":1,\"a\":2}}")");
  // The last call is the one to bad, which was made without a payload: it travels as an empty
  // object, not as a missing member.
  EXPECT_EQ(eval("lastCall().payload"), "{}");
}

TEST_F(PageScripts, APayloadThatCannotBeSentRejectsInsteadOfThrowing) {
  // An object that contains itself makes JSON.stringify throw. The three outcomes are kept apart:
  // resolved, the type of the rejection, or thrown if the exception escapes invoke before a
  // promise is returned.
  eval(R"JS(
    var cyc = {}; cyc.self = cyc;
    var res = {};
    try {
      window.__SHELL__.core.invoke('x', cyc).then(function () { res.r = 'resolved'; },
                                                  function (e) { res.r = typeof e; });
    } catch (e) { res.r = 'thrown'; }
  )JS");
  EXPECT_EQ(eval("res.r"), "\"string\"");
  // Turning the payload into text fails before the channel is used, so the host never sees a
  // half-made call.
  EXPECT_EQ(eval("posted.length"), "0");
}

TEST_F(PageScripts, AFailedChannelStillGivesAPlainErrorRejection) {
  // These are two failures below the envelope: the channel's promise rejects with an Error, or it
  // resolves with something that is not JSON text. The first must be reduced to the Error's
  // message, the second gets a fixed text.
  eval(R"JS(
    answers['a'] = 'REJECT';
    answers['b'] = 'UNDEFINED';
    var errs = {};
    window.__SHELL__.core.invoke('a').catch(function (e) { errs.a = e; });
    window.__SHELL__.core.invoke('b').catch(function (e) { errs.b = e; });
  )JS");
  EXPECT_EQ(eval("errs"), R"({"a":"channel closed","b":"the reply could not be read"})");
}

TEST_F(PageScripts, ATextAnswerParkedByTheHostIsFetchedOnceFromItsAddress) {
  const std::string token(64, 'c'), gone(64, 'd');
  // The answer carries a parcel token in place of a value, and the script must fetch /__parcel/
  // plus that token to get the text. Inside the JavaScript literal, \n becomes a real line break
  // and \\" becomes a backslash and a quote, so the parked text is itself JSON with escapes. The
  // fake fetch deletes a parcel once read, so a second fetch of the same address would get a 404.
  eval("parcels['/__parcel/" + token + R"JS('] = '{"app":"t",\n"data":{"c":[{"name":"Saïd \\"S\\""}]}}';
    answers['read_backup_file'] = { ok: true, parcel: ')JS" +
       token + R"JS(' };
    answers['gone'] = { ok: true, parcel: ')JS" +
       gone + R"JS(' };
    var got = {};
    window.__SHELL__.core.invoke('read_backup_file', { path: '/b.json' }).then(function (v) { got.text = v; });
    window.__SHELL__.core.invoke('gone').then(function (v) { got.gone = v; }, function (e) { got.goneError = e; });
  )JS");
  // The text as it was, escapes and all; a parcel that is not there is a failed read.
  EXPECT_EQ(eval("got.text"), R"("{\"app\":\"t\",\n\"data\":{\"c\":[{\"name\":\"Saïd \\\"S\\\"\"}]}}")");
  // The fake 404 still has a body, Not Found. The script has to look at the response's ok flag, or
  // that body would reach the page as if it were the file.
  EXPECT_EQ(eval("got.goneError"), R"("the reply could not be read")");
  // Two calls give exactly two fetches, in the order of the calls: nothing is tried again, not
  // even the missing parcel.
  EXPECT_EQ(eval("JSON.stringify(fetched)"), "\"[\\\"/__parcel/" + token + "\\\",\\\"/__parcel/" + gone + "\\\"]\"");
}

TEST_F(PageScripts, HostEventsReachListeners) {
  // Registering a listener is itself a call to the host, so it needs an ok answer here; otherwise
  // the fake channel would reply with an error envelope.
  eval(R"JS(
    answers['plugin:event|listen'] = { ok: true, value: 1 };
    var seen = [];
    window.__SHELL__.event.listen('usb-detected', function (e) { seen.push(e); });
  )JS");
  // The event script is evaluated as page code, the way an event from the host arrives. U+2028 is
  // a line separator, so it checks that the payload survives being written into a script.
  eval(webview::event_script(Json{{"event", "usb-detected"}, {"payload", {{"label", "CLÉ\u2028"}}}}));
  EXPECT_EQ(eval("seen.length"), "1");
  EXPECT_EQ(eval("seen[0].payload.label"), "\"CLÉ\u2028\"");
  EXPECT_EQ(eval("seen[0].event"), "\"usb-detected\"");
}

TEST_F(PageScripts, AlertReturnsAtOnceAndShowsTheMessage) {
  // String() is needed because undefined has no JSON form. No answer is set for the dialog call,
  // so it fails after alert has returned, which is what the log check at the end relies on.
  EXPECT_EQ(eval("String(window.alert('Sauvegarde terminée'))"), "\"undefined\"");
  EXPECT_EQ(eval("lastCall().name"), "\"plugin:dialog|message\"");
  EXPECT_EQ(eval("lastCall().payload.message + '|' + lastCall().payload.buttons"), "\"Sauvegarde terminée|Ok\"");
  // A failing dialog is only logged.
  EXPECT_EQ(eval("logged.length"), "1");
}

TEST_F(PageScripts, ConfirmGivesAPromiseOfTheAnswer) {
  // The fake channel picks its answer at the moment of posting, so each confirm keeps the answer
  // set just before it, even though its callback runs after the whole script has ended.
  eval(R"JS(
    var r = {};
    answers['plugin:dialog|message'] = { ok: true, value: true };
    var p = window.confirm('Supprimer ?');
    r.isPromise = p instanceof Promise;
    p.then(function (v) { r.yes = v; });
    r.buttons = lastCall().payload.buttons;
    answers['plugin:dialog|message'] = { ok: true, value: false };
    window.confirm('Supprimer ?').then(function (v) { r.no = v; });
    answers['plugin:dialog|message'] = { ok: false, error: 'no window' };
    window.confirm('Supprimer ?').then(function (v) { r.failed = v; });
    window.__SHELL__.dialog.ask('Continuer ?', { title: 'T', kind: 'warning' });
    r.ask = lastCall().payload;
  )JS");
  EXPECT_EQ(eval("r.isPromise"), "true");
  EXPECT_EQ(eval("r.buttons"), "\"OkCancel\"");
  // A dialog that could not be shown counts as a refusal: the promise resolves to false and does
  // not reject, so a page that only tests the answer will not go ahead.
  EXPECT_EQ(eval("[r.yes, r.no, r.failed]"), "[true,false,false]");
  // The options of ask are merged into the same flat payload as the message, and its buttons are
  // YesNo where confirm uses OkCancel.
  EXPECT_EQ(eval("r.ask"), R"({"message":"Continuer ?","title":"T","kind":"warning","buttons":"YesNo"})");
}

TEST_F(PageScripts, DialogOpenAndSaveSendTheirOptions) {
  eval(R"JS(
    answers['plugin:dialog|open'] = { ok: true, value: null };
    var picked = 'unset';
    window.__SHELL__.dialog.open({ multiple: false, filters: [{ name: 'JSON', extensions: ['json'] }] })
      .then(function (v) { picked = v; });
  )JS");
  // Null is a valid answer and must reach the page as it is. The starting value unset tells it
  // apart from a promise that never resolved.
  EXPECT_EQ(eval("picked"), "null");
  EXPECT_EQ(
      eval("lastCall()"),
      R"({"name":"plugin:dialog|open","payload":{"options":{"multiple":false,"filters":[{"name":"JSON","extensions":["json"]}]}}})");
}

// A click on a fake link: the rule's inputs and whether it opened the address.
struct Click {
  // Shown when a case fails, since all the cases share the same assertions.
  const char* what;
  const char* link;   // JS object literal for the link, or "null" for none
  // These fields replace the defaults in click(), which stand for a plain left click with no
  // modifier; an empty object keeps that plain click.
  const char* event;  // JS object literal of event fields
  bool opens;
};

TEST_F(PageScripts, ClickRuleOpensOnlyTheLinksItShould) {
  // The fake path starts at a SPAN inside the link, so the rule must search the path for the link
  // and not just look at the first element. It ends with document and window, which have no
  // tagName. The raw attribute can differ from href because a browser resolves an empty href to
  // the page's own address.
  eval(R"JS(
    answers['plugin:opener|open_url'] = { ok: true, value: null };
    function link(attrs) {
      return { tagName: 'A', target: attrs.target || '', href: attrs.href,
               getAttribute: function (n) { return n === 'href' ? (attrs.raw !== undefined ? attrs.raw : attrs.href) : null; } };
    }
    function click(target, fields) {
      var ev = { button: 0, altKey: false, metaKey: false, ctrlKey: false, shiftKey: false, defaultPrevented: false };
      for (var k in fields) ev[k] = fields[k];
      var path = [{ tagName: 'SPAN' }];
      if (target) path.push(target);
      path.push({ tagName: 'DIV' }, document, window);
      ev.composedPath = function () { return path; };
      ev.preventDefault = function () { ev.defaultPrevented = true; };
      var before = posted.length;
      listeners.forEach(function (l) { if (l.type === 'click') l.fn(ev); });
      var opened = posted.length > before ? JSON.parse(posted[posted.length - 1]) : null;
      return { prevented: ev.defaultPrevented, opened: opened && opened.payload.url, name: opened && opened.name };
    }
  )JS");
  // Taken together, a link opens outside with the main button, an http, https, mailto or tel
  // scheme in either case, and a _blank target or Ctrl or Shift. Alt, Meta or an earlier cancel
  // rules it out. The tel link shows this: refused when plain, opened with _blank.
  const Click cases[] = {
      {"https link with target _blank", "link({href:'https://example.com/a', target:'_blank'})", "{}", true},
      {"http link with Ctrl", "link({href:'http://example.com/'})", "{ctrlKey:true}", true},
      {"mailto link with Shift", "link({href:'mailto:a@b.c'})", "{shiftKey:true}", true},
      {"tel link without target or modifier", "link({href:'tel:+212600'})", "{}", false},
      {"tel link, _blank", "link({href:'tel:+212600', target:'_blank'})", "{}", true},
      {"upper-case scheme", "link({href:'HTTPS://EXAMPLE.COM/', target:'_blank'})", "{}", true},
      {"plain https link", "link({href:'https://example.com/'})", "{}", false},
      {"link in the app itself", "link({href:'app://localhost/#/help', target:'_blank'})", "{}", false},
      {"file link", "link({href:'file:///etc/passwd', target:'_blank'})", "{}", false},
      {"javascript link", "link({href:'javascript:void(0)', target:'_blank'})", "{}", false},
      {"no address", "link({href:'app://localhost/index.html', raw:'', target:'_blank'})", "{}", false},
      {"middle button", "link({href:'https://example.com/', target:'_blank'})", "{button:1}", false},
      {"with Alt", "link({href:'https://example.com/', target:'_blank'})", "{altKey:true}", false},
      {"with Meta", "link({href:'https://example.com/', target:'_blank'})", "{metaKey:true}", false},
      {"already cancelled", "link({href:'https://example.com/', target:'_blank'})", "{defaultPrevented:true}", false},
      {"not on a link", "null", "{ctrlKey:true}", false},
  };
  for (const auto& c : cases) {
    std::string r = eval(std::string("click(") + c.link + ", " + c.event + ")");
    Json result = Json::parse(r);
    if (c.opens) {
      EXPECT_EQ(result["name"], "plugin:opener|open_url") << c.what;
      // The click must also be cancelled, or the window would follow the link itself in addition
      // to the opener call.
      EXPECT_TRUE(result["prevented"].get<bool>()) << c.what;
    } else {
      EXPECT_TRUE(result["opened"].is_null()) << c.what << ": " << r;
      // Only a click the page cancelled itself stays cancelled.
      EXPECT_EQ(result["prevented"].get<bool>(), std::string(c.event) == "{defaultPrevented:true}") << c.what;
    }
  }
  // The address must reach the opener whole, with its query string.
  EXPECT_EQ(eval("click(link({href:'https://example.com/a?b=1', target:'_blank'}), {}).opened"),
            "\"https://example.com/a?b=1\"");
}

}  // namespace
}  // namespace tavrune::shell

#else

// Without the engine's header the suite still reports one skipped test, so the gap shows in the
// results.
TEST(PageScripts, NeedTheJavaScriptEngine) {
  GTEST_SKIP() << "JavaScriptCore (javascriptcoregtk-4.1) is not linked into these tests";
}

#endif
