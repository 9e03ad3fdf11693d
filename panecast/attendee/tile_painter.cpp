#include "attendee/tile_painter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "packet/packet_layout.h"

namespace panecast {

namespace {

// Each 5-bit channel goes to the top of its byte with its top bits repeated below, so
// that 0x1F is full intensity. Every bit of the result copies one bit of the 5-5-5 pixel,
// so the widening is linear over XOR: a difference widened and XORed on gives the same
// pixel as the widened new value.
constexpr uint32_t Widen555(uint32_t v) {
  const uint32_t top = ((v & 0x7C00u) << 9) | ((v & 0x03E0u) << 6) | ((v & 0x001Fu) << 3);
  return top | ((top >> 5) & 0x00070707u);
}

// DIB pixels are little-endian, like the hosts the library runs on: loaded whole, they
// let the compiler work on several at once, which byte-by-byte loads do not.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are loaded in host order");
template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// Each source reads pixel i of a row that starts at the first pixel to paint.
struct Pixel32 {
  static uint32_t At(const uint8_t* row, size_t i, const uint32_t*) {
    return Load<uint32_t>(row + 4 * i) & 0x00FFFFFFu;
  }
};
struct Pixel24 {
  static uint32_t At(const uint8_t* row, size_t i, const uint32_t*) {
    return uint32_t(row[3 * i]) | (uint32_t(row[3 * i + 1]) << 8) |
           (uint32_t(row[3 * i + 2]) << 16);
  }
};
struct Pixel16 {
  static uint32_t At(const uint8_t* row, size_t i, const uint32_t*) {
    return Widen555(Load<uint16_t>(row + 2 * i));
  }
};
struct Pixel8 {
  static uint32_t At(const uint8_t* row, size_t i, const uint32_t* palette) {
    return palette[row[i]] & 0x00FFFFFFu;
  }
};

// Where a row's pixels go: the surface, and the mirror too when there is one. The
// pixel is stored in both while it is at hand, rather than copied over again later.
template <bool kMirror>
struct RowTarget {
  uint32_t* __restrict dst;
  uint32_t* __restrict mirror;
  template <bool kXor>
  void Put(size_t i, uint32_t v) const {
    const uint32_t result = kXor ? dst[i] ^ v : v;
    dst[i] = result;
    if (kMirror) mirror[i] = result;
  }
};

// One row, kept simple enough for the compiler to do several pixels per step.
template <typename Source, bool kXor, bool kMirror>
void PaintRow(RowTarget<kMirror> to, const uint8_t* __restrict src, size_t count,
              const uint32_t* palette) {
  for (size_t i = 0; i < count; ++i) to.template Put<kXor>(i, Source::At(src, i, palette));
}

#if defined(__i386__) || defined(__x86_64__)
// Rows in the 16-byte vector registers of every x86 processor since the Pentium 4. The
// 32-bit build is for processors without them too, so it asks the processor before using
// them; the 64-bit one always has them.
#define PANECAST_VECTOR_ROWS 1
#define PANECAST_SSE2 __attribute__((target("sse2")))

bool HasVectorRegisters() {
#if defined(__x86_64__)
  return true;
#else
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
  }();
  return has;
#endif
}

// Each kind of source turns one 16-byte load into kVectors vectors of kPixels pixels; the
// load reaches kReach pixels into the row, and its first kBytes bytes are the kPixels.
struct Vector32 {
  using Pixel = Pixel32;
  static constexpr size_t kPixels = 4, kReach = 4, kBytes = 16, kVectors = 1;
  PANECAST_SSE2 static void Widen(__m128i v, __m128i* out) {
    out[0] = _mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF));
  }
};
struct Vector24 {
  using Pixel = Pixel24;
  static constexpr size_t kPixels = 4, kReach = 6, kBytes = 12, kVectors = 1;
  PANECAST_SSE2 static void Widen(__m128i v, __m128i* out) {
    // Bytes 0-7 and 6-13 side by side; each eight hold two pixels, the second moved up a
    // byte to start the upper half.
    const __m128i pairs = _mm_unpacklo_epi64(v, _mm_srli_si128(v, 6));
    out[0] = _mm_or_si128(_mm_and_si128(pairs, _mm_set1_epi64x(0x00FFFFFF)),
                          _mm_and_si128(_mm_slli_epi64(pairs, 8),
                                        _mm_set1_epi64x(0x00FFFFFF00000000)));
  }
};
struct Vector16 {
  using Pixel = Pixel16;
  static constexpr size_t kPixels = 8, kReach = 8, kBytes = 16, kVectors = 2;
  PANECAST_SSE2 static void Widen(__m128i v, __m128i* out) {
    // A channel c of five bits becomes (c << 3) | (c >> 2), which is c * 8.25 rounded
    // down: one multiply of the channel where it lies, keeping the high or low half.
    const __m128i blue = _mm_mulhi_epu16(_mm_slli_epi16(v, 11), _mm_set1_epi16(0x0108));
    const __m128i green = _mm_and_si128(
        _mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi16(0x03E0)), _mm_set1_epi16(66)),
        _mm_set1_epi16(int16_t(0xFF00)));
    const __m128i red =
        _mm_mulhi_epu16(_mm_and_si128(v, _mm_set1_epi16(0x7C00)), _mm_set1_epi16(0x0210));
    const __m128i blue_green = _mm_or_si128(blue, green);
    out[0] = _mm_unpacklo_epi16(blue_green, red);
    out[1] = _mm_unpackhi_epi16(blue_green, red);
  }
};

