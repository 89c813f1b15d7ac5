/*
 * Holds the JavaScript that gives a page its window.__SHELL__ object and hands it out as one
 * string. Calls pass through invoke, which posts to the transport and unwraps the envelope. Event
 * callbacks stay in the page under numeric ids, and the host learns just the event name and id. It
 * has to run after the transport is installed and before the facility scripts, which do nothing
 * when window.__SHELL__ is absent.
 */
#include "shell/app.h"

namespace tavrune::shell {

// Installs window.__SHELL__ on top of the backend's transport
// window.__SHELL_IPC__ = { window, post(name, payload) -> Promise<envelope> }.
// Replies are envelopes {ok, value} / {ok:false, error}; an error becomes a
// rejection whose value is the error itself. Host events arrive through
// __SHELL_IPC__.deliver({event, payload}).
const std::string& core_page_script() {
  // A second run returns early, so registered handlers and the id counter survive. listen stores
  // the handler before it posts, so an event delivered ahead of the reply still finds it; a
  // rejected listen takes it out again. Each handler runs in its own try, so one that throws does
  // not stop the others.
  static const std::string script = R"JS((function () {
  'use strict';
  var ipc = window.__SHELL_IPC__;
  if (!ipc || window.__SHELL__) return;
  function invoke(name, args) {
    return Promise.resolve(ipc.post(name, args === undefined ? {} : args)).then(function (env) {
      if (env && env.ok === true) return env.value;
      throw env ? env.error : 'no answer';
    });
  }
  var handlers = {};
  var nextId = 1;
  ipc.deliver = function (msg) {
    var list = handlers[msg.event];
    if (!list) return;
    Object.keys(list).forEach(function (id) {
      try { list[id]({ event: msg.event, id: Number(id), payload: msg.payload }); }
      catch (e) { console.error(e); }
    });
  };
  function listen(event, handler) {
    var id = nextId++;
    (handlers[event] = handlers[event] || {})[id] = handler;
    return invoke('plugin:event|listen', { event: event, handler: id }).then(function () {
      return function unlisten() {
        if (handlers[event]) delete handlers[event][id];
        return invoke('plugin:event|unlisten', { event: event, eventId: id }).catch(function () {});
      };
    }, function (err) {
      delete handlers[event][id];
      throw err;
    });
  }
  var shell = {
    core: { invoke: invoke },
    event: {
      listen: listen,
      emit: function (event, payload) { return invoke('plugin:event|emit', { event: event, payload: payload }); }
    },
    app: {
      getVersion: function () { return invoke('plugin:app|version'); },
      getName: function () { return invoke('plugin:app|name'); },
      getIdentifier: function () { return invoke('plugin:app|identifier'); }
    },
    window: {
      label: ipc.window || 'main',
      destroy: function () { return invoke('plugin:window|destroy', {}); },
      onCloseRequested: function (handler) { return listen('shell://close-requested', handler); }
    }
  };
  Object.defineProperty(window, '__SHELL__', { value: shell, writable: false, configurable: false });
})();
)JS";
  return script;
}

}  // namespace tavrune::shell
