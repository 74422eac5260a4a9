// The template-search flow behind MatchTemplateBytes.
#pragma once

#include <cstdint>

namespace imgseek {

// Decodes source and template, scores every placement, suppresses overlaps and returns the
// match list text in a result block; null on any failure or when nothing qualifies. Pointers
// are non-null and lengths positive (checked by the export).
char* MatchTemplate(const unsigned char* sourceData, std::int32_t sourceLength,
                    const unsigned char* templateData, std::int32_t templateLength,
                    double threshold);

}  // namespace imgseek
