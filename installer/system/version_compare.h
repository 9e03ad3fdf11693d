// Comparison of an installed product's version text with the package's.
#pragma once

namespace installer {

// Compares the version keys of two texts: each key is the run of digits and dots that
// starts at the text's first ASCII digit (empty when there is none). Keys compare as
// text, byte by byte, so "9.0" is above "10.0"; a key that is a prefix of the other is
// smaller. Returns -1, 0 or +1 for `earlier` below, equal to or above `package`.
// Null texts count as texts without a digit.
int compare_versions(const char* earlier, const char* package);

}  // namespace installer
