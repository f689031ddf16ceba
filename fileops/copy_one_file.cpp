/*
 * Brings one named file into a destination directory, or onto a typed target name. copy_one_file
 * finds how the name conflicts there, asks for a rule where one is needed, and lets decide choose
 * between a plain copy, a copy under a new name and a skip. Both kinds of copy go through
 * check_free_space and then run_copy, in that order, because the check leaves behind the size that
 * the progress display uses. The rule in copy_condition outlives the call and so serves the next
 * file too, while error_code is tested between the steps and stops those that follow.
 */
#include "fileops/copy_one_file.h"

#include <cstring>

#include "core/core_state.h"
#include "errors/error_codes.h"
#include "fileops/copy_engine.h"
#include "fileops/message_line.h"
#include "fileops/same_name_prompts.h"
#include "panel/disk_info.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/find_file.h"
#include "panel/layout.h"
#include "panel/paths.h"
#include "panel/size_display.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/number_output.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

int16_t copy_condition = copy_rule::not_chosen;
uint16_t target_attr_abnormal = 0;

namespace {

// Files above this size show how far their copy has come.
constexpr uint32_t progress_threshold = 1u << 20;
constexpr int percent_cells = 5;  // " 100%"

enum class action { copy, copy_renamed, skip };

// With found false the other members are 0, so a caller that reads only size sees a missing file
// as an empty one.
struct found_file {
    bool found;
    uint8_t attr;
    uint16_t time;
    uint16_t date;
    uint32_t size;
};

found_file look_up(const char* path) {
    dos_find_record record{};
    if (!find_file(path, record)) return {false, 0, 0, 0, 0};
    return {true, record.attr, record.time, record.date, record.size};
}

// Borrowed, not copied: the record must stay alive until the pointer is set back to nullptr, as
// copy_walked_file does right after its copy.
const dos_find_record* walked_source = nullptr;

// The source name in source_dir, as the walk found it or as a search finds
// it now.
found_file look_up_source(const char* source_path, const char* name) {
    // Only the name is compared, not the directory, so a record left set could answer for a file
    // of the same name elsewhere.
    if (walked_source != nullptr && std::strcmp(walked_source->name, name) == 0) {
        const dos_find_record& r = *walked_source;
        return {true, r.attr, r.time, r.date, r.size};
    }
    return look_up(source_path);
}

// Under these two rules dest_dir is the complete name of the target file, not a directory, so no
// name is appended to it and the same-name check is left out.
bool typed_target() {
    return copy_condition == copy_rule::typed_existing || copy_condition == copy_rule::typed_new;
}

bool menu_needed(int conflict_value) {
    if (conflict_value <= 0) return false;
    if (copy_condition == copy_rule::not_chosen) return true;
    // A newer or overwrite rule chosen earlier does not cover a target with unusual attributes:
    // the question comes again for that file, and its answer replaces the rule for the files after
    // it.
    if (target_attr_abnormal &&
        (copy_condition == copy_rule::newer || copy_condition == copy_rule::overwrite))
        return true;
    return settings_block.opt_stepwise_asking != 0;
}

// The typed rules come with conflict::none and leave at the first test. A rule still not_chosen
// after the menu falls to the default and skips the file, as does_not does.
action decide(int conflict_value) {
    if (conflict_value == conflict::none) return action::copy;
    switch (copy_condition) {
        case copy_rule::overwrite:
            return action::copy;
        case copy_rule::newer:
            return conflict_value == conflict::newer ? action::copy : action::skip;
        case copy_rule::rename:
            return action::copy_renamed;
        default:
            return action::skip;
    }
}

// The percentage after the "Copying " note, written only when it changes.
uint32_t progress_total = 0;
// No percentage is -1, so the first call after start_progress writes even 0%.
int progress_shown = -1;
int progress_column = 0;

void show_progress(uint32_t bytes_copied) {
    // The product needs 64 bits: times 100, a count above about 42 million would overflow 32. For
    // example, 3145728 of 4194304 bytes gives 75. The divisor is not 0, since start_progress
    // installs this callback only for sizes above the threshold.
    int percent = static_cast<int>(static_cast<uint64_t>(bytes_copied) * 100 / progress_total);
    if (percent == progress_shown) return;
    progress_shown = percent;
    uint8_t a = attribute_of(settings_block.attr_background);
    put_int(static_cast<int16_t>(percent), percent_cells - 1, progress_column, screen_layout.message_row, a);
    put_text(progress_column + percent_cells - 1, screen_layout.message_row, a, "%", 0);
}

void start_progress(uint32_t size, int message_end) {
    copy_progress = nullptr;
    if (size <= progress_threshold) return;
    progress_total = size;
    progress_shown = -1;
    int last = screen_columns - percent_cells;
    // A note that ends too far right has its last cells overwritten by the percentage, which then
    // stays within the row.
    progress_column = message_end < last ? message_end : last;
    copy_progress = show_progress;
}

// The source's size as the free-space check found it, for the progress
// of the copy that follows it.
uint32_t checked_source_size = 0;

// Gives 0 for a path that does not fit or a source that is not found; the free-space check then
// has nothing to object to.
uint32_t source_size_of(const char* dir_with_backslash, const char* name) {
    char path[full_path_size];
    if (!join_path(path, dir_with_backslash, name, sizeof path)) return 0;
    return look_up_source(path, name).size;
}

// The engine on source_path + name and target; the note and its progress
// shown meanwhile.
// plain: the target gets the archive attribute alone; clear_first: a file
// stands where the target goes, its attributes cleared so that it can be
// replaced.
void run_copy(const char* note, char* source_path, const char* name, const char* target, bool plain,
              bool clear_first) {
    uint32_t size = checked_source_size;
    if (!append_text(source_path, name, file_path_size)) return;
    int end = show_message(note);
    start_progress(size, end);
    // The settings are words of which bit 0 counts.
    copy_options options = {.verify = (settings_block.opt_verify_copy & 1) != 0,
                            .preserve_attributes = (settings_block.opt_preserve_attrib & 1) != 0,
                            .plain_attributes = plain,
                            .clear_target_first = clear_first};
    // The result replaces error_code, so a failed copy also holds back later files: copy_one_file
    // copies nothing unless error_code is no_error.
    error_code = static_cast<int16_t>(copy_file(source_path, target, options));
    copy_progress = nullptr;
}

void copy_plain(char* source_path, char* target_path, const char* name, const char* dest_dir,
                int conflict_value) {
    check_free_space(source_path, name, dest_dir, conflict_value);
    if (error_code != no_error) return;
    blank_message_line();
    // copy_one_file joined dest_dir with an empty name to get a directory prefix; a typed target
    // is a file name and must lose that backslash again.
    if (typed_target()) strip_backslash(target_path);
    char note[message_text_size];
    // Built before the name is appended to target_path, so the note names the file once and then
    // the directory.
    build_message(note, "Copying ", name, " to ", target_path);
    // A typed target may be a file already; a target of the directory's
    // own is one when the same-name check found one there.
    bool clear_first = true;
    if (!typed_target()) {
        if (!append_text(target_path, name, file_path_size)) return;
        clear_first = conflict_value != conflict::none;
    }
    run_copy(note, source_path, name, target_path, false, clear_first);
}

void copy_renamed(char* source_path, char* target_path, const char* name, const char* dest_dir,
                  int conflict_value) {
    check_free_space(source_path, name, dest_dir, conflict_value);
    if (error_code != no_error) return;
    char new_name[component_size];
    if (ask_new_copy_name(name, dest_dir, new_name) != 1) {
        // Leaving the name prompt counts as a break of the whole command, not as a skip of this
        // file.
        error_code = error::user_break;
        return;
    }
    // The new name was taken with an empty file of that name a moment ago
    // (it fitted this buffer then); a copy refused now leaves nothing.
    char taken[full_path_size];
    (void)join_path(taken, dest_dir, new_name, sizeof taken);
    char source_name[file_path_size];
    char note[message_text_size];
    if (!join_path(source_name, source_path, name, sizeof source_name) ||
        !append_text(target_path, new_name, file_path_size)) {
        (void)dos_delete(taken);
        return;
    }
    build_message(note, "Renamecopying ", source_name, " to ", target_path);
    blank_message_line();
    // The plain flag overrides the preserve setting: a renamed copy gets the archive attribute
    // alone.
    run_copy(note, source_path, name, target_path, true, conflict_value != conflict::none);
}

void skip_file(const char* name) {
    if (error_code != no_error) return;
    blank_message_line();
    char note[message_text_size];
    build_message(note, "Dose not copy ", name);
    (void)show_message(note);
    beep();
}

}  // namespace

