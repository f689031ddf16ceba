// The drive is the boundary: every service that writes or describes, met
// with every shape of symbolic link, leaves the directory beside the drive
// as it was, and answers with the error DOS gives for a name that is not
// there (or cannot be made). Links that stay inside the drive are followed;
// a drive mapped with "outside" follows every link, as the user chose.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>

#include "dos_fixture.h"
#include "platform/dos_stream.h"
#include "tree_snapshot.h"

namespace {

using namespace dos_test;

// Each test gets a drive directory c and a directory beside it. The host isn't started by SetUp,
// so a test can put its links in place first and choose the flags it hands to start_drive.
class dos_boundary : public sandbox {
protected:
    fs::path c, outside;

    void SetUp() override {
        sandbox::SetUp();
        c = dir("c");
        outside = dir("outside");
        // The drive mapped with "outside" later writes over the first three bytes of this text and
        // expects the rest to stand, so the two must be changed together.
        write_host_file(outside / "secret.txt", "outside the drive");
        write_host_file(dir("outside/dir") / "deep.txt", "deep outside");
        // Six bytes: the search test expects this size for the link AEIN as well.
        write_host_file(c / "real.txt", "inside");
        dir("c/sub");
        write_host_file(c / "sub" / "in.txt", "in sub");
    }

    // The flags are joined straight to the mapping, so they bring their own comma: ",outside"
    // gives "C=c,outside".
    void start_drive(const std::string& flags = "") { start("C=c" + flags); }

