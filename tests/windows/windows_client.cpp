// The Windows client of imgseek.dll, built for 32-bit x86 and for x64 and run under wine. It
// loads the DLL by name as a host program would, checks the export table and the calling
// convention of all ten exports (stdcall's on 32-bit, the x64 convention's on x64), replays
// the fixture cases written by the Linux build (the original calls and the 1.1 ones) and compares
// every answer byte for byte, calls from several threads at once, and loads and frees the DLL in
// a loop.
//   imgseek_windows_client.exe <fixture directory>
// Prints one line per failure and the closing line "N passed, N failed"; exits 1 on failure.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "calling_contract.h"
#include "dll_api.h"
#include "fixture_replay.h"
#include "struct_layout.h"
#include "tally.h"

namespace {

constexpr const char* kDllName = "imgseek.dll";

// The export directory of the loaded image: exactly the listed names, with their ordinals, and
// nothing decorated.
void CheckExportTable(Tally& t, HMODULE dll) {
  const auto* base = reinterpret_cast<const unsigned char*>(dll);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
#if defined(_WIN64)
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  t.Check(nt->FileHeader.Machine == IMAGE_FILE_MACHINE_AMD64 &&
              nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC,
          "the DLL is an x64 (PE32+) image");
#else
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  t.Check(nt->FileHeader.Machine == IMAGE_FILE_MACHINE_I386 &&
              nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC,
          "the DLL is a 32-bit x86 (PE32) image");
#endif
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto* dir = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  const std::string count = std::to_string(kDllExportCount);
  const std::string slots = std::to_string(kDllHighestOrdinal);
  t.Check(dir->NumberOfNames == kDllExportCount && dir->NumberOfFunctions == kDllHighestOrdinal &&
              dir->Base == 1,
          "export directory holds " + count + " names and " + slots +
              " functions from ordinal 1, has " + std::to_string(dir->NumberOfNames) + " and " +
              std::to_string(dir->NumberOfFunctions));
  const auto* names = reinterpret_cast<const DWORD*>(base + dir->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + dir->AddressOfNameOrdinals);
  std::set<std::string> seen;
  for (DWORD i = 0; i < dir->NumberOfNames; ++i) {
    const std::string name = reinterpret_cast<const char*>(base + names[i]);
    seen.insert(name);
    bool known = false;
    for (const DllExport& e : kDllExports)
      if (name == e.name) known = ordinals[i] + dir->Base == e.ordinal;
    t.Check(known, "export " + name + " with ordinal " + std::to_string(ordinals[i] + dir->Base) +
                       " is one of the " + count + ", with its ordinal");
  }
  t.Check(seen.size() == static_cast<std::size_t>(kDllExportCount),
          count + " distinct export names");
}

void CheckResolution(Tally& t, HMODULE dll) {
  std::set<FARPROC> addresses;
  for (const DllExport& e : kDllExports) {
    const FARPROC byName = GetProcAddress(dll, e.name);
    const FARPROC byOrdinal = GetProcAddress(dll, MAKEINTRESOURCEA(e.ordinal));
    t.Check(byName != nullptr && byName == byOrdinal,
            std::string(e.name) + " resolves by name and by ordinal " + std::to_string(e.ordinal) +
                " to one address");
    addresses.insert(byName);
    const std::string suffix = "@" + std::to_string(e.argumentBytes);
    for (const std::string& decorated :
         {std::string(e.name) + suffix, "_" + std::string(e.name) + suffix,
          "_" + std::string(e.name)})
      t.Check(GetProcAddress(dll, decorated.c_str()) == nullptr, "no export named " + decorated);
  }
  t.Check(addresses.size() == static_cast<std::size_t>(kDllExportCount),
          "the exports have distinct addresses");
  t.Check(GetProcAddress(dll, MAKEINTRESOURCEA(kDllExportCount + 1)) == nullptr,
          "no ordinal " + std::to_string(kDllExportCount + 1));
}

// The run-time version is the header's, and every status has a sentence.
// The structs as callers in other languages declare them: the same offsets in both DLLs.
void CheckStructLayout(Tally& t) {
  for (const imgseek::layout::Field& f : imgseek::layout::Fields())
    t.Check(f.actual == f.expected, std::string(f.name) + " at " + std::to_string(f.actual) +
                                        ", declared " + std::to_string(f.expected));
}

void CheckVersionAndTexts(Tally& t, const Api& api) {
  t.Check(api.version() == IMGSEEK_VERSION_NUMBER,
          "imgseek_version() is IMGSEEK_VERSION_NUMBER, got " + std::to_string(api.version()));
  const char* version = api.versionString();
  t.Check(version != nullptr && std::strcmp(version, IMGSEEK_VERSION_STRING) == 0,
          std::string("imgseek_version_string() is \"" IMGSEEK_VERSION_STRING "\", got ") +
              (version != nullptr ? version : "null"));
  for (std::int32_t status = -1; status <= 9; ++status) {
    const char* text = api.statusText(status);
    t.Check(text != nullptr && text[0] != '\0',
            "imgseek_status_text(" + std::to_string(status) + ") is a sentence");
  }
}

// The null-result rules at the boundary, which need no fixture.
void CheckArgumentRules(Tally& t, const Api& api) {
  const unsigned char byte = 'x';
  t.Check(api.match(nullptr, 10, &byte, 1, 0.5) == nullptr, "match with null source is null");
  t.Check(api.match(&byte, 1, nullptr, 10, 0.5) == nullptr, "match with null template is null");
  t.Check(api.match(&byte, 0, &byte, 1, 0.5) == nullptr, "match with source length 0 is null");
  t.Check(api.match(&byte, 1, &byte, -1, 0.5) == nullptr, "match with template length -1 is null");
  std::int32_t length = 99;
  t.Check(api.canny(nullptr, 10, 1, 2, &length) == nullptr && length == 0,
          "canny with null image is null and leaves 0");
  length = 99;
  t.Check(api.canny(&byte, -5, 1, 2, &length) == nullptr && length == 0,
          "canny with negative length is null and leaves 0");
  t.Check(api.canny(&byte, 1, 1, 2, nullptr) == nullptr,
          "canny of one stray byte, no outLength, is null");
  api.free(nullptr);
  t.Check(true, "FreeMemory(null) returns");

  // The 1.1 calls without somewhere to put their answer: INVALID_ARGUMENT, the other
  // out-parameters null and 0. (A null image or options pointer is a fixture case.)
  imgseek_image image{};
  image.data = &byte;
  image.format = IMGSEEK_GRAY8;
  image.width = image.height = 1;
  imgseek_match* matches = reinterpret_cast<imgseek_match*>(8);
  std::int32_t count = 7;
  t.Check(
      api.search(&image, &image, nullptr, nullptr, &count, nullptr) == IMGSEEK_INVALID_ARGUMENT &&
          count == 0,
      "search without a matches pointer is an invalid argument and leaves count 0");
  t.Check(
      api.search(&image, &image, nullptr, &matches, nullptr, nullptr) == IMGSEEK_INVALID_ARGUMENT &&
          matches == nullptr,
      "search without a count pointer is an invalid argument and leaves matches null");
  std::uint8_t* pixels = reinterpret_cast<std::uint8_t*>(8);
  std::int32_t width = 5, height = 5;
  t.Check(api.edges(&image, nullptr, nullptr, &width, &height) == IMGSEEK_INVALID_ARGUMENT &&
              width == 0 && height == 0,
          "edges without a pixels pointer is an invalid argument and leaves 0 x 0");
  width = height = 5;
  t.Check(api.edges(&image, nullptr, &pixels, nullptr, &height) == IMGSEEK_INVALID_ARGUMENT &&
              pixels == nullptr && height == 0,
          "edges without a width pointer is an invalid argument and leaves null and 0");
  pixels = reinterpret_cast<std::uint8_t*>(8);
  width = 5;
  t.Check(api.edges(&image, nullptr, &pixels, &width, nullptr) == IMGSEEK_INVALID_ARGUMENT &&
              pixels == nullptr && width == 0,
          "edges without a height pointer is an invalid argument and leaves null and 0");
  t.Check(std::string(api.lastReason()) == "width or height is a null pointer",
          std::string("the thread's last reason names the argument, got: ") + api.lastReason());
  // The prepared source through the DLL: the calling convention of all four, and its answers
  // against imgseek_search's on the same pixels.
  imgseek_source* source = reinterpret_cast<imgseek_source*>(8);
  t.Check(
      api.sourceOpen(nullptr, nullptr, &source) == IMGSEEK_INVALID_ARGUMENT && source == nullptr,
      "source_open without an image is an invalid argument and leaves null");
  t.Check(api.sourceOpen(&image, nullptr, &source) == IMGSEEK_OK && source != nullptr,
          "a source opens");
  imgseek_search_options all;
  api.searchOptionsInit(&all);
  all.threshold = -2;
  imgseek_match* direct = nullptr;
  std::int32_t directCount = 0;
  const std::int32_t directStatus =
      api.search(&image, &image, &all, &direct, &directCount, nullptr);
  t.Check(api.sourceSearch(source, &image, &all, &matches, &count, nullptr) == directStatus &&
              count == directCount &&
              (count == 0 || std::memcmp(matches, direct, sizeof *matches * count) == 0),
          "source_search answers as search");
  api.free(matches);
  imgseek_image templates[2] = {image, image};
  std::int32_t counts[2] = {5, 5};
  t.Check(api.sourceSearchMany(source, templates, 2, &all, &matches, counts) == directStatus &&
              counts[0] == directCount && counts[1] == directCount &&
              (directCount == 0 ||
               std::memcmp(matches + directCount, direct, sizeof *matches * directCount) == 0),
          "source_search_many answers as two searches");
  api.free(matches);
  api.free(direct);
  t.Check(api.sourceSearchMany(source, templates, -1, &all, &matches, counts) ==
                  IMGSEEK_INVALID_ARGUMENT &&
              matches == nullptr,
          "source_search_many with a negative count is an invalid argument");
  api.sourceClose(source);
  api.sourceClose(nullptr);
  api.searchOptionsInit(nullptr);
  api.edgeOptionsInit(nullptr);
  t.Check(true, "the init functions accept null");
}

void CheckFixtures(Tally& t, const Api& api, const CaseSet& set) {
  for (const LoadedCase& lc : set.cases) {
    const std::string diff = Replay(api, lc);
    t.Check(diff.empty(), lc.c.kind + " " + lc.c.name + ": " + diff);
  }
}

// Several caller threads at once, each replaying every case.
void CheckConcurrentCalls(Tally& t, const Api& api, const CaseSet& set) {
  constexpr int kThreads = 4;
  std::vector<std::string> mismatches(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (const LoadedCase& lc : set.cases)
        if (!Replay(api, lc).empty()) mismatches[i] += " " + lc.c.name;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i)
    t.Check(mismatches[i].empty(), "caller thread " + std::to_string(i) + " of " +
                                       std::to_string(kThreads) +
                                       " matches Linux on every case; differ:" + mismatches[i]);
}

// Loading and freeing many times, calling in between. The OpenMP workers outlive every call,
// so the DLL must stay mapped after the last FreeLibrary.
void CheckLoadUnloadLoop(Tally& t, const std::vector<const LoadedCase*>& samples) {
  constexpr int kCycles = 100;
  int failures = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    HMODULE dll = LoadLibraryA(kDllName);
    if (dll == nullptr) {
      ++failures;
      continue;
    }
    const Api api = ResolveByName(dll);
    if (!api.Complete()) ++failures;
    else
      for (const LoadedCase* lc : samples)
        if (!Replay(api, *lc).empty()) ++failures;
    if (!FreeLibrary(dll)) ++failures;
  }
  t.Check(failures == 0, std::to_string(kCycles) + " load, call, free cycles (" +
                             std::to_string(failures) + " failed)");
  t.Check(GetModuleHandleA(kDllName) != nullptr, "the DLL stays mapped after its last FreeLibrary");
}

