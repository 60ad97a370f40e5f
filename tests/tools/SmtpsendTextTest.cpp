// smtpsend's parsers of command-line text: what each makes of its input, or
// "refused" when it throws; and its own English meanings of the result codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Mailbox.h"
#include "Numbers.h"
#include "ProxyUrl.h"
#include "ResultMeanings.h"
#include "Utf16.h"
#include "smtpclient/ResultTable.h"

namespace SmtpSend {
namespace {

std::string CodeUnits(const WText& text)
{
    std::string units;
    char unit[8];
    for (const auto c : text) {
        std::snprintf(unit, sizeof unit, "%04x ", static_cast<unsigned>(c));
        units += unit;
    }
    return units;
}

std::string Parsed(const std::string& parser, const std::string& text)
{
    try {
        if (parser == "utf8")
            return CodeUnits(Utf8ToUtf16(text));
        if (parser == "mailbox") {
            const Mailbox mailbox = ParseMailbox(text);
            return mailbox.name + "|" + mailbox.address;
        }
        if (parser == "proxy") {
            const ProxyUrl proxy = ParseProxyUrl(text);
            return std::to_string(proxy.type) + " " + proxy.host + " " + std::to_string(proxy.port)
                   + " " + proxy.user + "|" + proxy.password;
        }
        return std::to_string(ParseNumber(text, 1, 65535, "port"));
    } catch (const std::invalid_argument&) {
        return "refused";
    }
}

TEST(SmtpsendText, ParsesOrRefuses)
{
    const struct {
        const char* parser;
        const char* text;
        const char* expected;
    } cases[] = {
        {"utf8", "aé東📧", "0061 00e9 6771 d83d dce7 "},
        {"utf8", "\xC0\xAF", "refused"},         // overlong
        {"utf8", "\xED\xA0\x80", "refused"},     // a surrogate
        {"utf8", "\xF4\x90\x80\x80", "refused"}, // above U+10FFFF
        {"utf8", "ab\xE6\x9D", "refused"},       // cut off
        {"mailbox", "\"Doe, John\" <john@example.org>", "Doe, John|john@example.org"},
        {"mailbox", "Odd <one> <last@example.org>", "Odd <one>|last@example.org"},
        {"mailbox", "Name <a@b> trailing", "|Name <a@b> trailing"},
        {"proxy", "socks4://proxy:1080", "0 proxy 1080 |"},
        {"proxy", "socks4a://proxy:1080", "1 proxy 1080 |"},
        {"proxy", "socks5h://proxy:1080/", "3 proxy 1080 |"},
        {"proxy", "socks5://us%3Aer:p%40ss%25@[::1]:1080", "2 [::1] 1080 us:er|p@ss%"},
        {"proxy", "http://proxy:8080", "refused"},
        {"proxy", "socks5://[::1]", "refused"},
        {"proxy", "socks5://proxy:65536", "refused"},
        {"proxy", "socks5://u:p%zz@proxy:1080", "refused"},
        {"number", "0025", "25"},
        {"number", "65536", "refused"},
        {"number", "12a", "refused"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Parsed(c.parser, c.text)) << c.parser << ": " << c.text;
}

// The meanings are a copy beside the library's table: one for each result
// code the table maps to, and none for a code it does not.
TEST(SmtpsendText, HasOneMeaningForEachResultCodeOfTheLibrary)
{
    std::set<int> libraryCodes;
    for (const auto& row : SMTPClientNS::GetResultTable())
        libraryCodes.insert(row.second.resultCode);
    std::vector<int> meaningCodes = ResultCodesWithMeaning();
    std::sort(meaningCodes.begin(), meaningCodes.end());
    EXPECT_EQ(std::vector<int>(libraryCodes.begin(), libraryCodes.end()), meaningCodes);
}

} // namespace
} // namespace SmtpSend