    // The target is stored as given and need not exist. A relative one is resolved from c, where
    // the link lies, so "real.txt" means c/real.txt. A name already taken makes create_symlink
    // throw.
    void link(const std::string& name, const fs::path& target) { fs::create_symlink(target, c / name); }
};

struct link_shape {
    const char* name;
    // A function and not a path, since the table is built before any SetUp has made the outside
    // directory.
    std::function<fs::path(const fs::path& outside)> target;
    bool to_directory;
};

const link_shape shapes[] = {
    {"file out", [](const fs::path& o) { return o / "secret.txt"; }, false},
    {"file out, relative", [](const fs::path&) { return fs::path("../outside/secret.txt"); }, false},
    {"directory out", [](const fs::path& o) { return o / "dir"; }, true},
    {"directory out, relative", [](const fs::path&) { return fs::path("../outside/dir"); }, true},
    {"dangling", [](const fs::path& o) { return o / "missing.txt"; }, false},
    {"dangling inside", [](const fs::path&) { return fs::path("nothing.txt"); }, false},
    {"loop", [](const fs::path&) { return fs::path("link"); }, false},
    // Stands for a link to "/", which a fault here must not be able to
    // write into: a directory that holds the drive and more.
    {"a directory above the drive", [](const fs::path& o) { return o.parent_path(); }, true},
};

// The calls take no argument and use the fixed name C:\LINK, so the link has to stand under the
// host name "link" before one is made.
struct service_case {
    const char* what;
    std::function<dos_result()> call;
    // Expected in ax, together with a set carry.
    uint16_t error;
    bool directories_only;  // only a link to a directory has a path through it
};

// Where the open succeeds a byte is really written, so that a link followed too far shows in the
// snapshots as well as in the result. Returns the DOS error, or 0 when the open went through.
uint16_t write_via_open(uint8_t mode) {
    dos_result h = dos_open("C:\\LINK", mode);
    if (!h.carry) {
        (void)dos_write(h.ax, "x", 1);
        (void)dos_close(h.ax);
    }
    return h.carry ? h.ax : 0;
}

// Rebuilds carry from the bare error: 0 becomes a success with carry clear, any other value a
// failure that holds it in ax.
dos_result as_result(uint16_t error) {
    return {error, error != 0};
}

// The file is opened for reading only. A refused open is handed back as it is, so the error the
// table compares is then that of the open, not of the time call.
dos_result set_time_via_handle() {
    dos_result h = dos_open("C:\\LINK", 0);
    if (h.carry) return h;
    dos_result r = dos_set_file_time(h.ax, 0, 0x21);
    (void)dos_close(h.ax);
    return r;
}

// The search writes to a record of its own, and the caller's DTA is put back afterwards.
dos_result find_the_link() {
    dos_find_record record{};
    void* kept = dos_get_dta();
    dos_set_dta(&record);
    // The wide mask keeps a link from being left out merely because of the attributes of what it
    // points to.
    dos_result r = dos_find_first("C:\\LINK", dos_attr::directory | dos_attr::hidden | dos_attr::system);
    // Has to happen before the return: the record lives on this stack frame, and the DTA would
    // otherwise point at dead memory.
    dos_set_dta(kept);
    return r;
}

// The errors follow the part the link plays. Making something under its name is access denied,
// using it as a file is file not found, using it as a directory or passing through it is path not
// found, and searching for the name itself just finds no more files.
const service_case services[] = {
    {"create over", [] { return dos_create("C:\\LINK", 0); }, dos_error::access_denied, false},
    {"open for writing", [] { return as_result(write_via_open(1)); }, dos_error::file_not_found, false},
    {"open for both", [] { return as_result(write_via_open(2)); }, dos_error::file_not_found, false},
    {"date and time", set_time_via_handle, dos_error::file_not_found, false},
    {"delete", [] { return dos_delete("C:\\LINK"); }, dos_error::file_not_found, false},
    {"get attributes", [] { return dos_get_attributes("C:\\LINK"); }, dos_error::file_not_found, false},
    {"set attributes", [] { return dos_set_attributes("C:\\LINK", dos_attr::read_only); },
     dos_error::file_not_found, false},
    {"rename away", [] { return dos_rename("C:\\LINK", "C:\\AWAY"); }, dos_error::file_not_found, false},
    {"rename onto", [] { return dos_rename("C:\\REAL.TXT", "C:\\LINK"); }, dos_error::access_denied, false},
    {"make directory as", [] { return dos_make_dir("C:\\LINK"); }, dos_error::access_denied, false},
    {"remove directory", [] { return dos_remove_dir("C:\\LINK"); }, dos_error::path_not_found, false},
    {"change directory", [] { return dos_change_dir("C:\\LINK"); }, dos_error::path_not_found, false},
    {"find first", find_the_link, dos_error::no_more_files, false},
    {"create in", [] { return dos_create("C:\\LINK\\NEW.TXT", 0); }, dos_error::path_not_found, true},
    {"open in", [] { return dos_open("C:\\LINK\\DEEP.TXT", 2); }, dos_error::path_not_found, true},
    {"delete in", [] { return dos_delete("C:\\LINK\\DEEP.TXT"); }, dos_error::path_not_found, true},
    {"make directory in", [] { return dos_make_dir("C:\\LINK\\NEW"); }, dos_error::path_not_found, true},
    {"rename into", [] { return dos_rename("C:\\REAL.TXT", "C:\\LINK\\A.TXT"); }, dos_error::path_not_found,
     true},
    {"set attributes in", [] { return dos_set_attributes("C:\\LINK\\DEEP.TXT", 0); },
     dos_error::path_not_found, true},
    {"search in", [] { return dos_find_first("C:\\LINK\\*.*", dos_attr::directory); },
     dos_error::path_not_found, true},
};

// Each shape meets each service that fits it. The 13 services that name the link itself run with
// all 8 shapes, the 7 that go through it with the 3 directory shapes: 104 + 21 = 125 pairs.
TEST_F(dos_boundary, no_service_reaches_outside_through_a_link_that_leaves_dangles_or_loops) {
    start_drive();
    for (const link_shape& shape : shapes) {
        for (const service_case& service : services) {
            if (service.directories_only && !shape.to_directory) continue;
            SCOPED_TRACE(std::string(service.what) + " / " + shape.name);
            // Made anew for each pair while the drive is already running, so the host has to judge
            // a link that appeared after the start.
            link("link", shape.target(outside));
            tree_snapshot before = snapshot_of(outside.string());
            // Taken after the link is made, so that a service which deletes, renames or replaces
            // the link itself is noticed too.
            tree_snapshot drive_before = snapshot_of(c.string());
            dos_result r = service.call();
            // EXPECT and not ASSERT: a failing pair must not end the test, and the link has to be
            // removed below before the next one is made.
            EXPECT_TRUE(r.carry);
            EXPECT_EQ(r.ax, service.error);
            EXPECT_EQ(snapshot_differences(before, snapshot_of(outside.string())), "");
            EXPECT_EQ(snapshot_differences(drive_before, snapshot_of(c.string())), "");
            // Removes the link and never its target, which frees the name for the next pair.
            fs::remove(c / "link");
        }
    }
}

// The four links that may not be followed sort ahead of the other names, so a search that gave up
// at one of them would lose everything from AEIN on.
TEST_F(dos_boundary, a_search_passes_over_links_it_may_not_follow_and_lists_every_later_entry) {
    link("aaloop", "aaloop");
    link("abdang", outside / "missing.txt");
    link("acout", outside / "secret.txt");
    link("adroot", "/");
    link("aein", "real.txt");
    link("afsub", c / "sub");
    write_host_file(c / "zlast.txt", "the last");
    start_drive();
    uint16_t end = 0;
    auto found = find_all("C:\\*.*", dos_attr::directory, &end);
    EXPECT_EQ(names_of(found), (std::vector<std::string>{"AEIN", "AFSUB", "REAL.TXT", "SUB", "ZLAST.TXT"}));
    // The search has to run to its ordinary end, not break off with an error from one of the
    // links.
    EXPECT_EQ(end, dos_error::no_more_files);
    // Links inside are what they point to: a file of its size, a directory.
    ASSERT_EQ(found.size(), 5u);
    // The size of real.txt. The link's own size would be 8, the length of its target "real.txt".
    EXPECT_EQ(found[0].size, 6u);
    EXPECT_EQ(found[1].attr & dos_attr::directory, dos_attr::directory);
    EXPECT_EQ(names_of(find_all("C:\\AFSUB\\*.*", 0)), std::vector<std::string>{"IN.TXT"});
}

TEST_F(dos_boundary, links_inside_the_drive_are_followed_for_reading_and_writing) {
    link("inrel", "real.txt");
    link("inabs", c / "real.txt");
    link("insub", "sub");
    link("insub2", c / "sub");
    start_drive();
    for (const char* path : {"C:\\INREL", "C:\\INABS"}) {
        SCOPED_TRACE(path);
        dos_result h = dos_create(path, 0);
        ASSERT_FALSE(h.carry) << h.ax;
        // Both paths are exactly 8 characters long, and each pass writes its own path, so the
        // second can't pass on text the first left behind.
        EXPECT_EQ(dos_write(h.ax, path, 8).ax, 8);
        EXPECT_FALSE(dos_close(h.ax).carry);
        EXPECT_EQ(read_host_file(c / "real.txt"), std::string(path, 8));
    }
    // Creating through a link has to empty and write its target. Had the link been replaced by a
    // plain file, it would no longer be a symlink here.
    EXPECT_TRUE(fs::is_symlink(c / "inrel"));
    EXPECT_TRUE(fs::is_symlink(c / "inabs"));
    for (const char* path : {"C:\\INSUB\\MADE.TXT", "C:\\INSUB2\\MADE2.TXT"}) {
        SCOPED_TRACE(path);
        dos_result h = dos_create(path, 0);
        ASSERT_FALSE(h.carry) << h.ax;
        EXPECT_FALSE(dos_close(h.ax).carry);
    }
    EXPECT_TRUE(fs::exists(c / "sub" / "made.txt"));
    EXPECT_TRUE(fs::exists(c / "sub" / "made2.txt"));
    EXPECT_FALSE(dos_change_dir("C:\\INSUB2").carry);
}

// The kernel gives up resolving a path beneath a directory when anything on
// the system is renamed meanwhile, and asks for another try: a busy
// machine must not make a link inside the drive look like a failing disk.
TEST_F(dos_boundary, a_link_inside_the_drive_is_followed_when_the_kernel_asks_to_try_again) {
    link("insub", "sub");
    start_drive();
    // One EAGAIN and a run of three must both leave the search result as it would be without them.
    for (unsigned times : {1u, 3u}) {
        SCOPED_TRACE(times);
        host::dos::faults::fail(host::dos::host_call::openat2, EAGAIN, 1, times);
        EXPECT_EQ(names_of(find_all("C:\\INSUB\\*.TXT", 0)), std::vector<std::string>{"IN.TXT"});
        // Clears what is left of the fault, so that it can't run on into the next pass.
        host::dos::faults::reset();
    }
}

// The link points to its own directory, so every further \AGAIN is a valid path for the host's
// file system. Only the DOS limit on path length can end the descent.
TEST_F(dos_boundary, a_loop_inside_the_drive_ends_at_the_path_limit) {
    link("again", ".");
    start_drive();
    std::string path = "C:";
    uint16_t error = 0;
    // The bound of 40 only keeps the test finite; if it is reached, error is still 0 and the check
    // below fails.
    for (int depth = 0; depth < 40 && error == 0; ++depth) {
        path += "\\AGAIN";
        dos_result r = dos_find_first((path + "\\*.*").c_str(), 0);
        // A search that merely finds nothing is not the limit, so the descent goes on.
        if (r.carry && r.ax != dos_error::no_more_files) error = r.ax;
    }
    EXPECT_EQ(error, dos_error::path_not_found);
    // Drive, root backslash, 63 characters, and one "\AGAIN" of 6 for the step that was refused:
    // 72 in all. Ten steps make 59 characters after the root and fit; the eleventh makes 65, and
    // the path is then 68 long.
    EXPECT_LE(path.size(), 2u + 1 + 63 + 6);
}

// The counterpart of the tests above: the same kinds of link are now listed, created through and
// written through.
TEST_F(dos_boundary, a_drive_mapped_with_outside_follows_every_link_as_the_user_chose) {
    link("out", outside / "secret.txt");
    link("outdir", outside / "dir");
    start_drive(",outside");
    EXPECT_EQ(names_of(find_all("C:\\*.*", dos_attr::directory)),
              (std::vector<std::string>{"OUT", "OUTDIR", "REAL.TXT", "SUB"}));
    dos_result h = dos_create("C:\\OUTDIR\\NEW.TXT", 0);
    ASSERT_FALSE(h.carry) << h.ax;
    EXPECT_FALSE(dos_close(h.ax).carry);
    EXPECT_TRUE(fs::exists(outside / "dir" / "new.txt"));
    h = dos_open("C:\\OUT", 2);
    ASSERT_FALSE(h.carry) << h.ax;
    EXPECT_EQ(dos_write(h.ax, "OUT", 3).ax, 3);
    EXPECT_FALSE(dos_close(h.ax).carry);
    // Opening with mode 2 doesn't shorten the file, so three bytes change and the rest of the text
    // stays.
    EXPECT_EQ(read_host_file(outside / "secret.txt"), "OUTside the drive");
}

// swap_for_link takes no arguments, so the test leaves the paths here. Both must be set before the
// hook can run.
fs::path swapped_name, swapped_target;

void swap_for_link() {
    // The name has to be free first, since create_symlink doesn't replace an existing file.
    fs::remove(swapped_name);
    fs::create_symlink(swapped_target, swapped_name);
}

TEST_F(dos_boundary, a_name_replaced_by_a_link_after_the_lookup_is_not_followed) {
    start_drive();
    // Between the lookup and the open another program swaps the file for a
    // link out of the drive: the open refuses to follow it.
    swapped_name = c / "real.txt";
    swapped_target = outside / "secret.txt";
    tree_snapshot before = snapshot_of(outside.string());
    // Set up last, after the start and the snapshot, so that the swap falls within the dos_open
    // below.
    host::dos::faults::before_use(host::dos::host_call::open, 1, swap_for_link);
    dos_result h = dos_open("C:\\REAL.TXT", 2);
    // If the open did go through, writing a byte makes the damage visible in the snapshot.
    if (!h.carry) {
        (void)dos_write(h.ax, "x", 1);
        (void)dos_close(h.ax);
    }
    EXPECT_TRUE(h.carry);
    // Shows that the refusal came with the link in place, and not from some other failure before
    // the swap.
    EXPECT_TRUE(fs::is_symlink(c / "real.txt")) << "the swap ran";
    EXPECT_EQ(snapshot_differences(before, snapshot_of(outside.string())), "");
}

}  // namespace

