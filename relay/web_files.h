// Which file of the web page's folder an HTTP request names, and its content type.
//
// Only plain names are served: letters, digits, '.', '-', '_' and '/' separating them, no
// segment starting with '.', and the file, symbolic links followed, must be a regular file
// inside the folder. Everything else is "not found", a folder included, so nothing
// outside the page and no listing is ever given away.
#pragma once

#include <string>

namespace panecast_relay {

class WebFiles {
 public:
  // `root` empty: there is no page to serve.
  explicit WebFiles(std::string root);

  // `path` is the request target without its query. True with the file to send and its
  // content type.
  bool Find(const std::string& path, std::string* file, std::string* content_type) const;

 private:
  std::string root_;  // canonical, or empty
};

// The part of a request target before '?', and the part after it.
void SplitTarget(const std::string& target, std::string* path, std::string* query);

enum class QueryLookup { kAbsent, kFound, kBadlyEscaped };

// The value of `name` in a query ("a=1&b=x%20y"), percent escapes and '+' decoded.
QueryLookup QueryValue(const std::string& query, const std::string& name, std::string* value);

}  // namespace panecast_relay
