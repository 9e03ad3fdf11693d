// Identifiers of the setup program's resources that code refers to by name. String
// texts are otherwise looked up by their number where they are used.
#pragma once

namespace installer {

// The licence agreement: code page 936 text without a terminator, CR LF line ends.
constexpr int kLicenseTextId = 150;
constexpr const char kLicenseTextType[] = "TEXT";

// "剩余空间：%s", the free-space line of the install-folder page.
constexpr unsigned kStringFreeSpace = 66;

}  // namespace installer