void use_walked_source(const dos_find_record* record) {
    walked_source = record;
}

void copy_one_file(const char* source_dir, const char* dest_dir, const char* name, int entry_index,
                   int /*variant*/) {
    poll_user_break();
    char source_path[file_path_size];
    char target_path[file_path_size];
    if (error_code == no_error && join_path(source_path, source_dir, "", sizeof source_path) &&
        join_path(target_path, dest_dir, "", sizeof target_path)) {
        // Must come before menu_needed, which reads the target_attr_abnormal that same_name_check
        // sets.
        int conflict_value = typed_target() ? conflict::none : same_name_check(source_dir, dest_dir, name);
        if (menu_needed(conflict_value)) copy_condition = static_cast<int16_t>(ask_copy_condition(name));
        if (error_code == no_error) {
            // The tree copy passes -1 as the index, so no cursor line is drawn for its files.
            if (entry_index >= drive_entry_count) draw_cursor_line(entry_index, page_switch, with_bar);
            switch (decide(conflict_value)) {
                case action::copy:
                    copy_plain(source_path, target_path, name, dest_dir, conflict_value);
                    break;
                case action::copy_renamed:
                    copy_renamed(source_path, target_path, name, dest_dir, conflict_value);
                    break;
                case action::skip:
                    skip_file(name);
                    break;
            }
        }
    }
    blank_message_line();
}

