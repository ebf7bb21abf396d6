// emscripten 3.1.6 loads its .wasm with fetch() whenever there is one, and node has
// one now that cannot read local files: under node, its own file reader is used instead.
var fetch = typeof process === 'object' && process.versions && process.versions.node ? undefined : globalThis.fetch;
// Node's environment reaches getenv (emscripten gives programs a fixed one of its own).
Module.preRun = [].concat(Module.preRun || [], function () {
  if (typeof process === 'object' && process.env) Object.assign(ENV, process.env);
});
