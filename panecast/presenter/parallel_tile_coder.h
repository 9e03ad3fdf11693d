// Codes a packet's tiles on worker threads and appends them to the packet in the order
// they were handed over, so that the packet is byte for byte what one thread codes.
//
// The capturing thread asks for room for a tile's pixels, reads them into it and hands
// the tile over; a worker compresses it into a slot of its own. The slots form a small
// ring: when every slot is busy, the capturing thread waits for the oldest tile and
// appends it, so reading the next tiles overlaps coding the earlier ones. With no
// workers (a one-core machine) every tile is coded at once on the capturing thread,
// straight into the packet.
//
// Threads and slots are made once; once every slot has held the largest tile of a
// stream, coding further packets allocates nothing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "packet/growable_buffer.h"
#include "packet/packet_layout.h"
#include "packet/packet_writer.h"
#include "presenter/tile_encoder.h"

namespace panecast {

class ParallelTileCoder {
 public:
  static constexpr int kMaxWorkers = 4;

  // One worker per core up to kMaxWorkers, none on a machine with one core: there the
  // capturing thread codes as fast as any worker could.
  static int WorkersFor(unsigned cores);
  static int WorkersForThisMachine();

  // Starts up to `workers` threads (fewer when the system refuses more).
  explicit ParallelTileCoder(int workers = WorkersForThisMachine());
  ~ParallelTileCoder();
  ParallelTileCoder(const ParallelTileCoder&) = delete;
  ParallelTileCoder& operator=(const ParallelTileCoder&) = delete;

  int workers() const { return int(threads_.size()); }

  // Begins a tile for `writer`'s open tile section: room for its pixels, a bottom-up DIB
  // of header.width x header.height at the depth of header.format, valid until EndTile.
  // Null when memory runs out, the tile cannot be coded, or an earlier tile, appended
  // now to make room, could not be coded or taken by the packet.
  uint8_t* BeginTile(PacketWriter& writer, const TileHeader& header);
  // Codes the tile begun last with the coding of its format, at once or on a worker.
  // False when it cannot be coded, or the packet cannot take it.
  bool EndTile(PacketWriter& writer);
  // Appends every tile handed over and not yet appended, in order. False when one of
  // them could not be coded or taken; the others are then dropped.
  bool Finish(PacketWriter& writer);
  // Waits for the tiles being coded and forgets them, for a packet given up part-way.
  void Drop();

 private:
  // A tile's pixels and, with workers, room for its coded form after them: one buffer,
  // so that a tile asks for memory once, as it does when coded straight into the packet.
  struct Slot {
    TileHeader header{};
    GrowableBuffer room{64 * 1024};
    size_t pixel_bytes = 0;
    size_t coded_capacity = 0;
    size_t coded_length = 0;
    bool done = false;  // guarded by mutex_
    const uint8_t* pixels() const { return room.data(); }
    uint8_t* coded() { return room.data() + pixel_bytes; }
  };

  Slot& SlotFor(size_t tile) { return slots_[tile % slot_count_]; }
  // Waits for the oldest tile handed over and appends it; false as for Finish.
  bool AppendOldest(PacketWriter& writer);
  void Work();

  TileEncoder inline_encoder_;  // codes every tile when there are no workers
  size_t slot_count_ = 1;
  Slot slots_[kMaxWorkers + 2];
  // Tiles counted from the last time nothing was outstanding: handed to the workers,
  // taken by a worker, and appended or dropped.
  size_t queued_ = 0;
  size_t taken_ = 0;
  size_t appended_ = 0;

  std::mutex mutex_;
  std::condition_variable work_;  // a tile was queued, or the workers are to stop
  std::condition_variable done_;  // a worker finished a tile
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace panecast
