/*
 * Runs recorded cases and the small helper functions through a trampoline that checks the calling
 * convention, and compares what comes back with the recorded answers. CheckCallingContract repeats
 * everything for each contract state; every call goes through Call, which reports convention
 * breaches to the Tally, while the callers judge the answer itself. Blocks that the library hands
 * out are copied first and then freed through the same trampoline in the same state, so FreeMemory
 * is checked along the way.
 */
#include "calling_contract.h"

#include <cstring>
#include <optional>
#include <string>

#include "answer_text.h"
#include "convention_call.h"
#include "option_description.h"

namespace fixtures = imgseek::fixtures;

namespace {

// Drops the function's type, since the trampoline takes an untyped address; the argument bytes
// must therefore match the real signature by themselves.
template <typename Function>
const void* Address(Function* f) {
  return reinterpret_cast<const void*>(f);
}

// One call through the trampoline; checks the convention and returns EAX or RAX.
template <typename Function>
std::uintptr_t Call(Tally& t, Function function, const Bytes& args, int state,
                    const std::string& what) {
  const ContractCall call = CallUnderContract(Address(function), args, state);
  t.Check(call.broken.empty(),
          what + " keeps the calling convention" + ContractState(state) + "; it " + call.broken);
  // Returned at full register width so that pointer answers survive; callers with a 32-bit answer
  // must narrow it.
  return call.result;
}

template <typename Pointer>
Pointer AsPointer(std::uintptr_t result) {
  return reinterpret_cast<Pointer>(result);
}

void FreeThroughTrampoline(Tally& t, const Api& api, const void* block, int state) {
  Bytes args;
  PutArgument(args, block);
  Call(t, api.free, args, state, "FreeMemory");
}

// The original exports: the answer as a block, copied and freed through the trampoline.
std::optional<Bytes> CallOriginal(Tally& t, const Api& api, const LoadedCase& lc, int state) {
  Bytes args;
  // A sentinel: if the call leaves it unset, the size below becomes 0 instead of an arbitrary
  // number.
  std::int32_t length = -7;
  PutArgument(args, lc.input1.data());
  PutArgument(args, static_cast<std::int32_t>(lc.input1.size()));
  // Arguments are appended in parameter order. Both exports begin with a buffer and its size, then
  // differ: match takes a second buffer and one threshold, canny two thresholds and the address
  // for the length.
  const bool isMatch = lc.c.kind == "match";
  if (isMatch) {
    PutArgument(args, lc.input2.data());
    PutArgument(args, static_cast<std::int32_t>(lc.input2.size()));
    PutArgument(args, lc.c.threshold1);
  } else {
    PutArgument(args, lc.c.threshold1);
    PutArgument(args, lc.c.threshold2);
    PutArgument(args, &length);
  }
  const std::string what = lc.c.kind + " " + lc.c.name;
  const auto* block = isMatch
                          ? AsPointer<const unsigned char*>(Call(t, api.match, args, state, what))
                          : AsPointer<const unsigned char*>(Call(t, api.canny, args, state, what));
  // Stays empty for a null block, which keeps "no answer" distinct from a block of zero bytes.
  std::optional<Bytes> got;
  if (block != nullptr) {
    // The match answer carries no length and is measured up to its terminating NUL; the canny
    // answer may contain zero bytes, so its size comes from the out-parameter.
    const std::size_t size = isMatch ? std::strlen(reinterpret_cast<const char*>(block))
                                     : static_cast<std::size_t>(length > 0 ? length : 0);
    got = Bytes(block, block + size);
  }
  // Runs for a null block too, so FreeMemory is also called with null here. The copy above must
  // come first.
  FreeThroughTrampoline(t, api, block, state);
  return got;
}

// The 1.1 calls: the out-parameters through the trampoline, the block freed through it too.
std::optional<Bytes> CallInterface(Tally& t, const Api& api, const LoadedCase& lc, int state) {
  Bytes args;
  const std::string what = lc.c.kind + " " + lc.c.name;
  // Finish calls this only when the out-parameter holds a real block, not when it is null or still
  // the sentinel.
  auto release = [&](void* block) { FreeThroughTrampoline(t, api, block, state); };
  if (lc.c.kind == "search") {
    const fixtures::SearchArguments& a = lc.search;
    // Must outlive the trampoline call, because the arguments hold addresses of its members.
    fixtures::SearchCall call(a.wantInfo, a.infoSize);
    PutArgument(args, a.SourcePointer());
    PutArgument(args, a.TemplatePointer());
    PutArgument(args, a.OptionsPointer());
    PutArgument(args, call.matches());
    PutArgument(args, call.count());
    PutArgument(args, call.info());
    const auto status = static_cast<std::int32_t>(Call(t, api.search, args, state, what));
    const std::string text = call.Finish(status, release);
    return Bytes(text.begin(), text.end());
  }
  // Every kind other than "search" is taken as an edges case, so the caller must pass no others.
  const fixtures::EdgesArguments& a = lc.edges;
  fixtures::EdgesCall call;
  PutArgument(args, a.ImagePointer());
  PutArgument(args, a.OptionsPointer());
  PutArgument(args, call.pixels());
  PutArgument(args, call.width());
  PutArgument(args, call.height());
  const auto status = static_cast<std::int32_t>(Call(t, api.edges, args, state, what));
  return call.Finish(status, release);
}

// The helpers: version, status texts and the init functions, against their direct calls.
void CheckHelpers(Tally& t, const Api& api, const std::vector<const LoadedCase*>& defaults,
                  int state) {
  const std::string at = ContractState(state);
  // An int32_t or uint32_t answer is the low half of RAX on x64; the upper half is undefined.
  t.Check(static_cast<std::uint32_t>(Call(t, api.version, Bytes(), state, "imgseek_version")) ==
              IMGSEEK_VERSION_NUMBER,
          "imgseek_version answers the header's number" + at);
  const char* version =
      AsPointer<const char*>(Call(t, api.versionString, Bytes(), state, "imgseek_version_string"));
  t.Check(version != nullptr && std::strcmp(version, IMGSEEK_VERSION_STRING) == 0,
          "imgseek_version_string answers the header's text" + at);
  for (std::int32_t status = -1; status <= 9; ++status) {
    Bytes args;
    PutArgument(args, status);
    const char* text =
        AsPointer<const char*>(Call(t, api.statusText, args, state, "imgseek_status_text"));
    // Compares addresses, not characters: both routes must yield the very same string for a
    // status.
    t.Check(text != nullptr && text == api.statusText(status),
            "imgseek_status_text(" + std::to_string(status) + ") answers as called directly" + at);
  }
  for (const LoadedCase* lc : defaults) {
    std::string filled;
    Bytes args;
    if (lc->c.kind == "search-defaults") {
      imgseek_search_options o;
      // Filled with a pattern first, so that a field the init function leaves unset shows up in
      // the formatted text instead of passing as a stray zero.
      std::memset(&o, 0xCC, sizeof o);
      PutArgument(args, &o);
      Call(t, api.searchOptionsInit, args, state, "imgseek_search_options_init");
      filled = fixtures::FormatSearchOptions(&o);
    } else {
      imgseek_edge_options o;
      std::memset(&o, 0xCC, sizeof o);
      PutArgument(args, &o);
      Call(t, api.edgeOptionsInit, args, state, "imgseek_edge_options_init");
      filled = fixtures::FormatEdgeOptions(&o);
    }
    t.Check(filled == lc->c.options,
            lc->c.kind + " fills in " + filled + ", Linux " + lc->c.options + at);
  }
}

}  // namespace

void CheckCallingContract(Tally& t, const Api& api, const std::vector<const LoadedCase*>& samples,
                          const std::vector<const LoadedCase*>& defaults) {
  for (int state = 0; state < ContractStateCount(); ++state) {
    const std::string at = ContractState(state);
    for (const LoadedCase* lc : samples) {
      // The kind picks the route: "match" and "canny" return a bare block, the rest answer through
      // out-parameters. Cases of the defaults kinds belong in the other list, as they would be run
      // as edges here.
      const bool original = lc->c.kind == "match" || lc->c.kind == "canny";
      const std::optional<Bytes> got =
          original ? CallOriginal(t, api, *lc, state) : CallInterface(t, api, *lc, state);
      const std::string diff = CompareAnswer(*lc, got);
      t.Check(diff.empty(),
              lc->c.kind + " " + lc->c.name + " answers as on Linux" + at + ": " + diff);
    }
    // Once per state rather than per sample, so the helpers are checked even when there are no
    // samples.
    CheckHelpers(t, api, defaults, state);
  }
}
