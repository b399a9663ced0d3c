// Build step: writes the empty password database and a C++ source that
// carries its bytes for the programs that create new databases.
//   make_database_image IMAGE_FILE SOURCE_FILE
// The creation date is SOURCE_DATE_EPOCH when set (reproducible builds),
// else now.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "core/db/database_image.h"
#include "core/db/sqlite.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_database_image IMAGE_FILE SOURCE_FILE\n");
    return 2;
  }
  const std::string image = argv[1], source = argv[2];
  std::remove(image.c_str());
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  const std::time_t created = epoch ? static_cast<std::time_t>(std::atoll(epoch)) : std::time(nullptr);
  try {
    keyward::WriteDatabaseImage(image, created);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_database_image: %s\n", e.what());
    return 1;
  }
  std::ifstream in(image, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  std::ofstream out(source, std::ios::trunc);
  out << "// Made by make_database_image at build time.\n#include <cstddef>\n\n"
         "extern const unsigned char kDatabaseImage[];\nextern const size_t kDatabaseImageSize;\n"
         "const unsigned char kDatabaseImage[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 20 == 0 ? "\n" : "") << static_cast<int>(static_cast<unsigned char>(bytes[i])) << ",";
  }
  out << "\n};\nconst size_t kDatabaseImageSize = " << bytes.size() << ";\n";
  return out ? 0 : 1;
}
