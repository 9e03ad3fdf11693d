/*
 * Turns the reference client's command-line words and console lines into option structs and
 * commands, without touching the library or the network. ParsePresentOptions and
 * ParseAttendOptions build a local struct while an ArgumentWalker steps through the words, and
 * they return at the first option that fails. Only after every option and the required ones pass
 * do they copy that struct to `out`, so a failed parse leaves the caller's options untouched.
 * ParseConsoleCommand splits a line into a verb and numbers, and hands 'type' to ParseTyping
 * because its argument is a word.
 */
#include "client_options.h"

#include "argument_walker.h"

#include <sstream>

namespace panecast_client {

namespace {

// A leading minus parses the rest as a magnitude and negates it, so "-20" gives -20. Both signs
// are bounded by ParseNumber against 0 and 1 << 16, which keeps the result well inside int.
bool ParseSignedNumber(const std::string& text, int* out) {
  if (!text.empty() && text[0] == '-') {
    uint32_t magnitude = 0;
    if (!ParseNumber(text.substr(1), 0, 1u << 16, &magnitude)) return false;
    *out = -static_cast<int>(magnitude);
    return true;
  }
  uint32_t value = 0;
  if (!ParseNumber(text, 0, 1u << 16, &value)) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ParsePlacement(const std::string& text, WindowPlacement* out) {
  int fields[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',', start);
    // The first three fields must end at a comma and the fourth must not. "1,2,3" fails when the
    // third field finds no comma, and "1,2,3,4,5" fails when the fourth field finds one.
    if ((i < 3) != (comma != std::string::npos)) return false;
    const size_t end = comma == std::string::npos ? text.size() : comma;
    if (!ParseSignedNumber(text.substr(start, end - start), &fields[i])) return false;
    start = end + 1;
  }
  // Negative x and y are accepted, but width and height must be positive. A parsed placement
  // therefore never has the width 0 that lets the system place the window.
  if (fields[2] <= 0 || fields[3] <= 0) return false;
  *out = WindowPlacement{fields[0], fields[1], fields[2], fields[3]};
  return true;
}

// "type WORD": one word of ASCII letters and digits, each the key that writes it.
bool ParseTyping(const std::string& line, std::istringstream& words, ConsoleCommand* out,
                 std::string* error) {
  std::string text, extra;
  // `words` is already past the verb, so exactly one more word must follow.
  if (!(words >> text) || (words >> extra)) {
    *error = "'type' takes one word, not '" + line + "'";
    return false;
  }
  ConsoleCommand c;
  c.verb = ConsoleVerb::kType;
  for (const char ch : text) {
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (!letter && !(ch >= '0' && ch <= '9')) {
      *error = "'type' takes letters and digits only, not '" + text + "'";
      return false;
    }
    // The virtual key of a letter is its capital, of a digit the digit itself.
    c.numbers.push_back(uint32_t(letter ? (ch & ~0x20) : ch));
  }
  *out = c;
  return true;
}

}  // namespace

bool ParsePresentOptions(const std::vector<std::string>& args, PresentOptions* out,
                         std::string* error) {
  PresentOptions o;
  ArgumentWalker walk(args, error);
  while (!walk.Done()) {
    const std::string option = walk.Option();
    bool ok = true;
    // An option may repeat, and a later value overwrites an earlier one. The exception is
    // --share-pid, which appends.
    if (option == "--port") {
      ok = walk.Port(option, &o.port);
    } else if (option == "--listen") {
      ok = walk.Value(option, &o.listen);
      if (ok && !ParseIpv4Address(o.listen, &o.listen_address))
        ok = walk.Fail("--listen wants an IPv4 address such as 0.0.0.0 (every interface) or "
                       "192.168.1.20, not '" + o.listen + "'");
    } else if (option == "--rate") {
      ok = walk.Number(option, 1, 100, &o.rate);
    } else if (option == "--depth") {
      ok = walk.Number(option, 8, 32, &o.depth);
      // The range check alone would let 12 through; this check keeps only multiples of 8.
      if (ok && o.depth % 8) ok = walk.Fail("--depth is 8, 16, 24 or 32");
    } else if (option == "--key-interval") {
      ok = walk.Number(option, 0, 0xFFFFFFFFu, &o.key_interval);
      // Marks an explicit --key-interval, so a given 0 can be told apart from the default 0.
      o.key_interval_set = true;
    } else if (option == "--share-pid") {
      uint32_t pid = 0;
      ok = walk.Number(option, 1, 0xFFFFFFFFu, &pid);
      o.share_pids.push_back(pid);
      // Words after the first process id that are not options are taken as further ids, so
      // "--share-pid 10 20" shares two processes.
      while (ok && walk.NextIsValue()) {
        ok = walk.Number(option, 1, 0xFFFFFFFFu, &pid);
        o.share_pids.push_back(pid);
      }
    } else if (option == "--pieces") {
      o.pieces = true;
    } else if (option == "--grant" || option == "--pointer") {
      // A second --grant or --pointer fails, even a repeat of the same option.
      if (o.grant != RemoteGrant::kNone) return walk.Fail("--grant and --pointer exclude each other");
      o.grant = option == "--grant" ? RemoteGrant::kControl : RemoteGrant::kPointer;
      ok = walk.Value(option, &o.grant_id);
      if (ok && o.grant_id.size() > 512) ok = walk.Fail(option + " takes an id of at most 512 bytes");
    } else if (option == "--frames") {
      ok = walk.Number(option, 0, 0xFFFFFFFFu, &o.frames);
    } else {
      ok = walk.Fail("unknown option '" + option + "' for present");
    }
    if (!ok) return false;
  }
  // Port 0 is the unset default, so a parse without --port fails here.
  if (!o.port) return walk.Fail("present needs --port");
  *out = o;
  return true;
}

bool ParseAttendOptions(const std::vector<std::string>& args, AttendOptions* out,
                        std::string* error) {
  AttendOptions o;
  ArgumentWalker walk(args, error);
  while (!walk.Done()) {
    const std::string option = walk.Option();
    bool ok = true;
    if (option == "--host") {
      ok = walk.Value(option, &o.host);
    } else if (option == "--port") {
      ok = walk.Port(option, &o.port);
    } else if (option == "--id") {
      ok = walk.Value(option, &o.id);
      // The same 512-byte bound applies to hello ids in the frame rules.
      if (ok && o.id.size() > 512) ok = walk.Fail("--id takes at most 512 bytes");
    } else if (option == "--frames") {
      ok = walk.Number(option, 0, 0xFFFFFFFFu, &o.frames);
    } else if (option == "--dump") {
      ok = walk.Value(option, &o.dump);
    } else if (option == "--window") {
      std::string text;
      ok = walk.Value(option, &text);
      if (ok && !ParsePlacement(text, &o.window))
        ok = walk.Fail("--window wants X,Y,WIDTH,HEIGHT, not '" + text + "'");
    } else {
      ok = walk.Fail("unknown option '" + option + "' for attend");
    }
    if (!ok) return false;
  }
  if (!o.port) return walk.Fail("attend needs --port");
  if (o.id.empty()) return walk.Fail("attend needs --id");
  *out = o;
  return true;
}

bool ParseConsoleCommand(const std::string& line, bool presenter, ConsoleCommand* out,
                         std::string* error) {
  std::istringstream words(line);
  std::string verb, word;
  // An empty line leaves `verb` empty, and the line is rejected below.
  words >> verb;
  ConsoleCommand c;
  // Only the attendee types. For a presenter, "type" goes on to the number loop and is then
  // refused as an unknown verb.
  if (!presenter && verb == "type") return ParseTyping(line, words, out, error);
  while (words >> word) {
    uint32_t number = 0;
    // Every word after the verb must be a number, even for 'quit'. A 'quit' with numbers is
    // refused below.
    if (!ParseNumber(word, 0, 0xFFFFFFFFu, &number)) {
      *error = "'" + word + "' is not a number";
      return false;
    }
    c.numbers.push_back(number);
  }
  if (verb == "quit" && c.numbers.empty()) {
    c.verb = ConsoleVerb::kQuit;
  } else if (presenter && verb == "share") {
    c.verb = ConsoleVerb::kShare;
  } else if (!presenter && verb == "click" && c.numbers.size() == 2 &&
             c.numbers[0] <= 0xFFFF && c.numbers[1] <= 0xFFFF) {
    c.verb = ConsoleVerb::kClick;
  } else {
    *error = presenter ? "commands are 'share PID ...', 'share' and 'quit', not '" + line + "'"
                       : "commands are 'click X Y', 'type WORD' and 'quit', not '" + line + "'";
    return false;
  }
  *out = c;
  return true;
}

}  // namespace panecast_client
