/*
 * Maps request paths to files under one folder, picks their content types, and parses request
 * targets and query strings. A path must pass a character check before any file system call. It is
 * then resolved through RealPath and kept only if it is a regular file whose resolved path lies
 * inside the resolved root.
 */
#include "web_files.h"

#include <filesystem>
#include <system_error>

#include "real_path.h"

namespace panecast_relay {

namespace fs = std::filesystem;

namespace {

// Accepts "/" followed by letters, digits, '.', '-', '_' and '/', where no segment begins with '.'
// or '/': "/app/main.js" passes, while "/../x", "/.hidden" and "/a//b" fail. "/" alone passes and
// stands for index.html.
bool PlainName(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  bool segment_start = true;
  for (size_t i = 1; i < path.size(); ++i) {
    const char c = path[i];
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == '/';
    if (!allowed || (segment_start && (c == '.' || c == '/'))) return false;
    segment_start = c == '/';
  }
  return true;
}

const char* ContentType(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json" || ext == ".map") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".ico") return "image/x-icon";
  return "application/octet-stream";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& text, std::string* out) {
  std::string s;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      s += ' ';
    } else if (text[i] != '%') {
      s += text[i];
    } else {
      // A '%' needs two characters after it, so "%4" at the end fails the whole value rather than
      // passing through.
      if (i + 2 >= text.size()) return false;
      const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return false;
      s += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  *out = std::move(s);
  return true;
}

}  // namespace

WebFiles::WebFiles(std::string root) {
  std::error_code error;
  if (!root.empty()) root_ = RealPath(root, error).string();
}

bool WebFiles::Find(const std::string& path, std::string* file,
                    std::string* content_type) const {
  if (root_.empty() || !PlainName(path)) return false;
  const std::string relative = path == "/" ? "index.html" : path.substr(1);
  std::error_code error;
  const fs::path found = RealPath(fs::path(root_) / relative, error);
  if (error || !fs::is_regular_file(found, error)) return false;
  // A link inside the folder may lead out of it.
  const std::string text = found.string();
  // Besides the prefix, the next character must be a separator, so with root "/srv/web" a file at
  // "/srv/web2/x" is refused.
  if (text.compare(0, root_.size(), root_) != 0 || text.size() <= root_.size() ||
      text[root_.size()] != fs::path::preferred_separator)
    return false;
  *file = text;
  *content_type = ContentType(found);
  return true;
}

void SplitTarget(const std::string& target, std::string* path, std::string* query) {
  const size_t mark = target.find('?');
  *path = target.substr(0, mark);
  *query = mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

QueryLookup QueryValue(const std::string& query, const std::string& name, std::string* value) {
  size_t start = 0;
  // Runs while start <= size, so an empty query or a trailing '&' still yields one empty pair. The
  // first pair whose name matches wins, and a pair with no '=' gives an empty value: in
  // "a=1&token=ab%2Dc", looking up "token" finds "ab-c".
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    const size_t equals = pair.find('=');
    if (pair.substr(0, equals) == name)
      return Unescape(equals == std::string::npos ? std::string() : pair.substr(equals + 1), value)
                 ? QueryLookup::kFound
                 : QueryLookup::kBadlyEscaped;
    start = end + 1;
  }
  return QueryLookup::kAbsent;
}

}  // namespace panecast_relay
