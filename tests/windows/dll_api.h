// The exports of imgseek.dll as the Windows client reaches them: resolved by name from the loaded
// module, typed from the header's own declarations (which carry __stdcall on 32-bit x86).
#pragma once

#include <windows.h>

#include <cstdint>

#include "api_table.h"
#include "imgseek.h"

struct DllExport {
  const char* name;
  WORD ordinal;
  std::uint32_t argumentBytes;  // on 32-bit x86, the bytes the stdcall callee removes: Name@N
};

// Ordinals 1-3 are the original functions and never move; the 1.1 functions follow (11-14 are
// the prepared source's).
constexpr DllExport kDllExports[] = {
    {"FreeMemory", 1, 4},
    {"GetCannyBmp", 2, 28},
    {"MatchTemplateBytes", 3, 24},
    {"imgseek_version", 4, 0},
    {"imgseek_version_string", 5, 0},
    {"imgseek_status_text", 6, 4},
    {"imgseek_search_options_init", 7, 4},
    {"imgseek_edge_options_init", 8, 4},
    {"imgseek_search", 9, 24},
    {"imgseek_edges", 10, 20},
    {"imgseek_source_open", 11, 12},
    {"imgseek_source_close", 12, 4},
    {"imgseek_source_search", 13, 24},
    {"imgseek_source_search_many", 14, 24},
    {"imgseek_last_reason", 15, 0},
};
constexpr int kDllExportCount = static_cast<int>(sizeof kDllExports / sizeof kDllExports[0]);
// The address table has a slot for every ordinal up to the highest, empty where none is bound.
constexpr int kDllHighestOrdinal = 15;

// GetProcAddress answers with a generic function pointer; going through void (*)() is the cast
// that the compiler accepts between function types.
template <typename Function>
void Resolve(HMODULE dll, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name)));
}

inline Api ResolveByName(HMODULE dll) {
  Api api;
  Resolve(dll, "MatchTemplateBytes", api.match);
  Resolve(dll, "GetCannyBmp", api.canny);
  Resolve(dll, "FreeMemory", api.free);
  Resolve(dll, "imgseek_version", api.version);
  Resolve(dll, "imgseek_version_string", api.versionString);
  Resolve(dll, "imgseek_status_text", api.statusText);
  Resolve(dll, "imgseek_search_options_init", api.searchOptionsInit);
  Resolve(dll, "imgseek_edge_options_init", api.edgeOptionsInit);
  Resolve(dll, "imgseek_search", api.search);
  Resolve(dll, "imgseek_edges", api.edges);
  Resolve(dll, "imgseek_source_open", api.sourceOpen);
  Resolve(dll, "imgseek_source_close", api.sourceClose);
  Resolve(dll, "imgseek_source_search", api.sourceSearch);
  Resolve(dll, "imgseek_source_search_many", api.sourceSearchMany);
  Resolve(dll, "imgseek_last_reason", api.lastReason);
  return api;
}
