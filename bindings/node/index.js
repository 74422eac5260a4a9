'use strict';
// imgseek for Node: where a template occurs in an image (normalised cross-correlation, best
// first, overlaps suppressed) and the image's Canny edges, over the native library through koffi.
// Calls are synchronous. Images: see lib/images.js (paths, Buffers, typed arrays, pixels).
//
//   const imgseek = require('imgseek');
//   const hit = imgseek.locate('icon.png', 'desktop.png', { confidence: 0.9 });  // or null
const { koffi, native, libraryPath, callingConvention, Match } = require('./lib/native');
const { toImage } = require('./lib/images');
const errors = require('./lib/errors');
const { NOT_FOUND, searchOptions, bestOf } = require('./lib/search');
const { prepare } = require('./lib/source');

const { errorFor, ...errorClasses } = errors;

// Runs one search; returns { matches, info } or throws the status's error.
function run(template, source, options) {
  const n = native();
  const s = toImage(source, 'source');
  const t = toImage(template, 'template');
  const matches = [null];
  const count = [0];
  const info = { size: 136 };
  const status = n.search(s, t, searchOptions(n, options), matches, count, info);
  try {
    if (status !== 0 && status !== NOT_FOUND) {
      let reason = n.statusText(status);
      if (info.reason) reason += ` (${info.reason})`;
      throw errorFor(status, reason);
    }
    const found = status === 0 && count[0] > 0 ? koffi.decode(matches[0], Match, count[0]) : [];
    return { matches: found.map((m) => ({ ...m })), info };
  } finally {
    n.freeMemory(matches[0]);
  }
}

// Every placement scoring at least `confidence` (0.9), best first; [] when none does.
function locateAll(template, source, options) {
  return run(template, source, options).matches;
}

// The best match at or above `confidence`, or null.
function locate(template, source, options = {}) {
  const matches = locateAll(template, source, { ...options, limit: 1 });
  return matches.length ? matches[0] : null;
}

// The best placement whatever its score: { x, y, score } (score NaN when none could be scored),
// with the images' sizes; for "how close was it" when locate answers null.
function best(template, source, options = {}) {
  return bestOf(run(template, source, { ...options, confidence: 2 }).info);
}

// The Canny edge map: { width, height, pixels } (a Buffer, one byte a pixel, 255 on an edge).
function edges(image, options = {}) {
  const n = native();
  const view = toImage(image, 'image');
  const o = {};
  n.edgeOptionsInit(o);
  if (options.low !== undefined) o.low = options.low;
  if (options.high !== undefined) o.high = options.high;
  if (options.replicateBorder) o.border = 1;
  if (options.threads !== undefined) o.threads = options.threads;
  if (options.maxPixels !== undefined) o.max_pixels = options.maxPixels;
  const pixels = [null];
  const width = [0];
  const height = [0];
  const status = n.edges(view, o, pixels, width, height);
  try {
    if (status !== 0) throw errorFor(status, n.statusText(status));
    const map = Buffer.from(new Uint8Array(koffi.view(pixels[0], width[0] * height[0])));  // a copy: the block is freed
    return { width: width[0], height: height[0], pixels: map };
  } finally {
    n.freeMemory(pixels[0]);
  }
}

// The edge map as an 8-bit grey BMP file (GetCannyBmp's answer), or null if the image cannot be read.
function edgesBmp(image, options = {}) {
  const n = native();
  const view = toImage(image, 'image');
  if (view.format !== 0) throw new TypeError('edgesBmp takes an encoded file');
  const length = [0];
  const bmp = n.cannyBmp(view.data, view.length, options.low ?? 50, options.high ?? 150, length);
  if (!bmp) return null;
  try {
    return Buffer.from(new Uint8Array(koffi.view(bmp, length[0])));
  } finally {
    n.freeMemory(bmp);
  }
}

module.exports = {
  locate, locateAll, best, edges, edgesBmp, prepare,
  get version() { return native().versionString(); },
  ...errorClasses,
  // The choices made for this process, for the tests: the library's path and the convention.
  _libraryPath: libraryPath,
  _callingConvention: callingConvention,
};
