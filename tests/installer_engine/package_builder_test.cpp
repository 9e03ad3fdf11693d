/*
 * Checks the package builder on small images held in memory. A description text is first read into
 * InstallSettings. build_setup_program then patches the pair around the single marker and appends
 * tables, which parse_package_tables reads back with the file table after them. The builder must
 * refuse an image with no marker pair or with two pairs, and an image it has already built once. A
 * description line it cannot parse must be reported by its line number.
 */
#include "package_builder.h"

#include <gtest/gtest.h>

#include "engine/field_cursor.h"
#include "engine/package_format.h"

using installer::InstallSettings;

namespace {

// A stand-in program image: 256 bytes with the StubConfig words at `pair`.
std::vector<uint8_t> image_with_marker_at(std::initializer_list<size_t> pairs) {
  // Filling with 0x90 leaves no marker except where pairs puts one, and the 256-byte size is the
  // offset the builder later writes.
  std::vector<uint8_t> image(256, 0x90);
  for (size_t pair : pairs) {
    // Each pair is the marker word followed by a zero word.
    installer::store_u32(image.data() + pair, installer::kSetupMarker);
    installer::store_u32(image.data() + pair + 4, 0);
  }
  return image;
}

TEST(PackageBuilder, PatchesTheStubWordsAndAppendsAReadablePackage) {
  InstallSettings product;
  std::string error;
  ASSERT_TRUE(package_builder::read_description(
      "# product\nproduct_name = Panecast\nrequired_space = 42\nstart_menu = P | p.exe\n", product,
      error))
      << error;
  std::vector<uint8_t> image = image_with_marker_at({3, 64});  // 3: unaligned, not the pair
  ASSERT_TRUE(package_builder::build_setup_program(image, product, {{"p.exe", {'M', 'Z'}}}, true, error))
      << error;
  // The package starts right after the 256-byte image, so the word after the marker at 64 (offset
  // 68) must read 256. The byte at 72 carries the true argument.
  EXPECT_EQ(installer::load_u32(image.data() + 68), 256u);
  EXPECT_EQ(image[72], 1) << "show_server_page";

  InstallSettings read;
  uint32_t tables = 0;
  // tables receives the length of the tables, so the file count follows at 256 + tables. "%s" is
  // the format for the uninstall entry's name.
  ASSERT_TRUE(installer::parse_package_tables(image.data() + 256, image.size() - 256, "%s", read,
                                              tables));
  EXPECT_STREQ(read.product_name, "Panecast");
  EXPECT_EQ(read.required_space, 42u);
  ASSERT_EQ(read.start_menu_icons.size(), 1u);
  EXPECT_STREQ(read.start_menu_icons[0].target, "p.exe");
  EXPECT_EQ(installer::load_u32(image.data() + 256 + tables), 1u) << "file count";
}

TEST(PackageBuilder, RefusesImagesWithoutOneFreeMarker) {
  InstallSettings product;
  std::string error;
  // Each image is a copy, so no case changes the next one. Both no marker and two markers must
  // fail.
  for (auto image : {image_with_marker_at({}), image_with_marker_at({16, 128})}) {
    EXPECT_FALSE(package_builder::build_setup_program(image, product, {}, false, error));
  }
  std::vector<uint8_t> built = image_with_marker_at({16});
  ASSERT_TRUE(package_builder::build_setup_program(built, product, {}, false, error)) << error;
  // The first build put 256 where the zero after the marker stood, so the same buffer no longer
  // qualifies.
  EXPECT_FALSE(package_builder::build_setup_program(built, product, {}, false, error))
      << "a setup program already carrying a package";
}

TEST(PackageBuilder, RefusesDescriptionsItDoesNotUnderstand) {
  for (const char* text : {"colour = blue\n", "product_name\n", "menu = no bar\n",
                           "required_space = 12kB\n", "required_space = 4294967296\n",
                           "version = 0123456789012345678901234567890123456789\n"}) {
    InstallSettings product;
    std::string error;
    EXPECT_FALSE(package_builder::read_description(text, product, error)) << text;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
}

}  // namespace
