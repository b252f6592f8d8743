/*
 * Checks the text parsing behind the program's update and its online service: splitting a download
 * address, reading the version reply, and choosing the service's host and port. The functions take
 * text and return values, so no fixture, socket or file is needed. A refused address is expected
 * as std::nullopt and not as a partly filled result, and the chooser relies on that to move on to
 * its next source.
 */
#include "screens/update_location.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screens/service_address.h"

namespace {

using screens::ServiceAddress;
using screens::UpdateLocation;

struct LocationCase {
    const char* name;
    std::string address;
    std::optional<UpdateLocation> expected;
};

// gtest finds this overload through the argument's namespace and names the case in a failure
// instead of dumping the struct's bytes.
void PrintTo(const LocationCase& c, std::ostream* out) { *out << c.name; }

class UpdateLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(UpdateLocationTest, SplitsHostPathAndAStoredNameOrRefuses) {
    EXPECT_EQ(screens::parseUpdateLocation(GetParam().address), GetParam().expected);
}

const std::string kHost127(127, 'h');

// The scheme's name does not matter, but the double slash is required, and the port is 80 unless
// given. The path limit counts the leading slash: a slash and 510 characters pass, a slash and 511
// do not. The name is what follows the last slash, backslash or colon, so /a\b gives b and /C:x
// gives x. A name that is empty, . or .. is refused, also behind a backslash.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UpdateLocationTest,
    ::testing::Values(
        LocationCase{"scheme_host_path", "x://h/dir/setup.exe", UpdateLocation{"h", 80, "/dir/setup.exe", "setup.exe"}},
        LocationCase{"host_with_port", "http://h:8080/a/b.bin", UpdateLocation{"h", 8080, "/a/b.bin", "b.bin"}},
        LocationCase{"host_of_127", "x://" + kHost127 + "/f", UpdateLocation{kHost127, 80, "/f", "f"}},
        LocationCase{"no_double_slash", "h/dir/setup.exe", std::nullopt},
        LocationCase{"no_slash_after_host", "x://h", std::nullopt},
        LocationCase{"host_of_128", "x://" + std::string(128, 'h') + "/f", std::nullopt},
        LocationCase{"empty_host", "x:///f", std::nullopt},
        LocationCase{"port_out_of_range", "x://h:70000/f", std::nullopt},
        LocationCase{"port_not_a_number", "x://h:80a/f", std::nullopt},
        LocationCase{"path_of_512", "x://h/" + std::string(511, 'p'), std::nullopt},
        LocationCase{"path_of_511", "x://h/" + std::string(510, 'p'),
                     UpdateLocation{"h", 80, "/" + std::string(510, 'p'), std::string(510, 'p')}},
        LocationCase{"name_parent_folder", "x://h/dir/..", std::nullopt},
        LocationCase{"name_this_folder", "x://h/dir/.", std::nullopt},
        LocationCase{"name_empty", "x://h/dir/", std::nullopt},
        LocationCase{"name_with_backslash", "x://h/a\\b", UpdateLocation{"h", 80, "/a\\b", "b"}},
        LocationCase{"name_with_drive", "x://h/C:x", UpdateLocation{"h", 80, "/C:x", "x"}},
        LocationCase{"name_backslash_parent", "x://h/a\\..", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionReply, LinesTwoAndThreeAreTheVersionAndItsAddress) {
    const screens::VersionReply full = screens::readVersionReply("1\n107\nhttp://h/f\nmore");
    EXPECT_EQ(full.latest, 107);
    EXPECT_EQ(full.address, "http://h/f");
    // Blanks before the number are skipped and reading stops at the first character that does not
    // belong to it. A line without digits gives no number at all.
    EXPECT_EQ(screens::readVersionReply("1\n  -3x\n").latest, -3);
    EXPECT_EQ(screens::readVersionReply("1\n99999999999\n").latest, 2147483647) << "held within the int32 range";
    // Without a line feed after line two there is no third line and the address is nullopt; with
    // one, the third line exists and is empty.
    EXPECT_EQ(screens::readVersionReply("1\n106").address, std::nullopt);
    EXPECT_EQ(screens::readVersionReply("1\n106\n").address, "");
    EXPECT_EQ(screens::readVersionReply("1\nnew\n").latest, std::nullopt);
    EXPECT_EQ(screens::readVersionReply("1").latest, std::nullopt);
    // The literal is split after the NUL because the digits 07 would otherwise join its octal
    // escape. The length is given since construction from a plain pointer would stop at the NUL:
    // seven characters and the terminator make 8.
    EXPECT_EQ(screens::readVersionReply(std::string("1\n1\0" "07\n", 8)).latest, 1) << "the reply ends at a NUL";
}

struct ServiceCase {
    const char* name;
    std::string text;
    std::optional<ServiceAddress> expected;
};

void PrintTo(const ServiceCase& c, std::ostream* out) { *out << c.name; }

class ServiceAddressTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceAddressTest, HostOrHostAndPort) {
    EXPECT_EQ(screens::parseServiceAddress(GetParam().text), GetParam().expected);
}

// A colon demands a port from 1 to 65535, and without a colon the port is 80. Blanks, line feeds
// and slashes make the host invalid.
INSTANTIATE_TEST_SUITE_P(Texts, ServiceAddressTest,
                         ::testing::Values(ServiceCase{"host_alone", "service.example", ServiceAddress{"service.example", 80}},
                                           ServiceCase{"host_and_port", "127.0.0.1:8047", ServiceAddress{"127.0.0.1", 8047}},
                                           ServiceCase{"highest_port", "h:65535", ServiceAddress{"h", 65535}},
                                           ServiceCase{"port_0", "h:0", std::nullopt},
                                           ServiceCase{"port_too_high", "h:65536", std::nullopt},
                                           ServiceCase{"empty_port", "h:", std::nullopt},
                                           ServiceCase{"empty", "", std::nullopt},
                                           ServiceCase{"blank_in_host", "a b", std::nullopt},
                                           ServiceCase{"line_feed_in_host", "a\nHost: b", std::nullopt},
                                           ServiceCase{"path_in_host", "h/x", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceAddressChoice, TheEnvironmentWinsThenTheSettingThenTheDefault) {
    // The setting comes first and the environment's value second, null when there is none. A text
    // that does not parse counts as absent, so the next source is used. The parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(screens::chooseServiceAddress("setting.example", "127.0.0.1:8047"), (ServiceAddress{"127.0.0.1", 8047}));
    EXPECT_EQ(screens::chooseServiceAddress("setting.example:81", nullptr), (ServiceAddress{"setting.example", 81}));
    EXPECT_EQ(screens::chooseServiceAddress("setting.example", "bad port:x"), (ServiceAddress{"setting.example", 80}));
    EXPECT_EQ(screens::chooseServiceAddress("no good:", nullptr), (ServiceAddress{"localhost", 80}));
}

}  // namespace
