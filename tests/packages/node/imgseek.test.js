'use strict';
// The npm package as its users have it: installed from the tgz into a fresh folder, required by
// name. Run there by scripts/test-packages.sh with node --test; IMGSEEK_SAMPLES names the samples
// folder, IMGSEEK_VERSION the header's version.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const imgseek = require('imgseek');

const SAMPLES = process.env.IMGSEEK_SAMPLES;
const DESKTOP = path.join(SAMPLES, 'desktop.png');
const ICON = path.join(SAMPLES, 'icon.png');
const JUNK = Buffer.from([1, 2, 3, 4, 5, 6, 7, 8]);
const asList = (matches) => matches.map((m) => `${m.x},${m.y},${m.score.toFixed(4)}`).join('|');

// A grey canvas of W x H at STRIDE with an 8 x 8 gradient square at (5, 12), and the square.
const W = 40, H = 30, STRIDE = 48;
function canvas() {
  const pixels = Buffer.alloc(STRIDE * H, 200);
  const square = Buffer.alloc(64);
  for (let y = 0; y < 8; ++y) {
    for (let x = 0; x < 8; ++x) {
      square[y * 8 + x] = x * 30 + y * 3;
      pixels[(12 + y) * STRIDE + 5 + x] = square[y * 8 + x];
    }
  }
  return { pixels, square: { data: square, width: 8, height: 8, format: 'gray' } };
}

test('the version is the header\'s and the library is the package\'s own', () => {
  assert.equal(imgseek.version, process.env.IMGSEEK_VERSION);
  const own = path.join(path.dirname(require.resolve('imgseek')), 'native', 'linux-x64', 'libimgseek.so.1');
  assert.equal(imgseek._libraryPath(), own);
});

test('encoded files as paths, Buffers and typed arrays give MatchTemplateBytes\'s matches', () => {
  const desktop = fs.readFileSync(DESKTOP);
  const icon = fs.readFileSync(ICON);
  for (const [label, template, source] of [
    ['paths', ICON, DESKTOP],
    ['Buffers', icon, desktop],
    ['Uint8Arrays', new Uint8Array(icon), new Uint8Array(desktop)],
    ['ArrayBuffers', icon.buffer.slice(icon.byteOffset, icon.byteOffset + icon.length),
      desktop.buffer.slice(desktop.byteOffset, desktop.byteOffset + desktop.length)],
  ]) {
    assert.equal(asList(imgseek.locateAll(template, source)), '20,100,1.0000|120,366,0.9365', label);
  }
  assert.deepEqual(imgseek.locate(ICON, DESKTOP), { x: 20, y: 100, width: 32, height: 32, score: 1, scale: 1 });
  assert.equal(asList(imgseek.locateAll(ICON, DESKTOP, { limit: 1 })), '20,100,1.0000');
  assert.equal(asList(imgseek.locateAll(ICON, DESKTOP, { region: [100, 300, 100, 100] })), '120,366,0.9365');
});

test('a miss: locate answers null, best says how close and where', () => {
  assert.equal(imgseek.locate(ICON, DESKTOP, { confidence: 1.5 }), null);
  assert.deepEqual(imgseek.locateAll(ICON, DESKTOP, { confidence: 1.5 }), []);
  const best = imgseek.best(ICON, DESKTOP, { region: [100, 300, 100, 100] });
  assert.equal(best.x, 120);
  assert.equal(best.y, 366);
  assert.equal(best.score.toFixed(4), '0.9365');
  assert.deepEqual([best.sourceWidth, best.sourceHeight, best.templateWidth, best.templateHeight], [640, 400, 32, 32]);
});

