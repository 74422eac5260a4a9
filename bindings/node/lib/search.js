'use strict';
// What the plain search and the prepared source share: the options as imgseek_search_options,
// and the best placement of a search info as the API hands it out.
const NOT_FOUND = 1;

function searchOptions(n, options = {}) {
  const o = {};
  n.searchOptionsInit(o);
  if (options.confidence !== undefined) o.threshold = options.confidence;
  if (options.limit !== undefined) o.max_results = options.limit;
  if (options.maxOverlap !== undefined) o.max_overlap = options.maxOverlap;
  if (options.region) [o.region_x, o.region_y, o.region_width, o.region_height] = options.region;
  if (options.threads !== undefined) o.threads = options.threads;
  if (options.maxPixels !== undefined) o.max_pixels = options.maxPixels;
  if (options.color) o.mode = 1;
  if (options.alphaMask) o.mask_kind = 1;
  if (options.scales && options.scales.length) {
    o.scales = Float64Array.from(options.scales);
    o.scale_count = options.scales.length;
  }
  return o;
}

function bestOf(info) {
  return { x: info.best_x, y: info.best_y, score: info.best_score,
           sourceWidth: info.source_width, sourceHeight: info.source_height,
           templateWidth: info.template_width, templateHeight: info.template_height };
}

module.exports = { NOT_FOUND, searchOptions, bestOf };
