// Tile coding of a key frame's bands, on the bands the presenter cuts a screen into (16
// of height / 16 rows, and a 17th with the rows left over).
//
// 1. Against zlib alone on the same bytes: each band is coded as a tile straight into a
//    share packet; the baseline is compress2 level 6 on every band into a buffer of its
//    own. Decoding the tiles is set against uncompress likewise. Prints milliseconds per
//    picture (best of several rounds), MB/s of raw pixels, and the ratio to the baseline
//    (goal: at most 1.15). After the timed rounds the packet's tiles are decoded with the
//    project's decoder and compared with the picture.
// 2. One thread against the presenter's worker threads: a key frame's tiles handed to the
//    tile coder as the capture hands them (pixels read into the coder's room), coded on
//    the calling thread or on one worker per core. Prints wall time per key frame and the
//    ratio parallel / one thread (goal: at most 0.6 on two cores); after the timed rounds
//    the two packets must be identical and decode to the picture.
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "packet/packet_reader.h"
#include "packet/packet_writer.h"
#include "packet/tile_decoder.h"
#include "presenter/parallel_tile_coder.h"
#include "presenter/screen_bands.h"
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

std::vector<Band> Bands(const Picture& p) {
  std::vector<Band> bands;
  const ScreenBands rows(p.height);
  for (int b = 0; b < rows.count(); ++b) {
    // Bottom-up rows: screen rows top .. bottom - 1 start at DIB row height - bottom.
    const size_t dib_row = size_t(p.height - rows[b].bottom);
    bands.push_back({p.pixels.data() + dib_row * p.row_bytes(), rows[b].top,
                     rows[b].bottom - rows[b].top});
  }
  return bands;
}

TileHeader BandHeader(const Picture& p, const std::vector<Band>& bands, size_t i) {
  return TileHeader{uint8_t(i), FormatByte(p.depth, kCodingXorZlib), 0, uint16_t(bands[i].y),
                    uint16_t(p.width), uint16_t(bands[i].height), 0};
}

// Whether the packet's tiles, decoded by the project's decoder into a black picture,
// give the picture back.
bool PacketDecodesTo(const uint8_t* packet, size_t length, const Picture& p) {
  PacketView view;
  if (!ParsePacket(packet, length, &view) || !view.section(kSectionTiles)) return false;
  std::vector<uint8_t> picture(p.pixels.size(), 0);
  TileDecoder decoder;
  TileReader tiles(view.section(kSectionTiles));
  TileHeader h;
  const uint8_t* data;
  while (tiles.Next(&h, &data)) {
    if (h.x != 0 || h.width != p.width || h.y + h.height > p.height) return false;
    const size_t offset = size_t(p.height - h.y - h.height) * p.row_bytes();
    if (decoder.Decode(FormatCoding(h.format), data, h.data_length, h.width, h.height, p.depth,
                       picture.data() + offset,
                       size_t(h.height) * p.row_bytes()) != TileDecodeResult::kOk)
      return false;
  }
  return tiles.ok() && picture == p.pixels;
}

void RunAgainstZlib(const char* content, const Picture& p) {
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
  auto code_picture = [&] {
    writer.Begin(1, 0, nullptr);
    writer.BeginTiles();
    for (size_t i = 0; i < bands.size(); ++i)
      encoder.AppendTile(writer, BandHeader(p, bands, i), bands[i].pixels);
    writer.Finish();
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
  auto decode_picture = [&] {
    for (size_t i = 0; i < bands.size(); ++i) {
      size_t offset = size_t(bands[i].pixels - p.pixels.data());
      size_t size = p.row_bytes() * size_t(bands[i].height);
      decoder.Decode(kCodingXorZlib, zlib_out[i].data(), zlib_len[i], p.width, bands[i].height,
                     p.depth, picture.data() + offset, size);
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
  const bool ok = PacketDecodesTo(writer.data(), writer.size(), p);

  std::printf("%-5s %4dx%-4d %2d bit %2zu bands %6.2f MB raw %6.3f MB packet | code %7.2f ms"
              " %6.1f MB/s  compress2 %7.2f ms  ratio %.3f | decode %6.2f ms %7.1f MB/s"
              "  uncompress %6.2f ms  ratio %.3f%s\n",
              content, p.width, p.height, p.depth, bands.size(), mb,
              double(writer.size()) / 1e6, ours * 1e3, mb / ours, base * 1e3, ours / base,
              dec * 1e3, mb / dec, unc * 1e3, dec / unc, ok ? "" : "  DECODE MISMATCH");
}

void RunParallel(const char* content, const Picture& p, int workers) {
  std::vector<Band> bands = Bands(p);
  const int rounds = 11;  // more than above: the workers feel the machine's other load
  ParallelTileCoder one_thread(0), parallel(workers);
  GrowableBuffer packet_one, packet_parallel;
  PacketWriter writer_one(packet_one), writer_parallel(packet_parallel);
  auto key_frame = [&](ParallelTileCoder& coder, PacketWriter& writer) {
    writer.Begin(1, 0, nullptr);
    writer.BeginTiles();
    for (size_t i = 0; i < bands.size(); ++i) {
      const size_t size = size_t(bands[i].height) * p.row_bytes();
      uint8_t* room = coder.BeginTile(writer, BandHeader(p, bands, i));
      if (!room) break;
      std::memcpy(room, bands[i].pixels, size);  // as the capture reads a tile's pixels
      if (!coder.EndTile(writer)) break;
    }
    coder.Finish(writer);
    writer.Finish();
  };
  auto code_one = [&] { key_frame(one_thread, writer_one); };
  auto code_parallel = [&] { key_frame(parallel, writer_parallel); };
  code_one();  // warm up the coders' streams, slots and packets
  code_parallel();
  double one = 0, par = 0;
  BestOfBoth(rounds, code_one, code_parallel, &one, &par);
  const bool identical = writer_one.ok() && writer_one.size() == writer_parallel.size() &&
                         std::memcmp(writer_one.data(), writer_parallel.data(),
                                     writer_one.size()) == 0;
  const bool decoded = PacketDecodesTo(writer_parallel.data(), writer_parallel.size(), p);
  std::printf("%-5s %4dx%-4d %2d bit %2zu bands | one thread %7.2f ms  %d workers %7.2f ms"
              "  ratio %.3f | %s%s\n",
              content, p.width, p.height, p.depth, bands.size(), one * 1e3,
              parallel.workers(), par * 1e3, par / one,
              identical ? "identical bytes" : "BYTES DIFFER", decoded ? "" : ", DECODE MISMATCH");
}

}  // namespace

int main() {
  std::printf("tile coding of key-frame bands vs zlib alone (best of 7 rounds; goal ratio <= 1.15)\n");
  const int sizes[][2] = {{1024, 768}, {1920, 1080}};
  for (const auto& s : sizes)
    for (int depth : {16, 24, 32}) {
      RunAgainstZlib("text", TextLike(s[0], s[1], depth));
      RunAgainstZlib("photo", PhotoLike(s[0], s[1], depth));
    }
  const int workers = ParallelTileCoder::WorkersForThisMachine();
  std::printf("\nkey-frame coding wall time, one thread vs the presenter's workers (%u cores;"
              " best of 11 rounds; goal ratio <= 0.6 on two cores)\n",
              std::thread::hardware_concurrency());
  for (int depth : {16, 24, 32}) {
    RunParallel("text", TextLike(1920, 1080, depth), workers);
    RunParallel("photo", PhotoLike(1920, 1080, depth), workers);
  }
  return 0;
}
