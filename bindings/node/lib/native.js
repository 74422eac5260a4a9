'use strict';
// The native library and its exports, declared once for koffi. The library for this process is
// native/<platform>-<arch>/ inside the package (linux-x64, linux-arm64, win32-ia32, win32-x64),
// unless IMGSEEK_LIBRARY names another. The 32-bit Windows DLL's exports are stdcall (the callee
// removes its arguments); every other build has the platform's one C convention.
const fs = require('fs');
const path = require('path');
const koffi = require('koffi');

const FILE_NAMES = { linux: 'libimgseek.so.1', win32: 'imgseek.dll' };

function libraryPath(platform = process.platform, arch = process.arch, env = process.env) {
  if (env.IMGSEEK_LIBRARY) return env.IMGSEEK_LIBRARY;
  const name = FILE_NAMES[platform];
  const folder = path.join(__dirname, '..', 'native', `${platform}-${arch}`);
  if (!name || !fs.existsSync(path.join(folder, name))) {
    throw new Error(`imgseek has no native library for ${platform}-${arch} (it ships linux-x64, linux-arm64, ` +
                    'win32-ia32 and win32-x64); set IMGSEEK_LIBRARY to a library built for this machine');
  }
  return path.join(folder, name);
}

function callingConvention(platform = process.platform, arch = process.arch) {
  return platform === 'win32' && arch === 'ia32' ? '__stdcall' : '';
}

const Image = koffi.struct('imgseek_image', {
  data: 'const void *', length: 'int64_t', format: 'int32_t', width: 'int32_t', height: 'int32_t', stride: 'int32_t',
});
const SearchOptions = koffi.struct('imgseek_search_options', {
  size: 'uint32_t', threshold: 'double', max_results: 'int32_t', max_overlap: 'double',
  region_x: 'int32_t', region_y: 'int32_t', region_width: 'int32_t', region_height: 'int32_t',
  threads: 'int32_t', max_pixels: 'int64_t', mode: 'int32_t', mask_kind: 'int32_t',
  mask: 'const imgseek_image *', scales: 'const double *', scale_count: 'int32_t',
});
const Match = koffi.struct('imgseek_match', {
  x: 'int32_t', y: 'int32_t', width: 'int32_t', height: 'int32_t', score: 'double', scale: 'double',
});
const SearchInfo = koffi.struct('imgseek_search_info', {
  size: 'uint32_t', best_score: 'double', best_x: 'int32_t', best_y: 'int32_t', reason: koffi.array('char', 96),
  source_width: 'int32_t', source_height: 'int32_t', template_width: 'int32_t', template_height: 'int32_t',
});
const EdgeOptions = koffi.struct('imgseek_edge_options', {
  size: 'uint32_t', low: 'double', high: 'double', border: 'int32_t', threads: 'int32_t', max_pixels: 'int64_t',
});

const Source = koffi.opaque('imgseek_source');

let loaded = null;
let library = null;
let sourceLoaded = null;

// The exports, bound on first use.
function native() {
  if (loaded) return loaded;
  const lib = koffi.load(libraryPath());
  const c = callingConvention();
  library = lib;
  loaded = {
    versionString: lib.func(`const char * ${c} imgseek_version_string()`),
    statusText: lib.func(`const char * ${c} imgseek_status_text(int32_t status)`),
    searchOptionsInit: lib.func(`void ${c} imgseek_search_options_init(_Out_ imgseek_search_options *options)`),
    edgeOptionsInit: lib.func(`void ${c} imgseek_edge_options_init(_Out_ imgseek_edge_options *options)`),
    search: lib.func(`int32_t ${c} imgseek_search(const imgseek_image *source, const imgseek_image *templ, ` +
                     'const imgseek_search_options *options, _Out_ imgseek_match **matches, _Out_ int32_t *count, ' +
                     '_Inout_ imgseek_search_info *info)'),
    edges: lib.func(`int32_t ${c} imgseek_edges(const imgseek_image *image, const imgseek_edge_options *options, ` +
                    '_Out_ uint8_t **pixels, _Out_ int32_t *width, _Out_ int32_t *height)'),
    cannyBmp: lib.func(`void * ${c} GetCannyBmp(const uint8_t *data, int32_t length, double low, double high, ` +
                       '_Out_ int32_t *outLength)'),
    freeMemory: lib.func(`void ${c} FreeMemory(void *block)`),
  };
  return loaded;
}

// The prepared source's exports and imgseek_last_reason, bound on their first use apart from the
// rest: a library from before them still serves everything else, and prepare() on it throws
// naming the missing export.
function sourceNative() {
  if (sourceLoaded) return sourceLoaded;
  native();
  const c = callingConvention();
  const bind = (declaration) => {
    try {
      return library.func(declaration);
    } catch (e) {
      const name = /(imgseek_\w+)\(/.exec(declaration)[1];
      throw new Error(`the imgseek library at ${libraryPath()} has no export ${name} (an older version?): ${e.message}`);
    }
  };
  sourceLoaded = {
    open: bind(`int32_t ${c} imgseek_source_open(const imgseek_image *image, const imgseek_search_options *options, ` +
               '_Out_ imgseek_source **source)'),
    close: bind(`void ${c} imgseek_source_close(imgseek_source *source)`),
    search: bind(`int32_t ${c} imgseek_source_search(imgseek_source *source, const imgseek_image *templ, ` +
                 'const imgseek_search_options *options, _Out_ imgseek_match **matches, _Out_ int32_t *count, ' +
                 '_Inout_ imgseek_search_info *info)'),
    searchMany: bind(`int32_t ${c} imgseek_source_search_many(imgseek_source *source, const imgseek_image *templates, ` +
                     'int32_t template_count, const imgseek_search_options *options, _Out_ imgseek_match **matches, ' +
                     'int32_t *counts)'),
    lastReason: bind(`const char * ${c} imgseek_last_reason()`),
  };
  return sourceLoaded;
}

module.exports = { koffi, native, sourceNative, libraryPath, callingConvention, Match, SearchInfo, Source };
