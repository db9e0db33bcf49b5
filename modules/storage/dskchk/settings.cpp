/*
 * Reads the module's parameters into the one global `settings`, which the tests then use directly.
 * main calls hd_read_params before anything else looks at them. Later code may still change a
 * value: test_seed stores the seed it draws, and self-sense moves through the drive numbers.
 */
#include "modules/storage/dskchk/settings.h"

#include "common/parameters.h"
#include "runtime/format.h"
#include "runtime/text.h"

Settings settings;

namespace {

// The result is a temporary that lives until the end of the calling expression, so pass it
// straight on and keep no pointer to its text.
ShortText switch_for(const char* key) { return ShortText("/%s", key); }

// Emptied first, so that a value found nowhere can be told by its empty text. An empty value
// counts as not given and also gets the fallback.
void read_text_setting(const char* key, std::span<char> value, const char* fallback = "") {
    value[0] = '\0';
    if (!switch_text(switch_for(key), value)) kolmu_param_string(key, value);
    if (value[0] == '\0') copy_text(value, fallback);
}

// A missing setting reads as empty text and matches no word, so the result is then false.
bool setting_is(const char* key, const char* word) {
    char value[32];
    read_text_setting(key, value);
    return same_text_ignoring_case(value, word);
}

}  // namespace

// `fallback` doubles as the output: it is overwritten when a value is found and otherwise returned
// as it came.
uint16_t read_int_setting(const char* key, uint16_t fallback) {
    get_switch_or_param(key, switch_for(key), fallback, Radix::decimal);
    return fallback;
}

void hd_read_params() {
    settings.drive_number = read_int_setting("drive_number", 0);
    settings.cylinders = read_int_setting("cylinders", 0);
    settings.heads = read_int_setting("heads", 0);
    settings.sectors = read_int_setting("sectors", 0);
    settings.firstcyl = read_int_setting("firstcyl", 0);
    settings.lastcyl = read_int_setting("lastcyl", 0);
    settings.megabytes = read_int_setting("megabytes", 0);
    settings.count = read_int_setting("count", 50);
    settings.seed = read_int_setting("seed", 0);
    // The checksum needs all 32 bits, which read_int_setting cannot return. With no value given it
    // stays 0 from the global's initialization.
    if (!switch_number("/checksum", settings.checksum)) kolmu_param_long("checksum", settings.checksum);
    settings.modulus = read_int_setting("modulus", 1);
    settings.media_defects = read_int_setting("media_defects", 75);
    settings.ignore_correctable = setting_is("ignore_correctable", "yes");
    settings.ignore_one_ecc = setting_is("ignore_one_ecc", "yes");
    // Asking for "NO" makes on the default: a missing value, or any word other than no, leaves the
    // option enabled.
    settings.enable_cid = !setting_is("enable_cid", "NO");
    settings.test_ready = !setting_is("test_ready", "NO");
    settings.no_reset = setting_is("no_reset", "yes");
    settings.auto_configure = setting_is("auto_configure", "yes");
    settings.clone = setting_is("clone", "yes");
    settings.zip_retests = read_int_setting("zip_retests", 3);
    kolmu_param_string("zip_drive", settings.zip_drive);
    read_text_setting("astf_file1", settings.astf_file1, "C:\\DSKCHK_C.TMP");
    read_text_setting("astf_file2", settings.astf_file2, "D:\\DSKCHK_D.TMP");
}

// A seed given as 0 is the same as none.
uint16_t test_seed() {
    if (settings.seed == 0) settings.seed = kolmu_get_seed();
    return settings.seed;
}
