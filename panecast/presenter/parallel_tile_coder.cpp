#include "presenter/parallel_tile_coder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "packet/failure_points.h"
#include "packet/tile_decoder.h"

namespace panecast {

namespace {

int DepthOf(const TileHeader& header) { return DepthFromCode(FormatDepthCode(header.format)); }

}  // namespace

int ParallelTileCoder::WorkersFor(unsigned cores) {
  return cores <= 1 ? 0 : int(std::min(cores, unsigned(kMaxWorkers)));
}

int ParallelTileCoder::WorkersForThisMachine() {
  return WorkersFor(std::thread::hardware_concurrency());
}

ParallelTileCoder::ParallelTileCoder(int workers) {
  workers = std::clamp(workers, 0, kMaxWorkers);
  try {
    threads_.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i) threads_.emplace_back(&ParallelTileCoder::Work, this);
  } catch (const std::exception&) {
    // Fewer threads than asked: the ones made do the work, or the capturing thread alone.
  }
  // While every worker codes a tile, the capturing thread reads the next one, and the
  // tile after it is ready to be appended.
  slot_count_ = threads_.empty() ? 1 : threads_.size() + 2;
}

ParallelTileCoder::~ParallelTileCoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

uint8_t* ParallelTileCoder::BeginTile(PacketWriter& writer, const TileHeader& header) {
  const int depth = DepthOf(header);
  const size_t size = DecodedTileSize(header.width, header.height, depth);
  size_t bound = 0;
  if (!threads_.empty()) {
    bound = TileEncoder::CodedBound(TileCoding(FormatCoding(header.format)), header.width,
                                    header.height, depth);
    if (bound == 0 || bound > SIZE_MAX - size) return nullptr;
  }
  if (size == 0) return nullptr;
  if (queued_ - appended_ == slot_count_ && !AppendOldest(writer)) return nullptr;
  Slot& slot = SlotFor(queued_);
  slot.header = header;
  slot.pixel_bytes = size;
  slot.coded_capacity = bound;
  slot.room.Clear();
  return slot.room.Extend(size + bound);
}

bool ParallelTileCoder::EndTile(PacketWriter& writer) {
  Slot& slot = SlotFor(queued_);
  if (threads_.empty()) return inline_encoder_.AppendTile(writer, slot.header, slot.pixels());
  // Asked here, in tile order, rather than by whichever worker takes the tile.
  if (FailureRequested(FailurePoint::kCoding)) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot.done = false;
    ++queued_;
  }
  work_.notify_one();
  return true;
}

bool ParallelTileCoder::AppendOldest(PacketWriter& writer) {
  Slot& slot = SlotFor(appended_);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&slot] { return slot.done; });
  }
  ++appended_;
  if (slot.coded_length == 0) return false;
  uint8_t* room = writer.BeginTile(slot.header, slot.coded_length);
  if (!room) return false;
  std::memcpy(room, slot.coded(), slot.coded_length);
  writer.EndTile(slot.coded_length);
  return true;
}

bool ParallelTileCoder::Finish(PacketWriter& writer) {
  while (appended_ < queued_) {
    if (!AppendOldest(writer)) {
      Drop();
      return false;
    }
  }
  Drop();  // nothing is outstanding: only rewinds the counts
  return true;
}

void ParallelTileCoder::Drop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (; appended_ < queued_; ++appended_) {
    Slot& slot = SlotFor(appended_);
    done_.wait(lock, [&slot] { return slot.done; });
  }
  // Every worker is idle: the counts start again from nothing, so they never wrap.
  queued_ = taken_ = appended_ = 0;
}

void ParallelTileCoder::Work() {
  TileEncoder encoder;  // one deflate stream per worker, kept from tile to tile
  encoder.PrepareDeflate();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || taken_ < queued_; });
    if (stopping_) return;
    Slot& slot = SlotFor(taken_++);
    lock.unlock();
    const TileHeader& h = slot.header;
    slot.coded_length = encoder.EncodeWithoutFailurePoint(
        TileCoding(FormatCoding(h.format)), slot.pixels(), h.width, h.height, DepthOf(h),
        slot.coded(), slot.coded_capacity);
    lock.lock();
    slot.done = true;
    done_.notify_one();
  }
}

}  // namespace panecast
