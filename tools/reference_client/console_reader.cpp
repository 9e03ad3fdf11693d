#include "console_reader.h"

#include <cstdio>
#include <deque>

namespace panecast_client {

namespace {

// Longer lines are cut here; no command is anywhere near this long.
constexpr size_t kLongestLine = 1024;

}  // namespace

struct ConsoleReader::Shared {
  CRITICAL_SECTION lock;
  HANDLE ready = nullptr;  // manual-reset: set while `lines` is not empty
  std::deque<std::string> lines;

  Shared() { InitializeCriticalSection(&lock); }
  ~Shared() {
    DeleteCriticalSection(&lock);
    if (ready) CloseHandle(ready);
  }
};

namespace {

DWORD WINAPI ReadLines(void* parameter) {
  std::unique_ptr<std::shared_ptr<ConsoleReader::Shared>> owner(
      static_cast<std::shared_ptr<ConsoleReader::Shared>*>(parameter));
  ConsoleReader::Shared& shared = **owner;
  std::string line;
  for (int c; (c = std::getchar()) != EOF;) {
    if (c != '\n') {
      if (c != '\r' && line.size() < kLongestLine) line += static_cast<char>(c);
      continue;
    }
    EnterCriticalSection(&shared.lock);
    shared.lines.push_back(line);
    SetEvent(shared.ready);
    LeaveCriticalSection(&shared.lock);
    line.clear();
  }
  return 0;
}

}  // namespace

ConsoleReader::ConsoleReader() : shared_(std::make_shared<Shared>()) {
  shared_->ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!shared_->ready) return;
  auto* owner = new std::shared_ptr<Shared>(shared_);
  HANDLE thread = CreateThread(nullptr, 0, ReadLines, owner, 0, nullptr);
  if (!thread) {
    delete owner;
    CloseHandle(shared_->ready);
    shared_->ready = nullptr;
    return;
  }
  CloseHandle(thread);
}

// The thread keeps its share of the state; a read it is blocked in ends with the process.
ConsoleReader::~ConsoleReader() = default;

HANDLE ConsoleReader::event() const { return shared_->ready; }

bool ConsoleReader::Next(std::string* line) {
  if (!shared_->ready) return false;
  EnterCriticalSection(&shared_->lock);
  const bool found = !shared_->lines.empty();
  if (found) {
    *line = std::move(shared_->lines.front());
    shared_->lines.pop_front();
  }
  if (shared_->lines.empty()) ResetEvent(shared_->ready);
  LeaveCriticalSection(&shared_->lock);
  return found;
}

}  // namespace panecast_client
