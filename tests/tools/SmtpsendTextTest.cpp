// The command-line text handling of smtpsend: UTF-8 to UTF-16 and back,
// mailboxes, proxy URLs and numbers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>

#include "Mailbox.h"
#include "Numbers.h"
#include "ProxyUrl.h"
#include "Utf16.h"

namespace smtpsend {
namespace {

TEST(SmtpsendUtf16, EncodesEverySequenceLengthAndComesBack)
{
    const std::string text = "a\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x93\xA7";  // a, é, 東, 📧
    EXPECT_EQ(WText(SMTPCLIENT_TEXT("a\xE9\x6771\xD83D\xDCE7")), Utf8ToUtf16(text));
    EXPECT_EQ(text, Utf16ToUtf8(Utf8ToUtf16(text).c_str()));
    EXPECT_EQ(WText(), Utf8ToUtf16(""));
}

TEST(SmtpsendUtf16, RefusesMalformedUtf8)
{
    const char* const malformed[] = {
        "\x80",              // continuation without a lead byte
        "\xFF",              // never a lead byte
        "\xC0\xAF",          // overlong '/'
        "\xE0\x80\xAF",      // overlong, three bytes
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "ab\xE6\x9D",        // cut off at the end
        "\xE6x\xB1",         // interrupted sequence
    };
    for (const char* text : malformed)
        EXPECT_THROW(Utf8ToUtf16(text), std::invalid_argument) << testing::PrintToString(text);
}

TEST(SmtpsendUtf16, ReplacesUnpairedSurrogates)
{
    EXPECT_EQ("x\xEF\xBF\xBDy", Utf16ToUtf8(SMTPCLIENT_TEXT("x\xD800y")));
    EXPECT_EQ("\xEF\xBF\xBD", Utf16ToUtf8(SMTPCLIENT_TEXT("\xDC00")));
    EXPECT_EQ("\xEF\xBF\xBD", Utf16ToUtf8(SMTPCLIENT_TEXT("\xD83D")));
    EXPECT_EQ("", Utf16ToUtf8(nullptr));
}

TEST(SmtpsendMailbox, SplitsDisplayNameFromAddress)
{
    const std::tuple<const char*, std::string, std::string> cases[] = {
        {"zoe@example.org", "", "zoe@example.org"},
        {"Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m <zoe@example.org>", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m",
         "zoe@example.org"},
        {"\"Doe, John\" <john@example.org>", "Doe, John", "john@example.org"},
        {"  <john@example.org>  ", "", "john@example.org"},
        {"Odd <one> <last@example.org>", "Odd <one>", "last@example.org"},
        {"Name <a@b> trailing", "", "Name <a@b> trailing"},
        {"nobody>", "", "nobody>"},
        {"", "", ""},
    };
    for (const auto& [text, name, address] : cases) {
        const Mailbox mailbox = ParseMailbox(text);
        EXPECT_EQ(std::tie(name, address), std::tie(mailbox.name, mailbox.address)) << text;
    }
}

TEST(SmtpsendProxyUrl, ReadsSchemeHostPortAndEscapedCredentials)
{
    using Proxy = std::tuple<int, std::string, int, std::string, std::string>;
    const std::pair<const char*, Proxy> cases[] = {
        {"socks4://proxy:1080", {0, "proxy", 1080, "", ""}},
        {"socks4a://proxy:1080", {1, "proxy", 1080, "", ""}},
        {"socks5://127.0.0.1:9050", {2, "127.0.0.1", 9050, "", ""}},
        {"socks5h://proxy:1080/", {3, "proxy", 1080, "", ""}},
        {"socks5://us%3Aer:p%40ss%25@[::1]:1080", {2, "[::1]", 1080, "us:er", "p@ss%"}},
    };
    for (const auto& [url, expected] : cases) {
        const ProxyUrl proxy = ParseProxyUrl(url);
        EXPECT_EQ(expected, Proxy(proxy.type, proxy.host, proxy.port, proxy.user, proxy.password)) << url;
    }
}

TEST(SmtpsendProxyUrl, RefusesIncompleteOrForeignUrls)
{
    const char* const refused[] = {
        "proxy:1080",              // no scheme
        "http://proxy:8080",       // not a SOCKS proxy
        "socks5://proxy",          // no port
        "socks5://[::1]",          // no port after an IPv6 address
        "socks5://:1080",          // no host
        "socks5://proxy:0",
        "socks5://proxy:65536",
        "socks5://proxy:http",
        "socks5://user@proxy:1080",
        "socks5://user:@proxy:1080",
        "socks5://u:p%4@proxy:1080",
        "socks5://u:p%zz@proxy:1080",
    };
    for (const char* url : refused)
        EXPECT_THROW(ParseProxyUrl(url), std::invalid_argument) << url;
}

TEST(SmtpsendNumber, AcceptsOnlyDecimalsInRange)
{
    EXPECT_EQ(1, ParseNumber("1", 1, 65535, "port"));
    EXPECT_EQ(65535, ParseNumber("65535", 1, 65535, "port"));
    EXPECT_EQ(25, ParseNumber("0025", 1, 65535, "port"));
    for (const char* text : {"", "0", "65536", "-1", "+5", "12a", " 5", "99999999999"})
        EXPECT_THROW(ParseNumber(text, 1, 65535, "port"), std::invalid_argument) << text;
}

} // namespace
} // namespace smtpsend
