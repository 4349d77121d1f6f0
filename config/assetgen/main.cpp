// zsw-assetgen DIST-DIR OUT.cpp OUT.bin: packs the front end's build output
// into the compiled-in asset table. A missing DIST-DIR gives an empty table
// (with a warning), so the native side builds before the front end has.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "config/assetgen/pack.h"

namespace {

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zsw-assetgen DIST-DIR OUT.cpp OUT.bin\n");
    return 2;
  }
  try {
    std::filesystem::path dist = argv[1], out_cpp = argv[2], out_bin = argv[3];
    zsw::assetgen::Pack pack;
    if (std::filesystem::is_directory(dist)) {
      pack = zsw::assetgen::pack_directory(dist);
    } else {
      std::fprintf(stderr, "zsw-assetgen: warning: %s does not exist; the front end is not built, the table is empty\n",
                   dist.c_str());
    }
    write_file(out_bin, pack.blob);
    write_file(out_cpp, zsw::assetgen::render_table_source(pack, std::filesystem::absolute(out_bin)));
    std::size_t raw = pack.blob.size();
    std::fprintf(stderr, "zsw-assetgen: %zu assets, %zu script hashes, %zu bytes compressed\n", pack.assets.size(),
                 pack.script_hashes.size(), raw);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zsw-assetgen: %s\n", e.what());
    return 1;
  }
}
