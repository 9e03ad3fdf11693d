// The files a test works with: the programs and data the build puts beside it, and whole
// files read and written as bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace panecast_test {

// The folder of the running test program, where the build puts everything it starts or reads.
std::filesystem::path ProgramFolder();

// The file's bytes; none when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace panecast_test
