// Writes keys into an INI file, for the tests of several processes sharing one file:
// ini_writer <file> <prefix> <count>. Each key goes into the section "Shared" (as prefix + number)
// and into the section named prefix (as "k" + number).
#include "platform/ini/Ini.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ini_writer <file> <prefix> <count>\n");
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  const QString prefix = QString::fromLocal8Bit(argv[2]);
  const int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    const QString n = QString::number(i);
    if (!ini::WritePrivateProfileStringA(QStringLiteral("Shared"), prefix + n, n, file) ||
        !ini::WritePrivateProfileStringA(prefix, QStringLiteral("k") + n, n, file)) {
      std::fprintf(stderr, "write %d failed\n", i);
      return 1;
    }
  }
  return 0;
}
