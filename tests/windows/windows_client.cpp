// The 32-bit Windows client of imgseek.dll, run under wine. It loads the DLL by name as a host
// program would, checks the export table and the stdcall contract, replays the fixture cases
// written by the Linux build and compares every answer byte for byte, calls from several
// threads at once, and loads and frees the DLL in a loop.
//   imgseek_windows_client.exe <fixture directory>
// Prints one line per failure and the closing line "N passed, N failed"; exits 1 on failure.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "call_stdcall.h"
#include "fixture_manifest.h"

namespace {

using Bytes = std::vector<unsigned char>;
using imgseek::fixtures::FixtureCase;

using MatchTemplateBytesFn = char*(__stdcall*)(const unsigned char*, std::int32_t,
                                               const unsigned char*, std::int32_t, double);
using GetCannyBmpFn = unsigned char*(__stdcall*)(const unsigned char*, std::int32_t, double,
                                                 double, std::int32_t*);
using FreeMemoryFn = void(__stdcall*)(void*);

constexpr const char* kDllName = "imgseek.dll";

struct Export {
  const char* name;
  WORD ordinal;
  std::uint32_t argumentBytes;
};
constexpr Export kExports[] = {
    {"FreeMemory", 1, 4}, {"GetCannyBmp", 2, 28}, {"MatchTemplateBytes", 3, 24}};

class Tally {
 public:
  bool Check(bool ok, const std::string& what) {
    if (ok) {
      ++passed_;
    } else {
      ++failed_;
      std::printf("FAIL %s\n", what.c_str());
      std::fflush(stdout);
    }
    return ok;
  }
  int Finish() const {
    std::printf("%d passed, %d failed\n", passed_, failed_);
    return failed_ == 0 ? 0 : 1;
  }

 private:
  int passed_ = 0, failed_ = 0;
};

struct Api {
  MatchTemplateBytesFn match = nullptr;
  GetCannyBmpFn canny = nullptr;
  FreeMemoryFn free = nullptr;
};

// GetProcAddress answers with a generic function pointer; going through void (*)() is the cast
// that the compiler accepts between function types.
template <typename Function>
Function Resolve(HMODULE dll, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name)));
}

Api ResolveByName(HMODULE dll) {
  Api api;
  api.match = Resolve<MatchTemplateBytesFn>(dll, "MatchTemplateBytes");
  api.canny = Resolve<GetCannyBmpFn>(dll, "GetCannyBmp");
  api.free = Resolve<FreeMemoryFn>(dll, "FreeMemory");
  return api;
}

std::optional<Bytes> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One fixture case with its files loaded.
struct LoadedCase {
  FixtureCase c;
  Bytes input1, input2;
  std::optional<Bytes> expected;  // nullopt: a null result is expected
};

std::optional<Bytes> RunMatch(const Api& api, const LoadedCase& lc) {
  char* text = api.match(lc.input1.data(), static_cast<std::int32_t>(lc.input1.size()),
                         lc.input2.data(), static_cast<std::int32_t>(lc.input2.size()),
                         lc.c.threshold1);
  if (text == nullptr) return std::nullopt;
  Bytes copy(text, text + std::strlen(text));
  api.free(text);
  return copy;
}

// The BMP, or nullopt for a null result; `lengthOk` tells whether *outLength matched.
std::optional<Bytes> RunCanny(const Api& api, const LoadedCase& lc, bool& lengthOk) {
  std::int32_t length = -7;
  unsigned char* file = api.canny(lc.input1.data(), static_cast<std::int32_t>(lc.input1.size()),
                                  lc.c.threshold1, lc.c.threshold2, &length);
  if (file == nullptr) {
    lengthOk = length == 0;
    return std::nullopt;
  }
  lengthOk = length > 0;
  Bytes copy(file, file + (length > 0 ? length : 0));
  api.free(file);
  return copy;
}

std::string Describe(const std::optional<Bytes>& result) {
  if (!result) return "null";
  if (result->size() > 80) return std::to_string(result->size()) + " bytes";
  return "\"" + std::string(result->begin(), result->end()) + "\"";
}

// Runs one case; empty on success, else what differed.
std::string Replay(const Api& api, const LoadedCase& lc) {
  bool lengthOk = true;
  const std::optional<Bytes> got = lc.c.kind == "match" ? RunMatch(api, lc) : RunCanny(api, lc, lengthOk);
  if (got == lc.expected && lengthOk) return "";
  return "got " + Describe(got) + (lengthOk ? "" : " (wrong outLength)") + ", Linux gave " +
         Describe(lc.expected);
}