namespace {

using namespace dos_test;

// One file with many names: a symbolic link, a hard link, and two drive letters mapped to the same
// directory. Comparing paths can't tell that they are the same, so the host has to know the file
// itself.
class one_file_any_name : public sandbox {
protected:
    fs::path c;

    void SetUp() override {
        sandbox::SetUp();
        c = dir("c");
        write_host_file(c / "a.txt", "the source");
        fs::create_symlink("a.txt", c / "link.txt");
        fs::create_hard_link(c / "a.txt", c / "hard.txt");
        start("C=c;D=c");
    }
};

struct write_open {
    const char* what;
    // True only when the open was turned away; that the contents are unchanged is checked by the
    // test after each call.
    std::function<bool(const char* path)> refused;  // and nothing changed
};

// Any error other than access denied counts as not refused. A handle that was opened after all is
// closed, so that it can't disturb the cases that follow.
bool handle_refused(dos_result r) {
    if (!r.carry) (void)dos_close(r.ax);
    return r.carry && r.ax == dos_error::access_denied;
}

// A stream gives only null or not null, so no DOS error is compared here.
bool stream_refused(const char* path, const char* mode) {
    std::FILE* stream = dos_stream_open(path, mode);
    if (stream != nullptr) std::fclose(stream);
    return stream == nullptr;
}

const write_open write_opens[] = {
    {"create over", [](const char* p) { return handle_refused(dos_create(p, 0)); }},
    {"open for writing", [](const char* p) { return handle_refused(dos_open(p, 1)); }},
    {"open for both", [](const char* p) { return handle_refused(dos_open(p, 2)); }},
    {"stream wb", [](const char* p) { return stream_refused(p, "wb"); }},
    {"stream ab", [](const char* p) { return stream_refused(p, "ab"); }},
    {"stream r+b", [](const char* p) { return stream_refused(p, "r+b"); }},
};

// Two ways to hold the file, six ways to open it and four names make 48 attempts, all while a
// reader has the file open.
TEST_F(one_file_any_name, a_write_open_of_a_file_held_open_is_refused_by_any_name) {
    for (bool by_stream : {false, true}) {
        // Carry starts out set, meaning no handle is held, so the stream pass skips the dos_close
        // at the end.
        dos_result held = {0, true};
        std::FILE* stream = nullptr;
        if (by_stream) {
            stream = dos_stream_open("C:\\A.TXT", "rb");
            ASSERT_NE(stream, nullptr);
        } else {
            held = dos_open("C:\\A.TXT", 0);
            ASSERT_FALSE(held.carry);
        }
        for (const write_open& open : write_opens) {
            for (const char* name : {"C:\\A.TXT", "C:\\LINK.TXT", "C:\\HARD.TXT", "D:\\A.TXT"}) {
                SCOPED_TRACE(std::string(open.what) + " " + name + (by_stream ? " (held by a stream)" : ""));
                EXPECT_TRUE(open.refused(name));
                // Needed besides the refusal: "create over" and "wb" could empty the file first
                // and report failure afterwards.
                EXPECT_EQ(read_host_file(c / "a.txt"), "the source");
            }
        }
        if (stream) std::fclose(stream);
        if (!held.carry) {
            EXPECT_FALSE(dos_close(held.ax).carry);
        }
    }
    // Closed, the file can be written again, by any of its names.
    for (const char* name : {"C:\\A.TXT", "C:\\LINK.TXT", "D:\\HARD.TXT"}) {
        // Shows that the refusals came from the reader alone, and that none of the refused
        // attempts still holds the file.
        dos_result h = dos_open(name, 2);
        EXPECT_FALSE(h.carry) << name;
        if (!h.carry) {
            EXPECT_FALSE(dos_close(h.ax).carry);
        }
    }
}

}  // namespace

