'use strict';
// A source prepared once for many searches (imgseek_source_open): the image is decoded or read
// once, and every search of it answers exactly as the plain call with that source would. Of the
// opening options only maxPixels and threads apply. close() releases it (again: nothing); a
// source that is dropped unclosed is released when collected.
const { koffi, native, sourceNative, Match } = require('./native');
const { toImage } = require('./images');
const { errorFor } = require('./errors');
const { NOT_FOUND, searchOptions, bestOf } = require('./search');

// A forgotten source's pointer, closed once its object is collected.
const forgotten = new FinalizationRegistry((pointer) => sourceNative().close(pointer));

// The status's sentence and the reason: the info's, else the thread's imgseek_last_reason
// (read right after the failing call).
function failure(status, detail) {
  let reason = native().statusText(status);
  const why = detail === undefined ? sourceNative().lastReason() : detail;
  if (why) reason += ` (${why})`;
  return errorFor(status, reason);
}

function decode(block, first, count) {
  if (!count) return [];
  const size = koffi.sizeof(Match);
  return koffi.decode(block, first * size, Match, count).map((m) => ({ ...m }));
}

class PreparedSource {
  constructor(pointer) {
    this._pointer = pointer;
    forgotten.register(this, pointer, this);
  }

  _open() {
    if (!this._pointer) throw new Error('imgseek: this source is closed');
    return this._pointer;
  }

  _run(template, options) {
    const pointer = this._open();
    const n = native();
    const t = toImage(template, 'template');
    const matches = [null];
    const count = [0];
    const info = { size: 136 };
    const status = sourceNative().search(pointer, t, searchOptions(n, options), matches, count, info);
    try {
      if (status !== 0 && status !== NOT_FOUND) throw failure(status, info.reason);
      return { matches: status === 0 ? decode(matches[0], 0, count[0]) : [], info };
    } finally {
      n.freeMemory(matches[0]);
    }
  }

  locateAll(template, options) {
    return this._run(template, options).matches;
  }

  locate(template, options = {}) {
    const matches = this.locateAll(template, { ...options, limit: 1 });
    return matches.length ? matches[0] : null;
  }

  best(template, options = {}) {
    return bestOf(this._run(template, { ...options, confidence: 2 }).info);
  }

  // Each template's matches, in order, one options for all (locateAll of each, in one call).
  locateMany(templates, options) {
    if (!Array.isArray(templates)) throw new TypeError('templates: expected an array');
    const pointer = this._open();
    const n = native();
    const views = templates.map((t, i) => toImage(t, `templates[${i}]`));
    if (!views.length) return [];
    const matches = [null];
    const counts = new Int32Array(views.length);
    const status = sourceNative().searchMany(pointer, views, views.length, searchOptions(n, options), matches, counts);
    try {
      if (status !== 0 && status !== NOT_FOUND) throw failure(status);
      let first = 0;
      return Array.from(counts, (count) => {
        const found = status === 0 ? decode(matches[0], first, count) : [];
        first += count;
        return found;
      });
    } finally {
      n.freeMemory(matches[0]);
    }
  }

  close() {
    if (!this._pointer) return;
    forgotten.unregister(this);
    sourceNative().close(this._pointer);
    this._pointer = null;
  }
}

function prepare(source, options) {
  const n = native();
  const s = toImage(source, 'source');
  const opened = [null];
  const status = sourceNative().open(s, searchOptions(n, options), opened);
  if (status !== 0) throw failure(status);
  return new PreparedSource(opened[0]);
}

module.exports = { prepare, PreparedSource };