std::optional<std::vector<LoadedCase>> LoadCases(const std::string& dir) {
  std::ifstream list(dir + "/cases.txt");
  if (!list) return std::nullopt;
  std::vector<LoadedCase> cases;
  std::string line;
  while (std::getline(list, line)) {
    LoadedCase lc;
    if (!imgseek::fixtures::ParseCase(line, lc.c)) return std::nullopt;
    auto input1 = ReadWholeFile(dir + "/" + lc.c.input1);
    auto input2 = lc.c.kind == "match" ? ReadWholeFile(dir + "/" + lc.c.input2) : Bytes();
    if (!input1 || !input2) return std::nullopt;
    lc.input1 = std::move(*input1);
    lc.input2 = std::move(*input2);
    if (lc.c.expected != "-") {
      lc.expected = ReadWholeFile(dir + "/" + lc.c.expected);
      if (!lc.expected) return std::nullopt;
    }
    cases.push_back(std::move(lc));
  }
  return cases;
}

const LoadedCase* FindCase(const std::vector<LoadedCase>& cases, const std::string& name) {
  for (const LoadedCase& lc : cases)
    if (lc.c.name == name) return &lc;
  return nullptr;
}

// The export directory of the loaded image: exactly the three names, with their ordinals,
// and nothing decorated.
void CheckExportTable(Tally& t, HMODULE dll) {
  const auto* base = reinterpret_cast<const unsigned char*>(dll);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  t.Check(nt->FileHeader.Machine == IMAGE_FILE_MACHINE_I386, "the DLL is a 32-bit x86 image");
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto* dir = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  t.Check(dir->NumberOfNames == 3 && dir->NumberOfFunctions == 3 && dir->Base == 1,
          "export directory holds 3 names and 3 functions from ordinal 1, has " +
              std::to_string(dir->NumberOfNames) + " and " + std::to_string(dir->NumberOfFunctions));
  const auto* names = reinterpret_cast<const DWORD*>(base + dir->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + dir->AddressOfNameOrdinals);
  std::set<std::string> seen;
  for (DWORD i = 0; i < dir->NumberOfNames; ++i) {
    const std::string name = reinterpret_cast<const char*>(base + names[i]);
    seen.insert(name);
    bool known = false;
    for (const Export& e : kExports)
      if (name == e.name) known = ordinals[i] + dir->Base == e.ordinal;
    t.Check(known, "export " + name + " with ordinal " + std::to_string(ordinals[i] + dir->Base) +
                       " is one of the three, with its ordinal");
  }
  t.Check(seen.size() == 3, "three distinct export names");
}

void CheckResolution(Tally& t, HMODULE dll) {
  for (const Export& e : kExports) {
    const FARPROC byName = GetProcAddress(dll, e.name);
    const FARPROC byOrdinal = GetProcAddress(dll, MAKEINTRESOURCEA(e.ordinal));
    t.Check(byName != nullptr && byName == byOrdinal,
            std::string(e.name) + " resolves by name and by ordinal " + std::to_string(e.ordinal) +
                " to one address");
    const std::string suffix = "@" + std::to_string(e.argumentBytes);
    for (const std::string& decorated : {std::string(e.name) + suffix, "_" + std::string(e.name) + suffix,
                                         "_" + std::string(e.name)})
      t.Check(GetProcAddress(dll, decorated.c_str()) == nullptr, "no export named " + decorated);
  }
  t.Check(GetProcAddress(dll, MAKEINTRESOURCEA(4)) == nullptr, "no ordinal 4");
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
  t.Check(api.canny(&byte, 1, 1, 2, nullptr) == nullptr, "canny of one stray byte, no outLength, is null");
  api.free(nullptr);
  t.Check(true, "FreeMemory(null) returns");
}

void Put(Bytes& args, const void* value, std::size_t size) {
  const std::size_t at = args.size();
  args.resize(at + size);
  std::memcpy(args.data() + at, value, size);
}

