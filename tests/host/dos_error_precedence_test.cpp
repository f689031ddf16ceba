// Which DOS error a path gets when it is wrong in more than one way: a bad
// final name under a missing directory, a directory that cannot be read,
// a drive whose directory is gone. The order in which a path's parts are
// checked decides it, and programs act on the code they get.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos_fixture.h"
#include "platform/host/dos/linux/fault_seams.h"

namespace {

using namespace dos_test;
using host::dos::host_call;
namespace faults = host::dos::faults;

class dos_error_precedence : public sandbox {
protected:
    void SetUp() override {
        sandbox::SetUp();
        c = dir("c");
        write_host_file(c / "file.txt", "f");
        fs::create_directories(c / "dir" / "sub");
        write_host_file(c / "dir" / "in.txt", "i");
        start("C=c");
    }

    // The root's listing read once it has settled, so that it is trusted
    // and a fault of a directory read meets DIR alone.
    void trust_the_root() {
        // The host's clock moved past the window within which a change may
        // hide behind an unchanged stamp (two seconds at the most).
        faults::move_clock(3);
        find_all("C:\\*.*", 0x10);
    }

    fs::path c;
};

// The error of each service on a path, in this order; "ok" where one
// succeeds (the cases are paths that every service refuses, so nothing
// changes on the way).
std::string outcomes_of(const std::string& path) {
    const char* p = path.c_str();
    dos_find_record record{};
    void* old = dos_get_dta();
    dos_set_dta(&record);
    const std::pair<const char*, dos_result (*)(const char*)> services[] = {
        {"open", [](const char* q) { return dos_open(q, 0); }},
        {"create", [](const char* q) { return dos_create(q, 0); }},
        {"find", [](const char* q) { return dos_find_first(q, 0x10); }},
        {"attr", [](const char* q) { return dos_get_attributes(q); }},
        {"mkdir", dos_make_dir},
        {"chdir", dos_change_dir},
        {"delete", dos_delete},
        {"rename", [](const char* q) { return dos_rename(q, "C:\\NEW.TXT"); }},
        {"rmdir", dos_remove_dir},
    };
    std::string text;
    for (const auto& [name, service] : services) {
        dos_result r = service(p);
        text += std::string(text.empty() ? "" : " ") + name + " " + (r.carry ? std::to_string(r.ax) : "ok");
    }
    dos_set_dta(old);
    return text;
}

// Every service fails with code.
std::string all_fail_with(int code) {
    std::string text;
    for (const char* name : {"open", "create", "find", "attr", "mkdir", "chdir", "delete", "rename", "rmdir"})
        text += std::string(text.empty() ? "" : " ") + name + " " + std::to_string(code);
    return text;
}

// Every service: path not found (3); the bad final name of a directory
// that is there: file not found (2) where the name must exist, path not
// found where it is made, no more files (18) for a search.
const std::string all_path_not_found = all_fail_with(3);
const std::string bad_final_name = "open 2 create 3 find 18 attr 2 mkdir 3 chdir 3 delete 2 rename 2 rmdir 3";

struct precedence_case {
    const char* path;
    std::string outcomes;
};

TEST_F(dos_error_precedence, a_path_wrong_twice_gets_the_error_of_its_first_fault) {
    const precedence_case cases[] = {
        {"C:\\NODIR\\FILENAMELONG.TXT", all_path_not_found},
        {"C:\\NODIR\\FI|E.TXT", all_path_not_found},
        {"C:\\NODIR\\*.TXT", all_path_not_found},
        {"C:\\NODIR\\SUB\\FILENAMELONG.TXT", all_path_not_found},
        {"C:\\FILE.TXT\\FILENAMELONG.TXT", all_path_not_found},
        {"C:\\FILE.TXT\\X", all_path_not_found},
        {"C:\\DIRECTORYNAME\\NODIR\\X.TXT", all_path_not_found},
        {"C:\\DI|R\\X.TXT", all_path_not_found},
        {"C:\\DIR\\FILENAMELONG.TXT", bad_final_name},
        {"C:\\DIR\\NODIR\\NONE.TXT", all_path_not_found},
        {"C:\\DIR\\SUB\\..\\..\\NODIR\\X.TXT", all_path_not_found},
    };
    for (const precedence_case& k : cases)
        EXPECT_EQ(outcomes_of(k.path), k.outcomes) << k.path;
}

// A directory the host refuses to read (EACCES: access denied, 5) or fails
// to read (EIO: a read fault the handler fails, 30): a final name that is
// bad is refused before the directory is read; a good one, or a directory
// to go through, meets the refusal; only a search's bad pattern gets it.
TEST_F(dos_error_precedence, a_directory_that_cannot_be_read_against_bad_names) {
    trust_the_root();
    for (auto [error, code] : {std::pair{EACCES, 5}, std::pair{EIO, 30}}) {
        const std::string refused = all_fail_with(code);
        const std::string bad_name = "open 2 create 3 find " + std::to_string(code) +
                                     " attr 2 mkdir 3 chdir 3 delete 2 rename 2 rmdir 3";
        const std::pair<const char*, std::string> cases[] = {
            {"C:\\DIR\\FILENAMELONG.TXT", bad_name}, {"C:\\DIR\\*.*", bad_name},
            {"C:\\DIR\\NONE.TXT", refused},          {"C:\\DIR\\IN.TXT", refused},
            {"C:\\DIR\\SUB\\X.TXT", refused},        {"C:\\DIR\\TOOLONGNAME\\X.TXT", all_path_not_found},
        };
        for (const auto& [path, outcomes] : cases) {
            faults::reset();
            faults::fail(host_call::opendir, error, 1, faults::every_use);
            // DIR alone: the root is read again whenever the mount table
            // changes somewhere on the machine.
            faults::only_below((c / "dir").c_str());
            std::string seen = outcomes_of(path);
            faults::reset();
            EXPECT_EQ(seen, outcomes) << path << " errno " << error;
        }
    }
}

// Drive not ready, failed by the default handler: 21.
TEST_F(dos_error_precedence, a_drive_whose_directory_is_gone_is_not_ready_before_any_name) {
    fs::rename(c, root / "gone");
    for (const char* path :
         {"C:\\NODIR\\FILENAMELONG.TXT", "C:\\FI|E.TXT", "C:\\DIR\\NONE.TXT", "C:NONE.TXT"})
        EXPECT_EQ(outcomes_of(path), all_fail_with(21)) << path;
}

}  // namespace
