// Reading a caller's options struct that begins with its own size: a caller built against an
// older header passes a smaller struct (its fields are read, the rest keep their defaults), a
// newer one a larger struct (read up to the fields this library knows). Only whole fields that
// lie inside the caller's size are ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace imgseek {

struct FieldSpan {
  std::size_t offset, size;
};

#define IMGSEEK_FIELD(Struct, field) \
  ::imgseek::FieldSpan { offsetof(Struct, field), sizeof(static_cast<Struct*>(nullptr)->field) }

// Copies into `out` (which holds the defaults) each listed field of `given` that lies wholly
// within `givenSize` bytes.
template <std::size_t N>
void ReadSizedFields(const void* given, std::uint32_t givenSize, void* out,
                     const FieldSpan (&fields)[N]) {
  for (const FieldSpan& f : fields)
    if (f.offset + f.size <= givenSize)
      std::memcpy(static_cast<unsigned char*>(out) + f.offset,
                  static_cast<const unsigned char*>(given) + f.offset, f.size);
}

}  // namespace imgseek