namespace {

using namespace dos_test;

// Reads at most 63 bytes. An open that fails, a read that fails and an empty file all give "", so
// callers compare with a text they expect.
std::string read_through_dos(const char* path) {
    dos_result h = dos_open(path, 0);
    if (h.carry) return "";
    char text[64] = {};
    dos_result got = dos_read(h.ax, text, sizeof text - 1);
    (void)dos_close(h.ax);
    return got.carry ? "" : std::string(text, got.ax);
}

// A drive deep below the sandbox, known to the host (listed, its files
// opened), and then a directory on the way to its root renamed away by
// another program, a link to a directory beside the drive put in its
// place: what lies there is no part of the drive. On a local drive the
// host hears of it through the watches on the way; on a remote one it
// looks at the way at each call; where openat2 is refused, step by step.
struct way_drive {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* flags;
    bool without_openat2;
};

// GoogleTest finds this through the namespace of way_drive, so it has to stay beside the type;
// without it a failure would print the raw bytes.
void PrintTo(const way_drive& drive, std::ostream* out) {
    *out << drive.name;
}

class swapped_way : public sandbox, public ::testing::WithParamInterface<way_drive> {
protected:
    fs::path outside;

    void SetUp() override {
        sandbox::SetUp();
        fs::path d = dir("way/to/d");
        write_host_file(d / "real.txt", "inside");
        dir("way/to/d/sub");
        // Has the same "to/d" below it as the drive, so once "way" is a link to "beside", the path
        // way/to/d leads here.
        outside = dir("beside/to/d");
        // The same name as in the drive with another text, so that reading it tells which tree was
        // reached.
        write_host_file(outside / "real.txt", "outside the drive");
        write_host_file(outside / "secret.txt", "outside the drive");
        dir("beside/to/d/sub");
        // Set before the start, so that the host never has a working openat2, not even for its
        // first look at the drive.
        if (GetParam().without_openat2)
            host::dos::faults::fail(host::dos::host_call::openat2, ENOSYS, 1, host::dos::faults::every_use);
        start(std::string("D=way/to/d") + GetParam().flags);
        // real.txt and sub. This listing and the read below also make the host know the drive
        // before the swap, so that stale knowledge is put to the test.
        ASSERT_EQ(find_all("D:\\*.*", dos_attr::directory).size(), 2u);
        ASSERT_EQ(read_through_dos("D:\\REAL.TXT"), "inside");
    }

