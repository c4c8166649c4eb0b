// Names that one unseeded hash, a 64-bit FNV-1a of a name's UTF-16 text as INI names are compared
// (in upper case), files under one value: made against that hash in advance, as a crafted file's
// are. For the tests and benchmarks of readers that index names by a hash.
//
// A character c steps the hash h to (h ^ c) * prime, and h ^ c is h plus a number that c chooses
// freely within 16 bits; so two rows of characters lead from one hash to the same hash when the
// numbers they add differ, step by step, by amounts whose sum weighed by the prime's powers is 0
// modulo 2^64, as blockDifferences are (found by lattice reduction). Each name is a row of blocks
// of five characters, each block one of two that lead to the same hash.
#pragma once

#include <QString>
#include <QStringList>

#include <cstring>
#include <vector>

namespace testsupport {

constexpr quint64 fnvPrime = 1099511628211ULL;
constexpr quint64 fnvBasis = 14695981039346656037ULL;
constexpr int blockDifferences[] = {-1775, -2626, 1621, 2470, -58};

inline quint64 fnv1a(const QString& name) {
  quint64 h = fnvBasis;
  for (const QChar c : name) h = (h ^ c.unicode()) * fnvPrime;
  return h;
}

// A character that can stand anywhere in a section or key name and reads as itself in upper case.
inline bool standsInAName(char16_t c) {
  static const std::vector<bool> table = [] {
    std::vector<bool> t(0x10000);
    for (char32_t u = 0x21; u < 0x10000; ++u) {
      const QChar ch{char16_t(u)};
      if (ch.isSurrogate() || ch.isNonCharacter() || !ch.isPrint() || ch.isSpace() || u == 0xFEFF ||
          (u >= 0x7F && u < 0xA0) || (u < 0x80 && std::strchr("=;[]\"'", int(u))))
        continue;
      t[u] = QString(ch).toUpper() == QString(ch);
    }
    return t;
  }();
  return table[c];
}

// 2^blocks distinct names of one hash, five characters a block; the last block of the names at
// even places is one of its two, at odd places the other.
inline QStringList namesOfOneHash(int blocks) {
  quint64 h = fnvBasis;
  QStringList names{QString()};
  for (int b = 0; b < blocks; ++b) {
    QString first, second;
    quint64 x = h, y = h;
    for (const int d : blockDifferences) {
      const int lx = int(x & 0xFFFF), ly = int(y & 0xFFFF);
      char16_t cx = 0, cy = 0;
      for (int c = 0x21; c < 0x10000 && !cx; ++c) {
        const int sum = d + lx - ly + (c ^ ly);  // what x's character must add, as y's adds (c ^ ly) - ly
        if (sum >= 0 && sum <= 0xFFFF && standsInAName(char16_t(c)) && standsInAName(char16_t(sum ^ lx))) {
          cx = char16_t(sum ^ lx);
          cy = char16_t(c);
        }
      }
      first += QChar(cx);
      second += QChar(cy);
      x = (x ^ cx) * fnvPrime;
      y = (y ^ cy) * fnvPrime;
    }
    h = x;
    QStringList longer;
    longer.reserve(names.size() * 2);
    for (const QString& n : std::as_const(names)) longer << n + first << n + second;
    names = longer;
  }
  return names;
}

}  // namespace testsupport
