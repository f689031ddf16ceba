// The catenation engine over real files: the end-of-file mark in text and
// binary mode, new and existing targets, and every way out, a short write
// on a disk that filled up included.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "errors/error_codes.h"
#include "fileops/catenation.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "tests/host/dos_fixture.h"

namespace {

using namespace dos_test;
namespace faults = host::dos::faults;

constexpr uint8_t critical_vector = 0x24;
constexpr int text = 0;
constexpr int binary = 1;

void user_handler(interrupt_frame& frame) {
    frame.ax = 3;
}

class catenate_append_test : public sandbox {
protected:
    void SetUp() override {
        sandbox::SetUp();
        c = dir("c");
        start("C=c");
        original_vector = dos_get_vector(critical_vector);
        dos_set_vector(critical_vector, user_handler);
    }
    void TearDown() override {
        faults::reset();
        host::dos_set_memory_limit(550 * 1024);
        dos_set_vector(critical_vector, original_vector);
        sandbox::TearDown();
    }

    // One append, checked for interrupt 24h given back and nothing pending.
    uint16_t append(const char* source, const char* target, int mode) {
        uint16_t code = catenate_append(source, target, mode);
        EXPECT_EQ(dos_get_vector(critical_vector), user_handler) << source;
        EXPECT_EQ(take_critical_code(), 0xFF) << "left pending";
        return code;
    }

    fs::path c;
    dos_vector original_vector = nullptr;
};

TEST_F(catenate_append_test, text_mode_keeps_only_the_last_end_of_file_mark_and_binary_keeps_all) {
    const std::string parts[] = {"first\r\n\x1A", "second\r\n\x1A", std::string(40000, 'x') + "\x1A"};
    for (int i = 0; i < 3; ++i)
        write_host_file(c / ("part" + std::to_string(i) + ".txt"), parts[i]);
    for (int mode : {text, binary}) {
        SCOPED_TRACE(mode);
        const char* target = mode == text ? "C:\\TEXT.TXT" : "C:\\BINARY.BIN";
        for (const char* source : {"C:\\PART0.TXT", "C:\\PART1.TXT", "C:\\PART2.TXT"})
            EXPECT_EQ(append(source, target, mode), 255);
        std::string joined = read_host_file(c / (mode == text ? "text.txt" : "binary.bin"));
        if (mode == text) {
            EXPECT_EQ(joined, "first\r\nsecond\r\n" + std::string(40000, 'x') + "\x1A");
        } else {
            EXPECT_EQ(joined, parts[0] + parts[1] + parts[2]);
        }
    }
}

TEST_F(catenate_append_test, an_existing_target_loses_its_final_mark_only_in_text_mode) {
    struct mark_case {
        const char* what;
        std::string target, source;
        int mode;
        std::string joined;
    };
    const mark_case cases[] = {
        {"text over a final mark", "old\x1A", "new", text, "oldnew"},
        {"binary keeps the mark", "old\x1A", "new", binary, "old\x1Anew"},
        {"an empty source in text mode still removes it", "old\x1A", "", text, "old"},
        {"a mark not at the end stays",
         "o\x1A"
         "d",
         "new", text,
         "o\x1A"
         "dnew"},
        {"an empty target", "", "new", text, "new"},
    };
    for (const mark_case& k : cases) {
        write_host_file(c / "old.txt", k.target);
        write_host_file(c / "new.txt", k.source);
        EXPECT_EQ(append("C:\\NEW.TXT", "C:\\OLD.TXT", k.mode), 255) << k.what;
        EXPECT_EQ(read_host_file(c / "old.txt"), k.joined) << k.what;
    }
}

TEST_F(catenate_append_test, every_way_out_gives_its_code_and_gives_the_vector_back) {
    write_host_file(c / "a.txt", std::string(100000, 'a'));
    EXPECT_EQ(append("C:\\NONE.TXT", "C:\\T.TXT", text), error::read_error);
    EXPECT_FALSE(fs::exists(c / "t.txt")) << "no target for a source that is not there";
    EXPECT_EQ(append("C:\\A.TXT", "C:\\NODIR\\T.TXT", text), error::write_error);
    dir("c/sub");
    EXPECT_EQ(append("C:\\A.TXT", "C:\\SUB", text), error::write_error) << "a directory as the target";

    host::dos_set_memory_limit(16 * 1024);
    EXPECT_EQ(append("C:\\A.TXT", "C:\\T.TXT", text), error::insufficient_memory);
    host::dos_set_memory_limit(550 * 1024);

    faults::fail(host::dos::host_call::read, EIO, 2);
    EXPECT_EQ(append("C:\\A.TXT", "C:\\T.TXT", binary), error::read_error);
    faults::reset();
    EXPECT_FALSE(dos_delete("C:\\T.TXT").carry);
    faults::fail(host::dos::host_call::write, EIO);
    EXPECT_EQ(append("C:\\A.TXT", "C:\\T.TXT", binary), error::write_error);
    faults::reset();
}

// A disk that fills up while the join runs (something else wrote to it): DOS
// stores fewer bytes than it was given, and that is a write error, not a
// success with a cut file.
TEST_F(catenate_append_test, a_short_write_is_a_write_error) {
    write_host_file(c / "a.txt", std::string(100000, 'a'));
    // The first block fits, 1,000 bytes of the second, then the disk is full.
    faults::write_short(2, 1000);
    faults::fail(host::dos::host_call::write, ENOSPC, 3, faults::every_use);
    EXPECT_EQ(append("C:\\A.TXT", "C:\\T.TXT", binary), error::write_error);
    faults::reset();
    std::string partial = read_host_file(c / "t.txt");
    EXPECT_EQ(partial.size(), 32768u + 1000) << "what was written stays";
}

}  // namespace
