/*
 * Replays fixture cases through a trampoline that sets the stack to a chosen offset modulo 16, and
 * reports to the Tally. Put lays the arguments end to end as raw bytes, Call passes them on and
 * checks the stack drift, and CallOriginal or CallInterface turns the outcome into bytes for
 * CompareAnswer. Blocks are freed through the same trampoline at the same offset. CheckHelpers
 * then covers the version, status text and init functions.
 */
#include "stack_contract.h"

#include <cstring>
#include <optional>
#include <string>

#include "answer_text.h"
#include "call_stdcall.h"
#include "option_description.h"

namespace fixtures = imgseek::fixtures;

namespace {

// Values must go in by parameter order and with the exact parameter type, because sizeof decides
// how many bytes each one takes: 4 for an int32 or a 32-bit pointer, 8 for a double. No padding
// goes between them.
template <typename T>
void Put(Bytes& args, const T& value) {
  const std::size_t at = args.size();
  args.resize(at + sizeof value);
  std::memcpy(args.data() + at, &value, sizeof value);
}

template <typename Function>
const void* Address(Function* f) {
  return reinterpret_cast<const void*>(f);
}

// One call through the trampoline; checks the drift and returns EAX.
template <typename Function>
std::uint32_t Call(Tally& t, Function function, const Bytes& args, std::uint32_t modulo, const std::string& what) {
  // Starts non-zero, so that a drift nobody wrote fails the check instead of passing it.
  std::int32_t drift = 1;
  const std::uint32_t result = CallStdcallAligned(Address(function), args.data(),
                                                  static_cast<std::uint32_t>(args.size()), modulo, &drift);
  t.Check(drift == 0, what + " removes " + std::to_string(args.size()) + " argument bytes with the stack at " +
                          std::to_string(modulo) + " mod 16 (drift " + std::to_string(drift) + ")");
  return result;
}

// EAX carries 32 bits, so this fits only a build whose pointers are that wide.
template <typename Pointer>
Pointer AsPointer(std::uint32_t eax) {
  return reinterpret_cast<Pointer>(static_cast<std::uintptr_t>(eax));
}

void FreeThroughTrampoline(Tally& t, const Api& api, const void* block, std::uint32_t modulo) {
  Bytes args;
  Put(args, block);
  Call(t, api.free, args, modulo, "FreeMemory");
}

// The original exports: the answer as a block, copied and freed through the trampoline.
std::optional<Bytes> CallOriginal(Tally& t, const Api& api, const LoadedCase& lc, std::uint32_t modulo) {
  Bytes args;
  // Negative until the export writes it; a length left alone then gives an empty answer below, not
  // a random size.
  std::int32_t length = -7;
  Put(args, lc.input1.data());
  Put(args, static_cast<std::int32_t>(lc.input1.size()));
  // The kind decides the argument list. Match takes two buffers and a threshold, 4 + 4 + 4 + 4 + 8
  // = 24 bytes; canny takes one buffer, two thresholds and the address of length, 4 + 4 + 8 + 8 +
  // 4 = 28. Call expects exactly that many bytes to be removed.
  const bool isMatch = lc.c.kind == "match";
  if (isMatch) {
    Put(args, lc.input2.data());
    Put(args, static_cast<std::int32_t>(lc.input2.size()));
    Put(args, lc.c.threshold1);
  } else {
    Put(args, lc.c.threshold1);
    Put(args, lc.c.threshold2);
    Put(args, &length);
  }
  const std::string what = lc.c.kind + " " + lc.c.name;
  const auto* block = isMatch ? AsPointer<const unsigned char*>(Call(t, api.match, args, modulo, what))
                              : AsPointer<const unsigned char*>(Call(t, api.canny, args, modulo, what));
  std::optional<Bytes> got;
  if (block != nullptr) {
    // Match reports no length, so its text ends at the terminator, which is not copied; canny's
    // bytes may contain zeros and need the reported length.
    const std::size_t size = isMatch ? std::strlen(reinterpret_cast<const char*>(block))
                                     : static_cast<std::size_t>(length > 0 ? length : 0);
    got = Bytes(block, block + size);
  }
  // Runs for a null block too, so FreeMemory's stack handling is also checked with a null
  // argument.
  FreeThroughTrampoline(t, api, block, modulo);
  return got;
}

// The 1.1 calls: the out-parameters through the trampoline, the block freed through it too.
std::optional<Bytes> CallInterface(Tally& t, const Api& api, const LoadedCase& lc, std::uint32_t modulo) {
  Bytes args;
  const std::string what = lc.c.kind + " " + lc.c.name;
  auto release = [&](void* block) { FreeThroughTrampoline(t, api, block, modulo); };
  if (lc.c.kind == "search") {
    const fixtures::SearchArguments& a = lc.search;
    // The argument bytes hold only addresses, so this object must outlive the call and stay until
    // Finish has read the results.
    fixtures::SearchCall call(a.wantInfo, a.infoSize);
    Put(args, a.SourcePointer());
    Put(args, a.TemplatePointer());
    Put(args, a.OptionsPointer());
    Put(args, call.matches());
    Put(args, call.count());
    Put(args, call.info());
    const auto status = static_cast<std::int32_t>(Call(t, api.search, args, modulo, what));
    const std::string text = call.Finish(status, release);
    return Bytes(text.begin(), text.end());
  }
  const fixtures::EdgesArguments& a = lc.edges;
  fixtures::EdgesCall call;
  Put(args, a.ImagePointer());
  Put(args, a.OptionsPointer());
  Put(args, call.pixels());
  Put(args, call.width());
  Put(args, call.height());
  const auto status = static_cast<std::int32_t>(Call(t, api.edges, args, modulo, what));
  return call.Finish(status, release);
}

// The helpers: version, status texts and the init functions, against their direct calls.
void CheckHelpers(Tally& t, const Api& api, const std::vector<const LoadedCase*>& defaults, std::uint32_t modulo) {
  const std::string at = " with the stack at " + std::to_string(modulo) + " mod 16";
  t.Check(Call(t, api.version, Bytes(), modulo, "imgseek_version") == IMGSEEK_VERSION_NUMBER,
          "imgseek_version answers the header's number" + at);
  const char* version = AsPointer<const char*>(Call(t, api.versionString, Bytes(), modulo, "imgseek_version_string"));
  t.Check(version != nullptr && std::strcmp(version, IMGSEEK_VERSION_STRING) == 0,
          "imgseek_version_string answers the header's text" + at);
  for (std::int32_t status = -1; status <= 9; ++status) {
    Bytes args;
    Put(args, status);
    const char* text = AsPointer<const char*>(Call(t, api.statusText, args, modulo, "imgseek_status_text"));
    // Compares addresses, not characters: both routes must return the same stored text.
    t.Check(text != nullptr && text == api.statusText(status),
            "imgseek_status_text(" + std::to_string(status) + ") answers as called directly" + at);
  }
  for (const LoadedCase* lc : defaults) {
    std::string filled;
    Bytes args;
    if (lc->c.kind == "search-defaults") {
      imgseek_search_options o;
      // The fill exposes a formatted field that init leaves unwritten: an int32 would read
      // -858993460 and differ from the expected text.
      std::memset(&o, 0xCC, sizeof o);
      Put(args, &o);
      Call(t, api.searchOptionsInit, args, modulo, "imgseek_search_options_init");
      filled = fixtures::FormatSearchOptions(&o);
    } else {
      imgseek_edge_options o;
      std::memset(&o, 0xCC, sizeof o);
      Put(args, &o);
      Call(t, api.edgeOptionsInit, args, modulo, "imgseek_edge_options_init");
      filled = fixtures::FormatEdgeOptions(&o);
    }
    t.Check(filled == lc->c.options, lc->c.kind + " fills in " + filled + ", Linux " + lc->c.options + at);
  }
}

}  // namespace

void CheckStackContract(Tally& t, const Api& api, const std::vector<const LoadedCase*>& samples,
                        const std::vector<const LoadedCase*>& defaults) {
  // Stack slots are 4 bytes wide, so these are all the slot-aligned positions within 16 bytes.
  for (std::uint32_t modulo : {0u, 4u, 8u, 12u}) {
    const std::string at = " with the stack at " + std::to_string(modulo) + " mod 16";
    for (const LoadedCase* lc : samples) {
      const bool original = lc->c.kind == "match" || lc->c.kind == "canny";
      const std::optional<Bytes> got = original ? CallOriginal(t, api, *lc, modulo) : CallInterface(t, api, *lc, modulo);
      // An empty diff means the answers agree; otherwise its text ends the failure message.
      const std::string diff = CompareAnswer(*lc, got);
      t.Check(diff.empty(), lc->c.kind + " " + lc->c.name + " answers as on Linux" + at + ": " + diff);
    }
    CheckHelpers(t, api, defaults, modulo);
  }
}
