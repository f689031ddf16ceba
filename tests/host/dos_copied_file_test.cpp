// A file copied the way the copy engine copies it (the source held open
// for reading while its namesake is created on another drive): what the
// copy gets (its source's host name and permission bits, whatever the
// umask and the directory's default access list), and what its open and
// create no longer ask the disk where the watches vouch for the answer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "platform/host/dos/linux/fault_seams.h"

namespace {

using namespace dos_test;
namespace faults = host::dos::faults;
using host::dos::host_call;

// Copies the DOS file from to the DOS file to as the copy engine does;
// false at the first call that fails.
bool copy_dos_file(const char* from, const char* to) {
    dos_result source = dos_open(from, 0);
    if (source.carry) return false;
    dos_result target = dos_create(to, 0);
    bool copied = !target.carry;
    char block[4096];
    while (copied) {
        dos_result got = dos_read(source.ax, block, sizeof block);
        if (got.carry || got.ax == 0) {
            copied = !got.carry;
            break;
        }
        dos_result put = dos_write(target.ax, block, got.ax);
        copied = !put.carry && put.ax == got.ax;
    }
    if (!target.carry) copied = !dos_close(target.ax).carry && copied;
    (void)dos_close(source.ax);
    return copied;
}

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The process's umask for the life of the object.
class umask_set {
public:
    explicit umask_set(mode_t mask) : saved(umask(mask)) {}
    ~umask_set() { umask(saved); }

private:
    mode_t saved;
};

class dos_copied_file : public sandbox {
protected:
    void SetUp() override {
        sandbox::SetUp();
        c = dir("c");
        d = dir("d");
    }

    // A source of the given mode under a host name that is no plain
    // upper-case 8.3 name, so that a copy that carries it is told apart
    // from one made under its 8.3 name.
    void make_source(mode_t mode) {
        write_host_file(c / "Report.Txt", "the report");
        ASSERT_EQ(chmod((c / "Report.Txt").c_str(), mode), 0);
    }

