// The exports as a table of function pointers, typed from the header's own declarations (which
// carry __stdcall on 32-bit x86): filled by GetProcAddress in the Windows client, by the linked
// functions themselves in the Linux replay.
#pragma once

#include "imgseek.h"

struct Api {
  decltype(&MatchTemplateBytes) match = nullptr;
  decltype(&GetCannyBmp) canny = nullptr;
  decltype(&FreeMemory) free = nullptr;
  decltype(&imgseek_version) version = nullptr;
  decltype(&imgseek_version_string) versionString = nullptr;
  decltype(&imgseek_status_text) statusText = nullptr;
  decltype(&imgseek_search_options_init) searchOptionsInit = nullptr;
  decltype(&imgseek_edge_options_init) edgeOptionsInit = nullptr;
  decltype(&imgseek_search) search = nullptr;
  decltype(&imgseek_edges) edges = nullptr;
  decltype(&imgseek_source_open) sourceOpen = nullptr;
  decltype(&imgseek_source_close) sourceClose = nullptr;
  decltype(&imgseek_source_search) sourceSearch = nullptr;
  decltype(&imgseek_source_search_many) sourceSearchMany = nullptr;
  decltype(&imgseek_last_reason) lastReason = nullptr;

  bool Complete() const {
    return match && canny && free && version && versionString && statusText && searchOptionsInit &&
           edgeOptionsInit && search && edges && sourceOpen && sourceClose && sourceSearch &&
           sourceSearchMany && lastReason;
  }
};

// The table of the library this program is linked with.
inline Api LinkedApi() {
  Api api;
  api.match = &MatchTemplateBytes;
  api.canny = &GetCannyBmp;
  api.free = &FreeMemory;
  api.version = &imgseek_version;
  api.versionString = &imgseek_version_string;
  api.statusText = &imgseek_status_text;
  api.searchOptionsInit = &imgseek_search_options_init;
  api.edgeOptionsInit = &imgseek_edge_options_init;
  api.search = &imgseek_search;
  api.edges = &imgseek_edges;
  api.sourceOpen = &imgseek_source_open;
  api.sourceClose = &imgseek_source_close;
  api.sourceSearch = &imgseek_source_search;
  api.sourceSearchMany = &imgseek_source_search_many;
  api.lastReason = &imgseek_last_reason;
  return api;
}
