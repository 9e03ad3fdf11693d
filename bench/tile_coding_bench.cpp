// Tile coding against zlib alone on the same bytes. A screen picture is cut into its
// 16 (or 17) full-width bands, as a key frame's tiles are, and each band is coded as a
// tile straight into a share packet; the baseline is compress2 level 6 on every band
// into a buffer of its own. Decoding is set against uncompress likewise.
// Prints milliseconds per picture (best of several rounds), MB/s of raw pixels, and the
// ratio to the baseline (goal: at most 1.15).
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "packet/packet_writer.h"
#include "packet/tile_decoder.h"
#include "presenter/tile_encoder.h"

namespace {

using namespace panecast;
using bench::BestOfBoth;

struct Picture {
  int width, height, depth;
  std::vector<uint8_t> pixels;  // bottom-up DIB of the whole screen
  size_t row_bytes() const { return DibRowBytes(width, depth); }
};

uint32_t Lcg(uint32_t& s) { return s = s * 1664525u + 1013904223u; }

void StorePixel(Picture& p, int x, int y, int r, int g, int b) {
  uint8_t* px = p.pixels.data() + size_t(y) * p.row_bytes() + size_t(x) * size_t(p.depth / 8);
  if (p.depth == 16) {
    unsigned v = unsigned(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    px[0] = uint8_t(v);
    px[1] = uint8_t(v >> 8);
  } else {
    px[0] = uint8_t(b);
    px[1] = uint8_t(g);
    px[2] = uint8_t(r);
  }
}

// Windows of text: light pages, dark glyph strokes in lines, a few coloured title bars.
Picture TextLike(int w, int h, int depth) {
  Picture p{w, h, depth, std::vector<uint8_t>(DibRowBytes(w, depth) * size_t(h), 0)};
  uint32_t seed = 7;
  for (int y = 0; y < h; ++y) {
    bool title = (y % 200) < 22;
    for (int x = 0; x < w; ++x) {
      int line = y % 16, col = x % 9;
      bool ink = !title && line > 3 && line < 13 && ((Lcg(seed) >> 27) < 5) && col < 7 &&
                 ((x / 9 + y / 16) % 11 != 0);
      if (title) StorePixel(p, x, y, 40, 90, 170);
      else if (ink) StorePixel(p, x, y, 20, 20, 20);
      else StorePixel(p, x, y, 245, 245, 240);
    }
  }
  return p;
}

// A photograph: smooth shading with fine grain.
Picture PhotoLike(int w, int h, int depth) {
  Picture p{w, h, depth, std::vector<uint8_t>(DibRowBytes(w, depth) * size_t(h), 0)};
  uint32_t seed = 11;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int grain = int(Lcg(seed) >> 29) - 4;
      double s = std::sin(x * 0.013) * std::cos(y * 0.021);
      int r = int(128 + 100 * s) + grain, g = int(110 + 60 * std::sin((x + y) * 0.007)) + grain,
          b = int(90 + 80 * std::cos(x * 0.004 - y * 0.009)) + grain;
      StorePixel(p, x, y, r & 255, g & 255, b & 255);
    }
  return p;
}

struct Band {
  const uint8_t* pixels;
  int y, height;
};

// Key-frame bands: height / 16 rows each, the last band taking what is left.
std::vector<Band> Bands(const Picture& p) {
  std::vector<Band> bands;
  int band = p.height / 16;
  for (int y = 0; y < p.height; y += band) {
    int h = y + 2 * band > p.height ? p.height - y : band;
    // Bottom-up rows: screen rows y .. y + h - 1 start at DIB row height - y - h.
    bands.push_back({p.pixels.data() + size_t(p.height - y - h) * p.row_bytes(), y, h});
    if (h != band) break;
  }
  return bands;
}

void Run(const char* content, const Picture& p) {
  std::vector<Band> bands = Bands(p);
  const double mb = double(p.pixels.size()) / 1e6;
  const int rounds = 7;

  // Baseline buffers, sized once.
  std::vector<std::vector<uint8_t>> zlib_out(bands.size());
  std::vector<uLongf> zlib_len(bands.size());
  for (size_t i = 0; i < bands.size(); ++i)
    zlib_out[i].resize(compressBound(uLong(p.row_bytes() * size_t(bands[i].height))));

  GrowableBuffer packet;
  PacketWriter writer(packet);
  TileEncoder encoder;
  const uint8_t format = FormatByte(p.depth, kCodingXorZlib);
  size_t coded_total = 0;
  auto code_picture = [&] {
    writer.Begin(1, 0, nullptr);
    writer.BeginTiles();
    for (size_t i = 0; i < bands.size(); ++i) {
      TileHeader h{uint8_t(i), format, 0, uint16_t(bands[i].y), uint16_t(p.width),
                   uint16_t(bands[i].height), 0};
      encoder.AppendTile(writer, h, bands[i].pixels);
    }
    writer.Finish();
    coded_total = writer.size();
  };
  auto compress_picture = [&] {
    for (size_t i = 0; i < bands.size(); ++i) {
      zlib_len[i] = uLongf(zlib_out[i].size());
      compress2(zlib_out[i].data(), &zlib_len[i], bands[i].pixels,
                uLong(p.row_bytes() * size_t(bands[i].height)), 6);
    }
  };
  code_picture();  // warm up the coder and the packet buffer
  double ours = 0, base = 0;
  BestOfBoth(rounds, code_picture, compress_picture, &ours, &base);

  // Decoding the same bands back into one picture.
  std::vector<uint8_t> picture(p.pixels.size());
  TileDecoder decoder;
  bool ok = true;
  auto decode_picture = [&] {
    for (size_t i = 0; i < bands.size(); ++i) {
      size_t offset = size_t(bands[i].pixels - p.pixels.data());
      size_t size = p.row_bytes() * size_t(bands[i].height);
      ok &= decoder.Decode(kCodingXorZlib, zlib_out[i].data(), zlib_len[i], p.width,
                           bands[i].height, p.depth, picture.data() + offset,
                           size) == TileDecodeResult::kOk;
    }
  };
  auto uncompress_picture = [&] {
    for (size_t i = 0; i < bands.size(); ++i) {
      size_t offset = size_t(bands[i].pixels - p.pixels.data());
      uLongf size = uLongf(p.row_bytes() * size_t(bands[i].height));
      uncompress(picture.data() + offset, &size, zlib_out[i].data(), zlib_len[i]);
    }
  };
  double dec = 0, unc = 0;
  BestOfBoth(rounds, decode_picture, uncompress_picture, &dec, &unc);
  ok &= picture == p.pixels;

  std::printf("%-5s %4dx%-4d %2d bit  %8.2f MB raw  %7.3f MB packet | code %7.2f ms %7.1f MB/s"
              "  compress2 %7.2f ms  ratio %.3f | decode %6.2f ms %7.1f MB/s  uncompress"
              " %6.2f ms  ratio %.3f%s\n",
              content, p.width, p.height, p.depth, mb, double(coded_total) / 1e6, ours * 1e3,
              mb / ours, base * 1e3, ours / base, dec * 1e3, mb / dec, unc * 1e3, dec / unc,
              ok ? "" : "  DECODE MISMATCH");
}

}  // namespace

int main() {
  std::printf("tile coding of key-frame bands vs zlib alone (best of 7 rounds; goal ratio <= 1.15)\n");
  const int sizes[][2] = {{1024, 768}, {1920, 1080}};
  for (const auto& s : sizes)
    for (int depth : {16, 32}) {
      Run("text", TextLike(s[0], s[1], depth));
      Run("photo", PhotoLike(s[0], s[1], depth));
    }
  return 0;
}
