// The imgseek package's API (index.js).

/** An image: a path, the bytes of an encoded file (PNG, JPEG, BMP, GIF, ...), or pixels. */
export type ImageInput = string | Buffer | Uint8Array | ArrayBuffer | ArrayBufferView | Pixels;

/** Pixels in memory, one byte a channel; rows top down unless `stride` is negative. */
export interface Pixels {
  data: Buffer | ArrayBufferView | ArrayBuffer;
  width: number;
  height: number;
  /** Optional for a Uint8ClampedArray (ImageData: 'rgba'). */
  format?: 'gray' | 'rgb' | 'bgr' | 'rgba' | 'bgra';
  /** Bytes from a row to the next: 0 or absent = packed; negative = bottom-up rows. */
  stride?: number;
  /** The top row's first byte in `data` (for bottom-up rows, the last row in memory). */
  offset?: number;
}

export interface Match {
  x: number;
  y: number;
  width: number;
  height: number;
  /** -1 to 1; a copy scores 1. */
  score: number;
  /** The scale of the hit: 1 unless `scales` were given. */
  scale: number;
}

export interface SearchOptions {
  /** Scores at or above it are kept (0.9). */
  confidence?: number;
  /** At most this many matches (0: all). */
  limit?: number;
  /** A match sharing more than this share of its area with a better one is dropped (0.5). */
  maxOverlap?: number;
  /** [left, top, width, height] of the source to search. */
  region?: [number, number, number, number];
  threads?: number;
  maxPixels?: number;
  /** Compare colour rather than grey. */
  color?: boolean;
  /** Template pixels of alpha 0 take no part. */
  alphaMask?: boolean;
  /** Scale factors of the template to try, each in [0.1, 10]. */
  scales?: number[];
}

export interface Best {
  x: number;
  y: number;
  /** NaN when no placement could be scored. */
  score: number;
  sourceWidth: number;
  sourceHeight: number;
  templateWidth: number;
  templateHeight: number;
}

export interface EdgeOptions {
  low?: number;
  high?: number;
  /** false: GetCannyBmp's map (a zero border). */
  replicateBorder?: boolean;
  threads?: number;
  maxPixels?: number;
}

export interface EdgeMap {
  width: number;
  height: number;
  /** One byte a pixel, 255 on an edge, rows top down. */
  pixels: Buffer;
}

export function locate(template: ImageInput, source: ImageInput, options?: SearchOptions): Match | null;
export function locateAll(template: ImageInput, source: ImageInput, options?: SearchOptions): Match[];
export function best(template: ImageInput, source: ImageInput, options?: SearchOptions): Best;
export function edges(image: ImageInput, options?: EdgeOptions): EdgeMap;
export function edgesBmp(image: string | Buffer | Uint8Array, options?: { low?: number; high?: number }): Buffer | null;
/**
 * A source prepared once for many searches: decoded or read once, each search answering exactly
 * as the plain call with that source. Close it when done (a dropped one is released when collected).
 */
export interface PreparedSource {
  locate(template: ImageInput, options?: SearchOptions): Match | null;
  locateAll(template: ImageInput, options?: SearchOptions): Match[];
  best(template: ImageInput, options?: SearchOptions): Best;
  /** Each template's matches, in order: locateAll of each, in one call. */
  locateMany(templates: ImageInput[], options?: SearchOptions): Match[][];
  /** Releases the source; again: nothing. Every other method throws once it is closed. */
  close(): void;
}
/** Opens a source; of the options only `maxPixels` and `threads` apply to the opening. */
export function prepare(source: ImageInput, options?: SearchOptions): PreparedSource;
/** The loaded library's version, "1.1.0". */
export const version: string;

export class ImgseekError extends Error {
  /** The library's status number. */
  status: number;
  /** The library's sentence, with the decoder's reason for an undecodable image. */
  reason: string;
}
export class InvalidArgumentError extends ImgseekError {}
export class SourceUndecodableError extends ImgseekError {}
export class TemplateUndecodableError extends ImgseekError {}
export class SourceTooLargeError extends ImgseekError {}
export class TemplateTooLargeError extends ImgseekError {}
export class TemplateLargerError extends ImgseekError {}
export class OutOfMemoryError extends ImgseekError {}