// Calls through the stdcall trampoline with the stack at 0, 4, 8 and 12 modulo 16: the answer
// must not change and each export must remove exactly its argument bytes.
void CheckStackContract(Tally& t, const Api& api, const std::vector<const LoadedCase*>& samples) {
  for (std::uint32_t modulo : {0u, 4u, 8u, 12u}) {
    const std::string at = " with the stack at " + std::to_string(modulo) + " mod 16";
    for (const LoadedCase* lc : samples) {
      Bytes args;
      std::int32_t length = -7;
      std::int32_t* lengthPointer = &length;
      const unsigned char* p1 = lc->input1.data();
      const auto n1 = static_cast<std::int32_t>(lc->input1.size());
      Put(args, &p1, 4);
      Put(args, &n1, 4);
      const bool isMatch = lc->c.kind == "match";
      const void* target = isMatch ? reinterpret_cast<const void*>(api.match)
                                   : reinterpret_cast<const void*>(api.canny);
      if (isMatch) {
        const unsigned char* p2 = lc->input2.data();
        const auto n2 = static_cast<std::int32_t>(lc->input2.size());
        Put(args, &p2, 4);
        Put(args, &n2, 4);
        Put(args, &lc->c.threshold1, 8);
      } else {
        Put(args, &lc->c.threshold1, 8);
        Put(args, &lc->c.threshold2, 8);
        Put(args, &lengthPointer, 4);
      }
      std::int32_t drift = 1;
      const std::uint32_t result =
          CallStdcallAligned(target, args.data(), static_cast<std::uint32_t>(args.size()), modulo, &drift);
      t.Check(drift == 0, lc->c.kind + " " + lc->c.name + " removes " + std::to_string(args.size()) +
                              " argument bytes" + at + " (drift " + std::to_string(drift) + ")");
      const auto* block = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(result));
      std::optional<Bytes> got;
      if (block != nullptr) {
        const std::size_t size = isMatch ? std::strlen(reinterpret_cast<const char*>(block))
                                         : static_cast<std::size_t>(length > 0 ? length : 0);
        got = Bytes(block, block + size);
      }
      t.Check(got == lc->expected, lc->c.kind + " " + lc->c.name + " answers as on Linux" + at);

      Bytes freeArgs;
      Put(freeArgs, &block, 4);
      drift = 1;
      CallStdcallAligned(reinterpret_cast<const void*>(api.free), freeArgs.data(), 4, modulo, &drift);
      t.Check(drift == 0, "FreeMemory removes 4 argument bytes" + at);
    }
  }
}

void CheckFixtures(Tally& t, const Api& api, const std::vector<LoadedCase>& cases) {
  for (const LoadedCase& lc : cases) {
    const std::string diff = Replay(api, lc);
    t.Check(diff.empty(), lc.c.kind + " " + lc.c.name + ": " + diff);
  }
}

// Several caller threads at once, each replaying every match case.
void CheckConcurrentCalls(Tally& t, const Api& api, const std::vector<LoadedCase>& cases) {
  constexpr int kThreads = 4;
  std::vector<std::string> mismatches(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (const LoadedCase& lc : cases)
        if (!Replay(api, lc).empty()) mismatches[i] += " " + lc.c.name;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i)
    t.Check(mismatches[i].empty(), "caller thread " + std::to_string(i) + " of " + std::to_string(kThreads) +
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
    if (api.match == nullptr || api.canny == nullptr || api.free == nullptr) ++failures;
    else
      for (const LoadedCase* lc : samples)
        if (!Replay(api, *lc).empty()) ++failures;
    if (!FreeLibrary(dll)) ++failures;
  }
  t.Check(failures == 0, std::to_string(kCycles) + " load, call, free cycles (" + std::to_string(failures) +
                             " failed)");
  t.Check(GetModuleHandleA(kDllName) != nullptr, "the DLL stays mapped after its last FreeLibrary");
}

}  // namespace

int main(int argc, char** argv) {
  Tally t;
  if (argc != 2) {
    std::printf("usage: %s <fixture directory>\n", argv[0]);
    t.Check(false, "fixture directory given");
    return t.Finish();
  }
  const std::optional<std::vector<LoadedCase>> cases = LoadCases(argv[1]);
  if (!t.Check(cases && !cases->empty(), std::string("fixture cases readable in ") + argv[1])) return t.Finish();

  HMODULE dll = LoadLibraryA(kDllName);
  if (!t.Check(dll != nullptr, "LoadLibrary(\"imgseek.dll\")")) return t.Finish();
  CheckExportTable(t, dll);
  CheckResolution(t, dll);
  const Api api = ResolveByName(dll);
  if (!t.Check(api.match && api.canny && api.free, "all three exports resolve")) return t.Finish();

  std::vector<const LoadedCase*> samples;
  for (const char* name : {"large-w33", "undecodable-source", "png-gray-40-120", "undecodable"}) {
    const LoadedCase* lc = FindCase(*cases, name);
    if (t.Check(lc != nullptr, std::string("fixture case ") + name + " exists")) samples.push_back(lc);
  }

  CheckArgumentRules(t, api);
  CheckFixtures(t, api, *cases);
  CheckStackContract(t, api, samples);
  CheckConcurrentCalls(t, api, *cases);
  t.Check(FreeLibrary(dll) != 0, "FreeLibrary");
  CheckLoadUnloadLoop(t, samples);
  return t.Finish();
}