template <typename Source>
struct VectorOf {
  using type = void;
};
template <>
struct VectorOf<Pixel32> {
  using type = Vector32;
};
template <>
struct VectorOf<Pixel24> {
  using type = Vector24;
};
template <>
struct VectorOf<Pixel16> {
  using type = Vector16;
};

// A streamed pixel goes around the cache, like the vectors it lines up with: a line
// written both ways costs more than either.
template <typename Pixel, bool kMirror>
PANECAST_SSE2 void StreamPixel(RowTarget<kMirror> to, size_t i, const uint8_t* row) {
  const int v = int(Pixel::At(row, i, nullptr));
  _mm_stream_si32(reinterpret_cast<int*>(to.dst + i), v);
  if (kMirror) _mm_stream_si32(reinterpret_cast<int*>(to.mirror + i), v);
}

// One step of a row: kLoads loads of the source from pixel i on, painted. A difference is
// mostly zeros, where nothing changes: when every byte loaded is zero, the widening and
// the surface's stores are skipped. Bytes loaded past the step's pixels take part in that
// test too, which at worst paints a step it could have skipped.
template <typename Vector, bool kXor, bool kMirror, bool kStream, size_t kLoads>
PANECAST_SSE2 inline void PaintStep(RowTarget<kMirror> to, const uint8_t* __restrict src,
                                    size_t i) {
  constexpr size_t kPixelBytes = Vector::kBytes / Vector::kPixels;
  constexpr size_t kOut = kLoads * Vector::kVectors;
  __m128i v[kLoads];
  __m128i any = _mm_setzero_si128();
  for (size_t k = 0; k < kLoads; ++k) {
    v[k] = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(src + (i + k * Vector::kPixels) * kPixelBytes));
    any = _mm_or_si128(any, v[k]);
  }
  __m128i* dst = reinterpret_cast<__m128i*>(to.dst + i);
  __m128i* mirror = reinterpret_cast<__m128i*>(kMirror ? to.mirror + i : nullptr);
  if (kXor && _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF) {
    if (kMirror)
      for (size_t k = 0; k < kOut; ++k) _mm_storeu_si128(mirror + k, _mm_loadu_si128(dst + k));
    return;
  }
  __m128i pixels[kOut];
  for (size_t k = 0; k < kLoads; ++k) Vector::Widen(v[k], pixels + k * Vector::kVectors);
  for (size_t k = 0; k < kOut; ++k) {
    if (kXor) pixels[k] = _mm_xor_si128(pixels[k], _mm_loadu_si128(dst + k));
    if (kStream) {
      _mm_stream_si128(dst + k, pixels[k]);
      if (kMirror) _mm_stream_si128(mirror + k, pixels[k]);
    } else {
      _mm_storeu_si128(dst + k, pixels[k]);
      if (kMirror) _mm_storeu_si128(mirror + k, pixels[k]);
    }
  }
}

// Paints the row in steps of two loads, then one, as far as the loads allow, and returns
// how many pixels it painted. Streamed, the surfaces' lines are written around the cache,
// single pixels up to the first 16-byte boundary of the surface and after the last step
// too, so the whole row is painted; the mirror must then lie on the same boundaries.
template <typename Vector, bool kXor, bool kMirror, bool kStream>
PANECAST_SSE2 size_t PaintRowVector(RowTarget<kMirror> to, const uint8_t* __restrict src,
                                    size_t count) {
  using Pixel = typename Vector::Pixel;
  static_assert(!(kStream && kXor), "differences are read back, so they stay in the cache");
  size_t i = 0;
  if (kStream)
    for (; i < count && uintptr_t(to.dst + i) % 16 != 0; ++i) StreamPixel<Pixel>(to, i, src);
  for (; i + Vector::kPixels + Vector::kReach <= count; i += 2 * Vector::kPixels)
    PaintStep<Vector, kXor, kMirror, kStream, 2>(to, src, i);
  for (; i + Vector::kReach <= count; i += Vector::kPixels)
    PaintStep<Vector, kXor, kMirror, kStream, 1>(to, src, i);
  if (kStream)
    for (; i < count; ++i) StreamPixel<Pixel>(to, i, src);
  return i;
}

