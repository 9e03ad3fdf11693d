/*
 * Cuts a digit-and-dot key out of each version text and compares the two keys byte by byte.
 */
#include "system/version_compare.h"

namespace installer {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The key of a version text: [first, last) inside the text.
struct VersionKey {
  const char* first;
  const char* last;
};

VersionKey KeyOf(const char* text) {
  if (!text) return {"", ""};
  const char* p = text;
  while (*p && !IsDigit(*p)) ++p;
  const char* end = p;
  while (IsDigit(*end) || *end == '.') ++end;
  return {p, end};
}

}  // namespace

int compare_versions(const char* earlier, const char* package) {
  VersionKey a = KeyOf(earlier);
  VersionKey b = KeyOf(package);
  // For example, "1.10" against "1.9": at the third byte '1' < '9', so the result is -1.
  for (; a.first != a.last && b.first != b.last; ++a.first, ++b.first) {
    if (*a.first != *b.first) return *a.first < *b.first ? -1 : 1;
  }
  if (a.first == a.last && b.first == b.last) return 0;
  // The shorter key is smaller, so "1.2" is below "1.2.1".
  return a.first == a.last ? -1 : 1;
}

}  // namespace installer
