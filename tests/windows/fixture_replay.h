// The fixture cases as the Windows client replays them: the case list read with every file it
// names, and one case run through the DLL's exports against the Linux answer.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api_table.h"
#include "case_arguments.h"
#include "fixture_manifest.h"

using Bytes = std::vector<unsigned char>;

// One fixture case with its files loaded.
struct LoadedCase {
  imgseek::fixtures::FixtureCase c;
  Bytes input1, input2;           // match, canny: the files
  std::optional<Bytes> expected;  // nullopt: a null result is expected (and for the defaults)
  imgseek::fixtures::SearchArguments search;  // pointing into CaseSet::files
  imgseek::fixtures::EdgesArguments edges;
};

struct CaseSet {
  std::map<std::string, Bytes> files;  // the inputs of the search and edges cases
  std::vector<LoadedCase> cases;
};

// Null when the list or a file it names cannot be read or parsed.
std::unique_ptr<CaseSet> LoadCases(const std::string& dir);

const LoadedCase* FindCase(const CaseSet& set, const std::string& name);

// The answer of one case through `api` and the Linux answer, in a short description of the first
// difference; empty when they are equal byte for byte.
std::string Replay(const Api& api, const LoadedCase& lc);

// The same comparison for an answer obtained some other way (through the calling-convention
// trampoline).
std::string CompareAnswer(const LoadedCase& lc, const std::optional<Bytes>& got);