    fs::path c, d;
};

struct mode_case {
    mode_t source;
    mode_t mask;
    mode_t copy;  // the source's bits, and always the owner's write
};

const mode_case mode_cases[] = {
    {0644, 0022, 0644}, {0666, 0022, 0666}, {0755, 0022, 0755}, {0600, 0077, 0600}, {0640, 0027, 0640},
    {0777, 0077, 0777}, {0444, 0022, 0644}, {0604, 0000, 0604}, {0644, 0077, 0644},
};

TEST_F(dos_copied_file, keeps_its_sources_permission_bits_under_any_umask) {
    for (const mode_case& m : mode_cases) {
        SCOPED_TRACE("source " + std::to_string(m.source) + " umask " + std::to_string(m.mask));
        umask_set mask(m.mask);
        fs::remove(d / "Report.Txt");
        make_source(m.source);
        start("C=c;D=d");
        ASSERT_EQ(find_all("D:\\*.*", 0).size(), 0u);  // the target's listing, watched
        ASSERT_TRUE(copy_dos_file("C:\\REPORT.TXT", "D:\\REPORT.TXT"));
        ASSERT_TRUE(fs::exists(d / "Report.Txt"));
        EXPECT_EQ(mode_of(d / "Report.Txt"), m.copy);
    }
}

// A default access list of the owner's rights alone: what is made in the
// directory gets no rights for the group and others, whatever it asks.
bool give_owner_only_default(const fs::path& directory) {
    struct [[gnu::packed]] {
        uint32_t version = 2;
        struct [[gnu::packed]] {
            uint16_t tag, perm;
            uint32_t id;
        } entries[3] = {{0x01, 7, 0xFFFFFFFF}, {0x04, 0, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
    } list;
    return setxattr(directory.c_str(), "system.posix_acl_default", &list, sizeof list, 0) == 0;
}

TEST_F(dos_copied_file, keeps_its_sources_permission_bits_under_a_default_access_list) {
    umask_set mask(0022);
    make_source(0644);
    start("C=c;D=d");
    ASSERT_EQ(find_all("D:\\*.*", 0).size(), 0u);
    ASSERT_TRUE(copy_dos_file("C:\\REPORT.TXT", "D:\\REPORT.TXT"));
    fs::remove(d / "Report.Txt");
    // Set while the directory's listing is watched: the next copy must not
    // take the mode from what was found before.
    if (!give_owner_only_default(d)) GTEST_SKIP() << "the file system keeps no access lists here";
    write_host_file(d / "probe", "");
    ASSERT_EQ(mode_of(d / "probe") & 077, 0u) << "the access list does not act as it should";
    fs::remove(d / "probe");
    ASSERT_TRUE(copy_dos_file("C:\\REPORT.TXT", "D:\\REPORT.TXT"));
    EXPECT_EQ(mode_of(d / "Report.Txt"), 0644u);
}

TEST_F(dos_copied_file, takes_its_8_3_name_where_another_program_took_the_carried_one_meanwhile) {
    make_source(0644);
    start("C=c;D=d");
    ASSERT_EQ(find_all("D:\\*.*", 0).size(), 0u);  // the listing says the name is free
    static fs::path taken;
    taken = d / "Report.Txt";
    // Just before the create: the source's open came first.
    faults::before_use(host_call::open, 2, [] { write_host_file(taken, "another program's"); });
    ASSERT_TRUE(copy_dos_file("C:\\REPORT.TXT", "D:\\REPORT.TXT"));
    faults::reset();
    EXPECT_EQ(read_host_file(d / "Report.Txt"), "another program's");
    EXPECT_EQ(read_host_file(d / "report.txt"), "the report");
}

// What a copy asks the disk, counted through the host's call table while
// the watches vouch for what it would ask. A change of the mount table
// anywhere on the machine makes the host look at everything anew, which a
// count would take for a fault: a counted stretch is tried again then.
class copy_calls : public dos_copied_file {
protected:
    static constexpr int steady_tries = 5;

    void SetUp() override {
        dos_copied_file::SetUp();
        make_source(0644);
        start("C=c;D=d");
        // The first look at a root comes before the change queue is open.
        know_both_sides();
    }

    // The next copy's source described by a search, its target's
    // directory listed: as in a tree copy.
    static void know_both_sides() {
        ASSERT_EQ(find_all("C:\\*.*", 0).size(), 1u);
        (void)find_all("D:\\*.*", 0);
    }
};

TEST_F(copy_calls, a_copy_between_watched_directories_asks_no_root_no_clash_check_and_no_mode_change) {
    for (int attempt = 0; attempt < steady_tries; ++attempt) {
        fs::remove(d / "Report.Txt");
        mount_table_watch mounts;
        know_both_sides();
        faults::reset();
        count_host_calls();
        ASSERT_TRUE(copy_dos_file("C:\\REPORT.TXT", "D:\\REPORT.TXT"));
        unsigned changes = faults::uses(host_call::fchmod), clash_checks = faults::uses(host_call::lstat);
        unsigned looks = faults::uses(host_call::stat) + faults::uses(host_call::openat2);
        faults::reset();
        if (mounts.changed()) continue;
        EXPECT_EQ(mode_of(d / "Report.Txt"), 0644u);
        EXPECT_EQ(looks, 0u) << "a drive's root looked at though its way is watched";
        EXPECT_EQ(changes, 0u) << "the mode set again after the create";
        EXPECT_EQ(clash_checks, 0u) << "the carried name looked up before the create";
        return;
    }
    GTEST_SKIP() << "the mount table kept changing: the calls could not be counted";
}

TEST_F(copy_calls, the_open_of_a_described_source_does_not_look_at_it_again) {
    for (int attempt = 0; attempt < steady_tries; ++attempt) {
        fs::remove(d / "Report.Txt");
        mount_table_watch mounts;
        know_both_sides();
        faults::reset();
        faults::only_below((c / "Report.Txt").c_str());
        count_host_calls();
        ASSERT_TRUE(copy_dos_file("C:\\REPORT.TXT", "D:\\REPORT.TXT"));
        unsigned looks =
            faults::uses(host_call::stat) + faults::uses(host_call::lstat) + faults::uses(host_call::fstatat);
        faults::reset();
        if (mounts.changed()) continue;
        EXPECT_EQ(looks, 0u) << "the source looked at by its path before its open";
        return;
    }
    GTEST_SKIP() << "the mount table kept changing: the calls could not be counted";
}

TEST_F(copy_calls, another_programs_change_to_the_source_is_seen_at_its_open) {
    know_both_sides();
    // Replaced by a directory: the open refuses it.
    fs::remove(c / "Report.Txt");
    fs::create_directory(c / "Report.Txt");
    EXPECT_FALSE(copy_dos_file("C:\\REPORT.TXT", "D:\\REPORT.TXT"));
    fs::remove(c / "Report.Txt");
    write_host_file(c / "Report.Txt", "rewritten, longer");
    ASSERT_EQ(chmod((c / "Report.Txt").c_str(), 0600), 0);
    ASSERT_TRUE(copy_dos_file("C:\\REPORT.TXT", "D:\\REPORT.TXT"));
    EXPECT_EQ(read_host_file(d / "Report.Txt"), "rewritten, longer");
    EXPECT_EQ(mode_of(d / "Report.Txt"), 0600u);
}

}  // namespace