int same_name_check(const char* source_dir, const char* dest_dir, const char* name) {
    // Cleared first, so that the previous file's target cannot bring up the menu for this one.
    target_attr_abnormal = 0;
    char source_path[full_path_size];
    char target_path[full_path_size];
    if (!join_path(source_path, source_dir, name, sizeof source_path) ||
        !join_path(target_path, dest_dir, name, sizeof target_path))
        return conflict::in_the_way;
    found_file target = look_up(target_path);
    if (!target.found) return conflict::none;
    if (target.attr & dos_attr::directory) {
        error_code = error::drive_or_name;
        return conflict::in_the_way;
    }
    // Read-only with archive, 01h + 20h = 21h, counts as abnormal; 00h and 20h do not.
    if (target.attr != 0 && target.attr != dos_attr::archive) target_attr_abnormal = 1;
    found_file source = look_up_source(source_path, name);
    if (source.found && (source.attr & dos_attr::directory)) {
        error_code = error::drive_or_name;
        return conflict::in_the_way;
    }
    // With the source gone the copy goes ahead and ends in a read error; copy_file opens the
    // source before it touches the target.
    if (!source.found) return conflict::none;
    // DOS packs dates and times with the largest unit in the high bits, so plain comparison orders
    // them. On equal dates, 6000h (12:00) is newer than 5800h (11:00); equal stamps count as not
    // newer.
    bool newer = source.date > target.date || (source.date == target.date && source.time > target.time);
    return newer ? conflict::newer : conflict::not_newer;
}

void check_free_space(const char* source_path_dir, const char* name, const char* dest_dir,
                      int conflict_value) {
    uint32_t source_size = source_size_of(source_path_dir, name);
    checked_source_size = source_size;
    disk_info(dest_dir[0], 1);
    // Wider than a file's size where the drive reports more than 4 GiB.
    uint64_t free = disk_query.free;
    // A file under a new name needs room for all its bytes, also when a rename avoids an existing
    // one.
    bool whole_file = (conflict_value == conflict::none && copy_condition != copy_rule::typed_existing) ||
                      (conflict_value > 0 && copy_condition == copy_rule::rename);
    // A replaced file gives its room back, so only the growth has to fit: 5000 bytes over 3000
    // need 2000 free. Combinations in neither group, such as a not newer source under the newer
    // rule, are not checked.
    bool growth_only = (conflict_value > 0 && copy_condition == copy_rule::overwrite) ||
                       (conflict_value == conflict::newer && copy_condition == copy_rule::newer) ||
                       copy_condition == copy_rule::typed_existing;
    if (whole_file) {
        if (source_size > free) error_code = error::disk_full;
    } else if (growth_only) {
        // Only a file that replaces another needs the other's size: a
        // search less per new file in a big directory.
        char target[full_path_size];
        if (typed_target()) {
            copy_text(target, dest_dir, full_path_size - 1);
        } else if (!join_path(target, dest_dir, name, sizeof target)) {
            return;
        }
        uint32_t target_size = look_up(target).size;
        auto growth = static_cast<int32_t>(source_size - target_size);
        if (growth > 0 && static_cast<uint64_t>(growth) > free) error_code = error::disk_full;
    }
}
