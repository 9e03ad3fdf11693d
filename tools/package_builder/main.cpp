// package_builder SETUP_IMAGE DESCRIPTION FILES_FOLDER OUTPUT [--show-server-page]
// Writes OUTPUT: the setup image with its package appended (see package_builder.h).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "package_builder.h"

namespace {

// Reads the whole file as raw bytes; reaching the end sets eof and fail, so only bad() marks a
// real read error.
bool read_whole(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  // The flag is recognised only as the sixth word; any other sixth word falls through to the usage
  // message.
  const bool show_server_page = argc == 6 && std::strcmp(argv[5], "--show-server-page") == 0;
  if (argc != 5 && !show_server_page) {
    std::fprintf(stderr,
                 "usage: %s SETUP_IMAGE DESCRIPTION FILES_FOLDER OUTPUT [--show-server-page]\n",
                 argv[0]);
    return 2;
  }
  std::string image_bytes, description, error;
  if (!read_whole(argv[1], image_bytes) || !read_whole(argv[2], description)) {
    std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  installer::InstallSettings product;
  std::vector<package_builder::PackageFile> files;
  // A byte copy that build_setup_program patches and extends, while image_bytes keeps the original
  // length for the final report.
  std::vector<uint8_t> image(image_bytes.begin(), image_bytes.end());
  if (!package_builder::read_description(description, product, error) ||
      !package_builder::collect_files(argv[3], files, error) ||
      !package_builder::build_setup_program(image, product, files, show_server_page, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // Flushing reports a failed open or write; on any earlier failure no output file is created at
  // all.
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", argv[4]);
    return 1;
  }
  // The printed offset is the original image length, the value build_setup_program stored as
  // package_offset.
  std::printf("%s: %zu files, package at offset %zu\n", argv[4], files.size(), image_bytes.size());
  return 0;
}