std::vector<const LoadedCase*> Find(Tally& t, const CaseSet& set,
                                    std::initializer_list<const char*> names) {
  std::vector<const LoadedCase*> found;
  for (const char* name : names) {
    const LoadedCase* lc = FindCase(set, name);
    if (t.Check(lc != nullptr, std::string("fixture case ") + name + " exists"))
      found.push_back(lc);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  Tally t;
  if (argc != 2) {
    std::printf("usage: %s <fixture directory>\n", argv[0]);
    t.Check(false, "fixture directory given");
    return t.Finish();
  }
  const std::unique_ptr<CaseSet> set = LoadCases(argv[1]);
  if (!t.Check(set && !set->cases.empty(), std::string("fixture cases readable in ") + argv[1]))
    return t.Finish();

  HMODULE dll = LoadLibraryA(kDllName);
  if (!t.Check(dll != nullptr, "LoadLibrary(\"imgseek.dll\")")) return t.Finish();
  CheckExportTable(t, dll);
  CheckResolution(t, dll);
  const Api api = ResolveByName(dll);
  if (!t.Check(api.Complete(), "all ten exports resolve")) return t.Finish();

  // Each kind and each way out: an answer, a null result or a failing status, a miss with its
  // best placement, a reason, a smaller info and a null one, both borders.
  const std::vector<const LoadedCase*> samples =
      Find(t, *set,
           {"large-w33", "undecodable-source", "png-gray-40-120", "undecodable",
            "search-bgra32-padded-defaults", "search-rgb24-bottom-up-region-inside",
            "search-not-found", "search-rle-bmp-template", "search-gray-older-info",
            "search-gray-no-info", "search-null-source", "edges-bgr24-bottom-up-threads-3",
            "edges-gray-defaults", "edges-words", "edges-null-image"});
  std::vector<const LoadedCase*> defaults;
  for (const LoadedCase& lc : set->cases)
    if (lc.c.kind == "search-defaults" || lc.c.kind == "edge-defaults") defaults.push_back(&lc);
  t.Check(defaults.size() == 2, "the case list says what both init functions fill in");

  CheckStructLayout(t);
  CheckVersionAndTexts(t, api);
  CheckArgumentRules(t, api);
  CheckFixtures(t, api, *set);
  CheckCallingContract(t, api, samples, defaults);
  CheckConcurrentCalls(t, api, *set);
  t.Check(FreeLibrary(dll) != 0, "FreeLibrary");
  CheckLoadUnloadLoop(t, samples);
  return t.Finish();
}
