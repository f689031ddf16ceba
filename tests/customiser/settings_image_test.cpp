// The settings block inside the built TORV.EXE: at its file offset, with the
// defaults, and still there after strip and after cmake --install.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "read_file.h"
#include "scenario.h"
#include "settings/settings_block.h"

namespace fs = std::filesystem;

namespace {

// The block and its signature as the program file must hold them.
std::string expected_image() {
    settings_load();
    std::string image(reinterpret_cast<const char*>(&settings_block), sizeof settings_block);
    return image + std::string(settings_signature, settings_signature_size);
}

std::string image_in(const std::string& file) {
    std::string content = read_file(file);
    if (content.size() < 40480 + 354) return "";
    return content.substr(40480, 354);
}

TEST(settings_image, lies_at_file_offset_40480_of_the_built_program_with_the_defaults) {
    std::string image = image_in(TORV_EXE_PATH);
    ASSERT_EQ(image.size(), 354u);
    EXPECT_TRUE(image == expected_image());
    // The banner and hint words name texts of the program.
    EXPECT_NE(std::string(program_text(settings_block.title_banner)).find("TORV"), std::string::npos);
}

TEST(settings_image, strip_keeps_it) {
    if (std::system("strip --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "strip is not installed";
    scratch_directory dir;
    std::string stripped = dir.at("TORV.EXE");
    std::string command = "strip -o '" + stripped + "' '" + TORV_EXE_PATH + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_LT(fs::file_size(stripped), fs::file_size(TORV_EXE_PATH));
    EXPECT_TRUE(image_in(stripped) == expected_image());
}

TEST(settings_image, cmake_install_keeps_it) {
    scratch_directory dir;
    std::string command = std::string("'") + TORV_CMAKE_COMMAND + "' --install '" + TORV_BINARY_DIR +
                          "' --prefix '" + dir.path() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string installed = dir.at("bin/TORV.EXE");
    ASSERT_TRUE(fs::exists(installed));
    EXPECT_TRUE(image_in(installed) == expected_image());
    command = std::string("'") + TORV_CMAKE_COMMAND + "' --install '" + TORV_BINARY_DIR + "' --prefix '" +
              dir.at("stripped") + "' --strip >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(image_in(dir.at("stripped/bin/TORV.EXE")) == expected_image());
}

}  // namespace
