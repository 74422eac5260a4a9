'use strict';
// What callers hand in as an image, as an imgseek_image: a path (the file is read), a Buffer or
// Uint8Array of an encoded file, or pixels: { data, width, height, format, stride }, with data a
// Buffer or any typed array (its bytes), format 'gray', 'rgb', 'bgr', 'rgba' or 'bgra' (an
// ImageData-like object, whose data is a Uint8ClampedArray, is 'rgba' when none is given), stride
// the bytes from a row to the next (default packed; negative: bottom-up rows, with `offset` the
// top row's first byte). The bytes are never copied; the rows must lie inside them.
const fs = require('fs');

const FORMATS = { gray: [1, 1], rgb: [2, 3], bgr: [3, 3], rgba: [4, 4], bgra: [5, 4] };

function bytesOf(data) {
  if (Buffer.isBuffer(data)) return data;
  if (ArrayBuffer.isView(data)) return Buffer.from(data.buffer, data.byteOffset, data.byteLength);
  if (data instanceof ArrayBuffer) return Buffer.from(data);
  return null;
}

function toImage(input, what) {
  if (typeof input === 'string') return encoded(fs.readFileSync(input));
  const bytes = bytesOf(input);
  if (bytes) return encoded(bytes);
  if (input && typeof input === 'object' && input.data !== undefined) return pixels(input, what);
  throw new TypeError(`${what}: expected a path, a Buffer or typed array of an encoded file, or ` +
                      '{ data, width, height, format }');
}

function encoded(bytes) {
  return { data: bytes, length: bytes.length, format: 0, width: 0, height: 0, stride: 0 };
}

function pixels(input, what) {
  const bytes = bytesOf(input.data);
  if (!bytes) throw new TypeError(`${what}.data: expected a Buffer or a typed array`);
  const name = input.format || (input.data instanceof Uint8ClampedArray ? 'rgba' : undefined);
  const format = FORMATS[name];
  if (!format) throw new TypeError(`${what}.format: one of ${Object.keys(FORMATS).join(', ')}`);
  const { width, height } = input;
  if (!Number.isInteger(width) || !Number.isInteger(height) || width <= 0 || height <= 0) {
    throw new RangeError(`${what}: width and height must be positive integers`);
  }
  const row = width * format[1];
  const stride = input.stride || 0;
  const step = stride || row;
  const offset = input.offset || 0;
  if (!Number.isInteger(step) || Math.abs(step) < row) throw new RangeError(`${what}.stride: a row is wider than the stride`);
  const first = step < 0 ? offset + (height - 1) * step : offset;
  const last = step < 0 ? offset + row : offset + (height - 1) * step + row;
  if (!Number.isInteger(offset) || offset < 0 || first < 0 || last > bytes.length) {
    throw new RangeError(`${what}: the rows reach past the data (${bytes.length} bytes)`);
  }
  // The top row's address: a bottom-up image's rows before it lie inside the same bytes.
  return { data: offset ? bytes.subarray(offset) : bytes, length: 0, format: format[0], width, height, stride };
}

module.exports = { toImage };
