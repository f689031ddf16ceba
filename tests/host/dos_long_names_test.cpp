// The long-name services: the short and long forms of paths (7160h), a
// directory made and a file renamed under a long name (7139h, 7156h), a
// file made too deep for DOS (716Ch; the rest in dos_long_create_test), and
// their refusal where the DOS or the drive has no long names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "dos_fixture.h"
#include "platform/host/dos/naming/code_page.h"

namespace {

using namespace dos_test;

// What one of the two path services gave back. With carry set, ax is the DOS error. With it clear,
// ax is the service's own answer, which the long form uses to tell whether a name kept its alias.
struct form {
    bool carry;
    uint16_t ax;
    std::string text;
};

// The text is left empty on a refusal, so that a case which expects a path can never be satisfied
// by whatever the service put into the buffer before it failed.
form short_form(const std::string& path) {
    char buffer[short_path_size] = {};
    dos_result r = dos_get_short_path_name(path.c_str(), buffer);
    return {r.carry, r.ax, r.carry ? "" : buffer};
}

// The twin of short_form for the other direction. Callers look at ax on success too: 0 when the
// whole path is shown in its long form, 1 when a part had to stay an alias.
form long_form(const std::string& path) {
    char buffer[long_path_size] = {};
    dos_result r = dos_get_long_path_name(path.c_str(), buffer);
    return {r.carry, r.ax, r.carry ? "" : buffer};
}

class long_names : public sandbox {
protected:
    // The long-name switch and the code page belong to the process and not to the sandbox. A test
    // that turns the names off or selects 932 would change the tests after it if both were not put
    // back here.
    void TearDown() override {
        host::dos_set_long_names(true);
        std::string error;
        host::dos::select_code_page(437, error);
        sandbox::TearDown();
    }
};

// One path with both of its forms. A null short_path turns the row into a refusal, and then both
// services must give the same error.
struct form_case {
    const char* asked;
    const char* short_path;  // nullptr: the error below
    const char* long_path;
    uint16_t error;
};

// Each row is asked of both services, whichever form it is typed in, so a path already in the
// wanted form must come back as it is, in the case of the disk or of the alias.
TEST_F(long_names, give_both_forms_of_aliased_and_case_differing_names) {
    fs::path c = dir("c");
    fs::create_directories(c / "Documents" / "Old Photos");
    write_host_file(c / "Documents" / "IMG_20201231_101010.jpg", "a");
    write_host_file(c / "Documents" / "IMG_20201231_202020.jpg", "b");
    write_host_file(c / "Documents" / "notes.txt", "n");
    write_host_file(c / "con.txt", "not the console");
    start("C=c");
    // The rows below count on these numbers: the photo of 101010 is ~1 and that of 202020 is ~2.
    // If the aliases came out otherwise the table would mean nothing, so the test stops here.
    ASSERT_EQ(names_of(find_all("C:\\DOCUME~1\\IMG*.*", 0)),
              (std::vector<std::string>{"IMG_20~1.JPG", "IMG_20~2.JPG"}));
    // The rows without a leading backslash start from here: "old photos" becomes C:\Documents\Old
    // Photos, and "C:Old Photos\..\notes.txt" goes down one level and back up to
    // C:\Documents\notes.txt.
    ASSERT_FALSE(dos_change_dir("C:\\DOCUME~1").carry);
    const form_case cases[] = {
        {"c:\\documents", "C:\\DOCUME~1", "C:\\Documents", 0},
        {"C:\\DOCUME~1\\IMG_20~2.JPG", "C:\\DOCUME~1\\IMG_20~2.JPG", "C:\\Documents\\IMG_20201231_202020.jpg",
         0},
        {"C:\\Documents\\img_20201231_101010.JPG", "C:\\DOCUME~1\\IMG_20~1.JPG",
         "C:\\Documents\\IMG_20201231_101010.jpg", 0},
        // Relative to the current directory, blanks and ".." resolved.
        {"old photos", "C:\\DOCUME~1\\OLDPHO~1", "C:\\Documents\\Old Photos", 0},
        {"C:Old Photos\\..\\notes.txt", "C:\\DOCUME~1\\NOTES.TXT", "C:\\Documents\\notes.txt", 0},
        {"C:\\", "C:\\", "C:\\", 0},
        // A file whose name is a device's: its alias, and back.
        {"C:\\con.txt", "C:\\CON~1.TXT", "C:\\con.txt", 0},
        {"C:\\CON~1.TXT", "C:\\CON~1.TXT", "C:\\con.txt", 0},
        // Nothing of that name: a missing file, or a missing path on the way.
        {"C:\\Documents\\no such photo.jpg", nullptr, nullptr, dos_error::file_not_found},
        {"C:\\No Such Dir\\notes.txt", nullptr, nullptr, dos_error::path_not_found},
        {"Q:\\Documents", nullptr, nullptr, dos_error::path_not_found},
    };
    for (const form_case& c : cases) {
        form s = short_form(c.asked);
        form l = long_form(c.asked);
        // The error tells where the search ended: file_not_found when only the last part is
        // missing, path_not_found when a directory before it or the drive itself is.
        if (c.short_path == nullptr) {
            EXPECT_TRUE(s.carry && l.carry) << c.asked;
            EXPECT_EQ(s.ax, c.error) << c.asked;
            EXPECT_EQ(l.ax, c.error) << c.asked;
            continue;
        }
        EXPECT_FALSE(s.carry) << c.asked << " error " << s.ax;
        EXPECT_EQ(s.text, c.short_path) << c.asked;
        EXPECT_FALSE(l.carry) << c.asked << " error " << l.ax;
        EXPECT_EQ(l.text, c.long_path) << c.asked;
        // Zero as well as no carry: every part of the name could be shown, so none was left as an
        // alias.
        EXPECT_EQ(l.ax, 0) << c.asked;
    }
}

// This needs a host file system that keeps names apart by case, since each pair must exist as two
// entries.
TEST_F(long_names, a_name_that_two_host_names_spell_in_different_case_is_an_error) {
    fs::path c = dir("c");
    fs::create_directories(c / "Old Photos");
    fs::create_directories(c / "old photos");
    write_host_file(c / "README.TXT", "upper");
    write_host_file(c / "readme.txt", "lower");
    start("C=c");
    // The first spelling matches one twin exactly and is refused all the same, for to DOS the case
    // says nothing. The last has the doubtful name in the middle of the path, so the walk must
    // stop there too.
    for (const char* twin : {"C:\\Old Photos", "C:\\OLD PHOTOS", "C:\\old photos\\x"}) {
        form s = short_form(twin);
        EXPECT_TRUE(s.carry) << twin << " gave " << s.text;
        // Either error will do; what matters is that neither twin is picked silently.
        EXPECT_TRUE(s.ax == dos_error::file_not_found || s.ax == dos_error::path_not_found) << twin;
    }
    // Each twin is still reached by its own 8.3 name, and shows its own name.
    auto twins = names_of(find_all("C:\\OLDPHO*.*", dos_attr::directory));
    // Both twins must be listed, each under an alias of its own, or there would be no way left to
    // reach one of them.
    ASSERT_EQ(twins.size(), 2u);
    std::set<std::string> shown;
    for (const std::string& alias : twins)
        shown.insert(long_form("C:\\" + alias).text);
    // A set, because which twin gets which alias does not matter here. If both aliases led to the
    // same directory the set would hold one name and the comparison would fail.
    EXPECT_EQ(shown, (std::set<std::string>{"C:\\Old Photos", "C:\\old photos"}));
    // An 8.3 spelling means the DOS name it is.
    EXPECT_EQ(long_form("C:\\readme.txt").text, "C:\\README.TXT");
    // README.TXT holds the plain 8.3 name, so its lower-case twin is reached by the numbered alias
    // and shows its own spelling.
    EXPECT_EQ(long_form("C:\\README~1.TXT").text, "C:\\readme.txt");
}

// The host's names are UTF-8 and the program's are Shift-JIS, so every comparison here also
// crosses a conversion, once in each direction.
TEST_F(long_names, shift_jis_names_cross_whole_under_code_page_932) {
    // Set before start, which chooses the code page from it.
    setenv("TORV_CODEPAGE", "932", 1);
    fs::path c = dir("c");
    // "hyou" (second byte 5Ch in Shift-JIS) and a long Japanese name.
    fs::create_directories(c / "\xE8\xA1\xA8");
    write_host_file(c / "\xE8\xA1\xA8" /
                        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1"
                        "\xE3\x82\xA4\xE3\x83\xAB.txt",
                    "j");
    start("C=c");
    // The first directory is the single character 95h 5Ch. Its second byte equals a backslash, so
    // code that split the path byte by byte would find a separator inside the name.
    const std::string long_path =
        "C:\\\x95\x5C\\\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B.txt";
    // The alias is cut between characters: three of two bytes each make six, and "~1" fills the
    // eight. The extension is upper-cased, while the double-byte characters pass unchanged.
    const std::string short_path = "C:\\\x95\x5C\\\x93\xFA\x96\x7B\x8C\xEA~1.TXT";
    EXPECT_EQ(short_form(long_path).text, short_path);
    form l = long_form(short_path);
    EXPECT_FALSE(l.carry);
    // The round trip must give back the very bytes that were typed, with no character replaced on
    // the way.
    EXPECT_EQ(l.text, long_path);
    EXPECT_EQ(l.ax, 0);
}

// Four of the five names cannot be given to the program in full, each for a reason noted at its
// file. Such a name is no error: the caller gets a path that still works, and ax tells that it is
// not the long one.
TEST_F(long_names, a_name_the_code_page_cannot_show_keeps_its_alias_and_says_so) {
    fs::path c = dir("c");
    write_host_file(c / "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "cp437 has no kanji");
    write_host_file(c / "what?.txt", "a character no long name holds");
    write_host_file(c / "M\xC3\xBCller Notes.txt", "u-umlaut is 81h, a lead byte to the program");
    write_host_file(c / "caf\xC3\xA9 au lait.txt", "e-acute is 82h as well");
    write_host_file(c / "plain long name.txt", "shows");
    start("C=c");
    // The aliases come from the listing, so the test need not know what is made of characters that
    // the code page lacks.
    for (const std::string& alias : names_of(find_all("C:\\*.*", 0))) {
        form l = long_form("C:\\" + alias);
        ASSERT_FALSE(l.carry) << alias;
        if (alias == "PLAINL~1.TXT") {
            EXPECT_EQ(l.text, "C:\\plain long name.txt");
            EXPECT_EQ(l.ax, 0);
        } else {
            EXPECT_EQ(l.text, "C:\\" + alias);
            // Carry stays clear and ax is 1, which is how a caller tells an alias kept for want of
            // characters from a name that is simply short.
            EXPECT_EQ(l.ax, 1) << alias;
        }
    }
}

// One link points to a directory beside the drive's root and the other to a directory within it.
// The second must go on working, so refusing all links would not pass.
TEST_F(long_names, reach_nothing_through_a_link_that_leaves_the_drive) {
    fs::path c = dir("c");
    fs::path outside = dir("outside/Secret Plans");
    write_host_file(outside / "plan.txt", "x");
    fs::create_directory_symlink(outside, c / "Leads Out");
    fs::create_directories(c / "Inside Dir");
    fs::create_directory_symlink(c / "Inside Dir", c / "Stays Inside");
    start("C=c");
    // There and back gives the link's own name and not that of its target, Inside Dir: the link is
    // followed to find the entry but not to name it.
    EXPECT_EQ(long_form(short_form("C:\\Stays Inside").text).text, "C:\\Stays Inside");
    // The long-name services are held to this only where the 8.3 search hides such a link as well;
    // where it still finds the link, the rest is skipped.
    if (!find_all("C:\\LEADSO~1", dos_attr::directory).empty())
        GTEST_SKIP() << "the 8.3 services still follow a link out of the drive";
    EXPECT_TRUE(short_form("C:\\Leads Out").carry);
    EXPECT_TRUE(short_form("C:\\Leads Out\\plan.txt").carry);
    // Making a directory is tried too, since it would change something outside the drive; the
    // host's side is then looked at directly.
    EXPECT_TRUE(dos_long_make_dir("C:\\Leads Out\\New Dir").carry);
    EXPECT_FALSE(fs::exists(outside / "New Dir"));
}

TEST_F(long_names, are_refused_where_the_dos_or_the_drive_has_none) {
    fs::path c = dir("c");
    fs::path d = dir("d");
    fs::create_directories(c / "Documents");
    fs::create_directories(d / "Documents");
    write_host_file(d / "Documents" / "a long name.txt", "x");
    start("C=c;D=d,short");
    // C: has the services while D: is refused them, so the "short" of the map works on its drive
    // alone.
    EXPECT_FALSE(short_form("C:\\Documents").carry);
    // Asks the five services in turn on one drive. The buffer is shared because no result text is
    // read, and the refusal must be no_long_names, which tells a program to fall back to 8.3
    // names.
    auto every_service_refuses = [](const std::string& drive) {
        char buffer[long_path_size];
        uint16_t action = 0;
        std::string dir = drive + "\\Documents";
        std::string file = dir + "\\a long name.txt";
        dos_result results[] = {
            dos_get_short_path_name(dir.c_str(), buffer),
            dos_get_long_path_name(dir.c_str(), buffer),
            dos_long_make_dir((dir + "\\Project Notes").c_str()),
            dos_long_rename(file.c_str(), (dir + "\\another long name.txt").c_str()),
            dos_long_create((dir + "\\A New File.txt").c_str(), 0, action),
        };
        for (const dos_result& r : results) {
            EXPECT_TRUE(r.carry) << drive;
            EXPECT_EQ(r.ax, dos_error::no_long_names) << drive;
        }
    };
    every_service_refuses("D:");
    // This switch covers the whole DOS: C: answered a moment ago and now refuses. C: has no "a
    // long name.txt" to rename, so the error also shows that the refusal comes before any look at
    // the disk.
    host::dos_set_long_names(false);
    every_service_refuses("C:");
    // An error code alone would not prove that nothing was done, so the host directories are
    // checked for the names asked for, and the file to be renamed must still be there.
    EXPECT_FALSE(fs::exists(c / "Documents" / "Project Notes"));
    EXPECT_FALSE(fs::exists(d / "Documents" / "Project Notes"));
    EXPECT_FALSE(fs::exists(c / "Documents" / "A New File.txt"));
    EXPECT_FALSE(fs::exists(d / "Documents" / "A New File.txt"));
    EXPECT_TRUE(fs::exists(d / "Documents" / "a long name.txt"));
}

TEST_F(long_names, make_a_directory_under_the_name_typed) {
    fs::path c = dir("c");
    fs::path r = dir("r");
    fs::create_directories(c / "Documents");
    fs::create_directories(c / "Documents" / "Old Photos");
    start("C=c;R=r,readonly");
    // The parent is found in any case and keeps its spelling on the host; only the new last part
    // is taken as typed.
    EXPECT_FALSE(dos_long_make_dir("c:\\documents\\Project Notes").carry);
    EXPECT_TRUE(fs::is_directory(c / "Documents" / "Project Notes"));
    // The new directory has its alias at once, without a restart.
    EXPECT_EQ(long_form("C:\\DOCUME~1\\PROJEC~1").text, "C:\\Documents\\Project Notes");
    // Trailing blanks and dots go, as DOS drops them.
    EXPECT_FALSE(dos_long_make_dir("C:\\Documents\\Old Drafts. ").carry);
    EXPECT_TRUE(fs::is_directory(c / "Documents" / "Old Drafts"));
    // An 8.3 name is made as DOS makes new names.
    EXPECT_FALSE(dos_long_make_dir("C:\\Documents\\NOTES").carry);
    EXPECT_TRUE(fs::is_directory(c / "Documents" / "notes"));

    struct refusal {
        const char* path;
        uint16_t error;
    };
    // A name already there in another case is denied, for making it would create twins that DOS
    // cannot tell apart. Names with a wildcard or a colon, or of dots alone, count as a bad path.
    for (const refusal& x : {refusal{"C:\\Documents\\project notes", dos_error::access_denied},
                             refusal{"C:\\Documents\\OLD PHOTOS", dos_error::access_denied},
                             refusal{"C:\\Documents\\a*b", dos_error::path_not_found},
                             refusal{"C:\\Documents\\a:b", dos_error::path_not_found},
                             refusal{"C:\\Documents\\...", dos_error::path_not_found},
                             refusal{"C:\\No Such Dir\\Project Notes", dos_error::path_not_found}}) {
        dos_result m = dos_long_make_dir(x.path);
        EXPECT_TRUE(m.carry) << x.path;
        EXPECT_EQ(m.ax, x.error) << x.path;
    }
    // The host may keep case apart, so this looks for a second directory beside Project Notes.
    EXPECT_FALSE(fs::exists(c / "Documents" / "project notes"));
    // A read-only drive is a write-protected disk.
    critical_guard guard(answer_fail);
    // The guard answers the critical error with fail, so the call comes back with carry instead of
    // trying again, and the error is raised just once.
    dos_result m = dos_long_make_dir("R:\\Project Notes");
    EXPECT_TRUE(m.carry);
    ASSERT_EQ(critical_calls.size(), 1u);
    EXPECT_EQ(critical_calls[0].di, critical_code::write_protected);
    EXPECT_FALSE(fs::exists(r / "Project Notes"));
}

TEST_F(long_names, a_directory_or_file_deeper_than_dos_can_name_is_not_made) {
    fs::path c = dir("c");
    // Seven levels of aliases: 62 characters of DOS path already.
    std::string dos = "C:";
    fs::path host = c;
    for (int i = 0; i < 7; ++i) {
        // Each level is the only entry of its parent, so all seven get the alias DIRECT~1. Without
        // "C:\" that makes seven times 8 characters and six separators, 56 + 6 = 62.
        host /= "DIRECTORY" + std::to_string(i);
        dos += "\\DIRECT~1";
    }
    fs::create_directories(host);
    start("C=c");
    // The deepest directory itself can still be named, so the refusals below come from the part
    // added to it.
    ASSERT_FALSE(short_form(dos).carry);
    dos_result m = dos_long_make_dir((dos + "\\A Long Name").c_str());
    EXPECT_TRUE(m.carry);
    EXPECT_EQ(m.ax, dos_error::path_not_found);
    EXPECT_FALSE(fs::exists(host / "A Long Name"));
    uint16_t action = 0;
    dos_result f = dos_long_create((dos + "\\A Long Name.txt").c_str(), 0, action);
    EXPECT_TRUE(f.carry);
    EXPECT_EQ(f.ax, dos_error::path_not_found);
    EXPECT_FALSE(fs::exists(host / "A Long Name.txt"));
    // The host was searched for the long names only; this search would also find a file left there
    // under another name.
    EXPECT_TRUE(find_all(dos + "\\*.*", 0).empty()) << "nothing left behind for DOS either";
}

TEST_F(long_names, rename_a_file_to_the_name_typed) {
    fs::path c = dir("c");
    fs::create_directories(c / "Old Photos");
    write_host_file(c / "img0001.jpg", "photo");
    write_host_file(c / "taken.txt", "there");
    start("C=c");
    // The target lies in another directory, so this is a move and a new name in one call.
    EXPECT_FALSE(dos_long_rename("C:\\IMG0001.JPG", "C:\\Old Photos\\Summer at the Lake.jpg").carry);
    EXPECT_EQ(read_host_file(c / "Old Photos" / "Summer at the Lake.jpg"), "photo");
    EXPECT_FALSE(fs::exists(c / "img0001.jpg"));
    EXPECT_EQ(names_of(find_all("C:\\OLDPHO~1\\*.*", 0)), std::vector<std::string>{"SUMMER~1.JPG"});
    // The name is taken in any case; nothing is replaced.
    dos_result r = dos_long_rename("C:\\TAKEN.TXT", "C:\\Old Photos\\summer AT the lake.JPG");
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, dos_error::access_denied);
    // The refused rename leaves the source where it was, with its contents.
    EXPECT_EQ(read_host_file(c / "taken.txt"), "there");
    // A rename does not reach across drives, and D: is not even mapped here. Only the refusal is
    // checked, not which error it gives.
    EXPECT_TRUE(dos_long_rename("C:\\TAKEN.TXT", "D:\\Elsewhere Entirely.txt").carry);
}

}  // namespace
