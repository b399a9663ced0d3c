#pragma once
// The bytes of the empty password database, made at build time.
#include <cstddef>

extern const unsigned char kDatabaseImage[];
extern const size_t kDatabaseImageSize;