// Streamed stores reach memory in no set order; this puts them before all that follows.
PANECAST_SSE2 void EndStreaming() { _mm_sfence(); }

// Painting that replaces at least this many pixels, mirror and all, streams them: a key
// frame's megabytes would only push out of the cache what is in it, pixels of its own
// included. Without a mirror the pixels are copied to the display surface next, so they
// are better kept at hand.
constexpr size_t kStreamedPixels = size_t(1) << 16;
#endif

template <typename Source, bool kXor, bool kMirror>
void PaintRows(PixelPicture& surface, PixelPicture* mirror, const ScreenRect& area, int x, int y,
               const DibImage& tile) {
  const size_t row_bytes = DibRowBytes(tile.width, tile.bits_per_pixel);
  const size_t first = size_t(area.left - x) * size_t(tile.bits_per_pixel) / 8;
  const size_t count = size_t(area.right - area.left);
#if defined(PANECAST_VECTOR_ROWS)
  using Vector = typename VectorOf<Source>::type;
  const bool vectors = !std::is_void_v<Vector> && HasVectorRegisters();
  constexpr bool kMayStream = !kXor && kMirror;
  const bool stream =
      kMayStream && vectors && count * size_t(area.bottom - area.top) >= kStreamedPixels;
#endif
  for (int32_t sy = area.top; sy < area.bottom; ++sy) {
    // Bottom-up rows: the tile's top row is its last.
    const uint8_t* src = tile.pixels + size_t(tile.height - 1 - (sy - y)) * row_bytes + first;
    RowTarget<kMirror> to = {surface.row(sy) + area.left,
                             kMirror ? mirror->row(sy) + area.left : nullptr};
    size_t done = 0;
#if defined(PANECAST_VECTOR_ROWS)
    if constexpr (!std::is_void_v<Vector>) {
      if (stream && (uintptr_t(to.dst) - uintptr_t(to.mirror)) % 16 == 0)
        done = PaintRowVector<Vector, kXor, kMirror, kMayStream>(to, src, count);
      else if (vectors)
        done = PaintRowVector<Vector, kXor, kMirror, false>(to, src, count);
      src += done * size_t(tile.bits_per_pixel) / 8;
      to.dst += done;
      if (kMirror) to.mirror += done;
    }
#endif
    PaintRow<Source, kXor, kMirror>(to, src, count - done, tile.palette);
  }
#if defined(PANECAST_VECTOR_ROWS)
  if (stream) EndStreaming();
#endif
}

template <typename Source, bool kXor>
void PaintRows(PixelPicture& surface, PixelPicture* mirror, const ScreenRect& area, int x, int y,
               const DibImage& tile) {
  if (mirror)
    PaintRows<Source, kXor, true>(surface, mirror, area, x, y, tile);
  else
    PaintRows<Source, kXor, false>(surface, nullptr, area, x, y, tile);
}

template <typename Source>
void Paint(PixelPicture& surface, PixelPicture* mirror, const ScreenRect& area, int x, int y,
           const DibImage& tile, bool by_xor) {
  if (by_xor)
    PaintRows<Source, true>(surface, mirror, area, x, y, tile);
  else
    PaintRows<Source, false>(surface, mirror, area, x, y, tile);
}

}  // namespace

void PaintTile(PixelPicture& surface, PixelPicture* mirror, int x, int y, const DibImage& tile,
               bool by_xor) {
  const ScreenRect area = surface.Clip({x, y, x + tile.width, y + tile.height});
  if (area.empty() || !tile.pixels) return;
  switch (tile.bits_per_pixel) {
    case 32: Paint<Pixel32>(surface, mirror, area, x, y, tile, by_xor); break;
    case 24: Paint<Pixel24>(surface, mirror, area, x, y, tile, by_xor); break;
    case 16: Paint<Pixel16>(surface, mirror, area, x, y, tile, by_xor); break;
    case 8:
      // Palette indices are never differences.
      if (tile.palette) Paint<Pixel8>(surface, mirror, area, x, y, tile, false);
      break;
  }
}

}  // namespace panecast
