// Writes values into this computer's registry (the folder given by VINDLE_REGISTRY_DIR), for the
// tests of several processes sharing one registry: registry_writer <prefix> <count>.
#include "platform/registry/Registry.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: registry_writer <prefix> <count>\n");
    return 2;
  }
  const QString prefix = QString::fromLocal8Bit(argv[1]);
  const int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    if (!reg::localStore().setDword(reg::HKEY_CURRENT_USER, QStringLiteral("Software\\Shared"),
                                    prefix + QString::number(i), uint32_t(i))) {
      std::fprintf(stderr, "write %d failed\n", i);
      return 1;
    }
  }
  return 0;
}
