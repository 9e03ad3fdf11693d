// Command-line words taken as option/value pairs, shared by the reference client and the
// relay so that both refuse a bad value with the same kind of one-line message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panecast_client {

// Whole decimal numbers only: "12x", "-1" and "" are refused, as is anything outside
// [min, max].
bool ParseNumber(const std::string& text, uint32_t min, uint32_t max, uint32_t* out);

// A dotted IPv4 address of four decimal numbers up to 255 ("0.0.0.0", "192.168.1.20"),
// in host byte order; host names and shortened forms are refused.
bool ParseIpv4Address(const std::string& text, uint32_t* out);

// Walks the words as option/value pairs; each getter returns false, with the message in
// `error`, for a missing or bad value.
class ArgumentWalker {
 public:
  ArgumentWalker(const std::vector<std::string>& args, std::string* error)
      : args_(args), error_(error) {}

  bool Done() const { return next_ >= args_.size(); }
  const std::string& Option() { return args_[next_++]; }
  bool NextIsValue() const { return next_ < args_.size() && args_[next_].compare(0, 2, "--") != 0; }

  bool Value(const std::string& option, std::string* value);
  bool Number(const std::string& option, uint32_t min, uint32_t max, uint32_t* out);
  bool Port(const std::string& option, uint16_t* port);
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

 private:
  const std::vector<std::string>& args_;
  std::string* error_;
  size_t next_ = 0;
};

}  // namespace panecast_client