test('pixels: top-down, bottom-up at an offset, ImageData-like RGBA', () => {
  const { pixels, square } = canvas();
  const found = imgseek.locateAll(square, { data: pixels, width: W, height: H, stride: STRIDE, format: 'gray' });
  assert.equal(found.length, 1);
  assert.deepEqual([found[0].x, found[0].y], [5, 12]);
  const flipped = Buffer.alloc(STRIDE * H + 7);
  for (let y = 0; y < H; ++y) pixels.copy(flipped, 7 + (H - 1 - y) * STRIDE, y * STRIDE, (y + 1) * STRIDE);
  const up = imgseek.locate(square, { data: flipped, width: W, height: H, stride: -STRIDE, offset: 7 + (H - 1) * STRIDE,
                                      format: 'gray' });
  assert.deepEqual([up.x, up.y], [5, 12]);
  const rgba = new Uint8ClampedArray(W * H * 4);
  for (let i = 0; i < W * H; ++i) {
    const v = pixels[Math.floor(i / W) * STRIDE + (i % W)];
    rgba.set([v, v, v, 255], i * 4);
  }
  const hit = imgseek.locate(square, { data: rgba, width: W, height: H });
  assert.deepEqual([hit.x, hit.y], [5, 12]);
});

test('rows past the data and bad inputs are refused before the library reads them', () => {
  const { pixels, square } = canvas();
  for (const [label, source] of [
    ['one row too many', { data: pixels, width: W, height: H + 1, stride: STRIDE, format: 'gray' }],
    ['four channels', { data: pixels, width: W, height: H, stride: STRIDE, format: 'bgra' }],
    ['bottom-up without an offset', { data: pixels, width: W, height: H, stride: -STRIDE, format: 'gray' }],
    ['a stride narrower than a row', { data: pixels, width: W, height: 2, stride: 8, format: 'gray' }],
  ]) {
    assert.throws(() => imgseek.locate(square, source), RangeError, label);
  }
  assert.throws(() => imgseek.locate(square, { data: pixels, width: W, height: H }), TypeError, 'no format');
  assert.throws(() => imgseek.locate(square, 42), TypeError, 'a number');
});

test('each failing status throws its own ImgseekError, with the status and the reason', () => {
  for (const [label, call, type, status] of [
    ['undecodable source', () => imgseek.locate(ICON, JUNK), imgseek.SourceUndecodableError, 3],
    ['undecodable template', () => imgseek.locate(JUNK, DESKTOP), imgseek.TemplateUndecodableError, 4],
    ['template larger', () => imgseek.locate(DESKTOP, ICON), imgseek.TemplateLargerError, 7],
    ['bad option', () => imgseek.locate(ICON, DESKTOP, { maxOverlap: 2 }), imgseek.InvalidArgumentError, 2],
    ['pixel budget', () => imgseek.locate(ICON, DESKTOP, { maxPixels: 100 }), imgseek.SourceTooLargeError, 5],
    ['undecodable edges', () => imgseek.edges(JUNK), imgseek.SourceUndecodableError, 3],
  ]) {
    assert.throws(call, (e) => e instanceof type && e instanceof imgseek.ImgseekError && e.status === status &&
                  e.reason.length > 0 && e.message === e.reason, label);
  }
});

test('edges as pixels and as GetCannyBmp\'s BMP file', () => {
  const map = imgseek.edges(DESKTOP);
  assert.deepEqual([map.width, map.height, map.pixels.length], [640, 400, 640 * 400]);
  assert.ok(map.pixels.includes(255));
  assert.ok(map.pixels.every((v) => v === 0 || v === 255));
  const bmp = imgseek.edgesBmp(DESKTOP);
  assert.equal(bmp.subarray(0, 2).toString(), 'BM');
  assert.equal(bmp.readUInt32LE(2), bmp.length);
  assert.equal(imgseek.edgesBmp(JUNK), null);
});

test('every platform finds its library in the package, with its convention', () => {
  for (const [platform, arch, file, convention] of [
    ['linux', 'x64', 'libimgseek.so.1', ''], ['linux', 'arm64', 'libimgseek.so.1', ''],
    ['win32', 'ia32', 'imgseek.dll', '__stdcall'], ['win32', 'x64', 'imgseek.dll', ''],
  ]) {
    const found = imgseek._libraryPath(platform, arch, {});
    assert.equal(path.basename(found), file);
    assert.equal(path.basename(path.dirname(found)), `${platform}-${arch}`);
    assert.ok(fs.existsSync(found), found);
    assert.equal(imgseek._callingConvention(platform, arch), convention);
  }
  assert.throws(() => imgseek._libraryPath('darwin', 'arm64', {}), /no native library for darwin-arm64/);
  assert.equal(imgseek._libraryPath('linux', 'x64', { IMGSEEK_LIBRARY: '/elsewhere/lib.so' }), '/elsewhere/lib.so');
});