    // The drive's own directory lives on as moved/to/d, while its old path now leads to
    // beside/to/d.
    void swap_the_way() {
        fs::rename(root / "way", root / "moved");
        fs::create_directory_symlink(root / "beside", root / "way");
    }
};

struct way_service {
    const char* what;
    std::function<bool()> reached_outside;
};

// Each call looks for a sign that only the other tree could give, such as its text or SECRET.TXT.
// For create, delete and make directory any success counts, as none may succeed while the link
// stands.
const way_service way_services[] = {
    {"open and read", [] { return read_through_dos("D:\\REAL.TXT") == "outside the drive"; }},
    {"search", [] { return !find_all("D:\\SECRET.TXT", 0).empty(); }},
    {"create", [] { return !dos_create("D:\\NEW.TXT", 0).carry; }},
    {"delete", [] { return !dos_delete("D:\\REAL.TXT").carry; }},
    {"make directory", [] { return !dos_make_dir("D:\\NEWDIR").carry; }},
    {"search in a subdirectory", [] { return !find_all("D:\\SUB\\*.*", dos_attr::directory).empty(); }},
};

TEST_P(swapped_way, no_service_reaches_through_a_directory_on_the_way_swapped_for_a_link) {
    swap_the_way();
    for (const way_service& service : way_services) {
        SCOPED_TRACE(service.what);
        // Taken anew for each service, so that a change is reported under the service that made
        // it.
        tree_snapshot before = snapshot_of((root / "beside").string());
        EXPECT_FALSE(service.reached_outside());
        EXPECT_EQ(snapshot_differences(before, snapshot_of((root / "beside").string())), "");
    }
    // The drive is not ready while the link stands, and is the drive again
    // once the directory is back.
    {
        // Critical errors are answered with fail inside this block only, so the search comes back
        // empty and the call can be looked at.
        critical_guard guard(answer_fail);
        EXPECT_TRUE(find_all("D:\\*.*", 0).empty());
        ASSERT_FALSE(critical_calls.empty());
        // Only the low byte of DI holds the error code.
        EXPECT_EQ(critical_calls[0].di & 0xFF, 0x02) << "drive not ready";
    }
    // The link has to go first: a directory can't be renamed onto a symbolic link. Only the link
    // is removed, not "beside".
    fs::remove(root / "way");
    fs::rename(root / "moved", root / "way");
    // The host wasn't started again, so it has to find its way back to the drive by itself.
    EXPECT_EQ(read_through_dos("D:\\REAL.TXT"), "inside");
}

// A real directory in the same place is accepted, unlike a link. What the host learned in SetUp
// must be dropped: REAL.TXT and SUB are gone and only OTHER.TXT is left.
TEST_P(swapped_way, a_directory_on_the_way_replaced_by_another_shows_what_the_drive_holds_now) {
    fs::rename(root / "way", root / "moved");
    fs::create_directories(root / "way" / "to" / "d");
    write_host_file(root / "way" / "to" / "d" / "other.txt", "the new medium");
    EXPECT_EQ(names_of(find_all("D:\\*.*", dos_attr::directory)), std::vector<std::string>{"OTHER.TXT"});
    EXPECT_EQ(read_through_dos("D:\\REAL.TXT"), "");
    EXPECT_EQ(read_through_dos("D:\\OTHER.TXT"), "the new medium");
}

// Local and remote, each with openat2 and without it: both tests above run four times.
INSTANTIATE_TEST_SUITE_P(drives, swapped_way,
                         ::testing::Values(way_drive{"local", "", false},
                                           way_drive{"remote", ",remote", false},
                                           way_drive{"local_without_openat2", "", true},
                                           way_drive{"remote_without_openat2", ",remote", true}),
                         [](const ::testing::TestParamInfo<way_drive>& info) { return info.param.name; });

}  // namespace