test('the package\'s struct declarations are the header\'s layout (tests/windows/struct_layout.h, 64-bit)', () => {
  const koffi = require('koffi');
  require('imgseek/lib/native');  // declares the structs by name
  for (const [type, field, expected] of [
    ['imgseek_image', null, 32], ['imgseek_image', 'stride', 28],
    ['imgseek_search_options', null, 96], ['imgseek_search_options', 'max_pixels', 56],
    ['imgseek_search_options', 'mode', 64], ['imgseek_search_options', 'scales', 80],
    ['imgseek_search_options', 'scale_count', 88], ['imgseek_match', null, 32], ['imgseek_match', 'scale', 24],
    ['imgseek_search_info', null, 136], ['imgseek_search_info', 'reason', 24], ['imgseek_search_info', 'source_width', 120],
    ['imgseek_edge_options', null, 40], ['imgseek_edge_options', 'max_pixels', 32],
  ]) {
    const got = field ? koffi.offsetof(type, field) : koffi.sizeof(type);
    assert.equal(got, expected, `${type}.${field || 'size'}`);
  }
});

// A prepared source answers as the plain calls, field by field, for one template and many.
test('a prepared source: the plain answers, for one template and many', () => {
  const { pixels, square } = canvas();
  const grey = { data: pixels, width: W, height: H, stride: STRIDE, format: 'gray' };
  const icon = fs.readFileSync(ICON);
  // The button's hits differ from the icon's at 0.3: an answer read from the wrong place shows.
  const templates = [ICON, square, path.join(SAMPLES, 'button.png'), icon];
  const source = imgseek.prepare(DESKTOP);
  try {
    for (const options of [undefined, { confidence: 0.3, limit: 3 }, { color: true, confidence: 0.5 },
      { scales: [1, 0.75], confidence: 0.6 }, { region: [100, 300, 200, 120] }, { confidence: 1.5 }]) {
      const label = JSON.stringify(options);
      assert.deepEqual(source.locateAll(ICON, options), imgseek.locateAll(ICON, DESKTOP, options), label);
      assert.deepEqual(source.locate(icon, options), imgseek.locate(icon, DESKTOP, options), label);
      assert.deepEqual(source.best(ICON, options), imgseek.best(ICON, DESKTOP, options), label);
      assert.deepEqual(source.locateMany(templates, options),
        templates.map((t) => imgseek.locateAll(t, DESKTOP, options)), label);
    }
    assert.deepEqual(source.locateMany([]), []);
  } finally {
    source.close();
  }
  const small = imgseek.prepare(grey);
  assert.deepEqual(small.locateMany([square, square]), [imgseek.locateAll(square, grey), imgseek.locateAll(square, grey)]);
  small.close();
});

test('a prepared source refuses with the library\'s reason, and once closed', () => {
  const source = imgseek.prepare(DESKTOP);
  for (const [call, type, status] of [
    [() => source.locateAll(JUNK), imgseek.TemplateUndecodableError, 4],
    [() => source.locateMany([ICON, JUNK]), imgseek.TemplateUndecodableError, 4],
    [() => source.locateMany([ICON], { maxOverlap: 2 }), imgseek.InvalidArgumentError, 2],
    [() => imgseek.prepare(JUNK), imgseek.SourceUndecodableError, 3],
    [() => imgseek.prepare(DESKTOP, { maxPixels: 100 }), imgseek.SourceTooLargeError, 5],
  ]) {
    assert.throws(call, (e) => e instanceof type && e.status === status && /\(.+\)$/.test(e.reason), String(call));
  }
  source.close();
  source.close();  // again: nothing
  for (const call of [() => source.locate(ICON), () => source.locateAll(ICON), () => source.best(ICON),
    () => source.locateMany([ICON])]) {
    assert.throws(call, /closed/);
  }
});
