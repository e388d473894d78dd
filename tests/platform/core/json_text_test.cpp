// The JSON reader every loader shares: what it refuses, and where it says the
// problem lies.

#include "platform/json_text.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace Halvenmark::Fennick::Platform;

namespace {

// Gives the shared parser damaged text and checks the place and message it reports, then gives it
// text that just meets its limits and checks that this is accepted. The helper here builds arrays
// nested to a given depth, which both tests use, one past the depth limit and one right at it.
std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

TEST(JsonText, RefusesDamageWithItsPlace) {
    // The outermost array has an empty path, so the first level past the limit of 64 lies under 64
    // steps of /0, however deep the text goes on.
    const std::string deepPlace = [] {
        std::string p;
        for (int i = 0; i < kMaxJsonDepth; ++i) p += "/0";
        return p;
    }();
    // Byte offsets count from 0 and columns from 1, so byte 11 is column 12. In the second UTF-8
    // case the byte named is 18, the 0x28 that cannot follow 0xc3.
    const struct {
        std::string text, place, message;
    } cases[] = {
        {"[1, 1e400]", "line 1, column 5", "number 1e400 is out of range"},
        {"{\"name\": \"a\xff\"}", "byte 11 (line 1, column 12)", "invalid UTF-8"},
        {"{\"a\": 1,\n \"b\": [\"\xc3\x28\"]}", "byte 18 (line 2, column 10)", "invalid UTF-8"},
        {nested(kMaxJsonDepth + 1), deepPlace, "nested deeper than the limit of 64 levels"},
        {"[" + nested(100000) + "]", deepPlace, "nested deeper than the limit of 64 levels"},
        {R"({"objects": [{"id": 1, "name": "x", "id": 2}]})", "/objects/0/id", "key \"id\" is given twice"},
        {R"({"name": ")" + std::string(kMaxJsonStringBytes + 1, 'w') + "\"}", "/name", "longer than the limit of 64 KiB"},
        {"{\"a\": tru\xff}", "line 1, column 10", "tru\\xff'"},
        {"{\"a\": [1, 2,", "line 1, column 13", "invalid JSON: syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        nlohmann::json doc;
        JsonTextProblem problem;
        EXPECT_FALSE(parseJsonDocument(c.text, doc, problem));
        EXPECT_EQ(problem.place, c.place);
        EXPECT_NE(problem.message.find(c.message), std::string::npos) << problem.message;
        // What is reported can always be written out again.
        EXPECT_NO_THROW((void)nlohmann::json(problem.message).dump());
    }
}

TEST(JsonText, ReadsWhatLiesWithinTheLimits) {
    nlohmann::ordered_json doc;
    JsonTextProblem problem;
    // The object is one level itself, so 63 arrays inside it make exactly 64. 1e-400 is too small
    // for a double but is not refused, unlike 1e400.
    const std::string text = R"({"b": [18446744073709551615, -9223372036854775808, 1e-400], "a": ")" +
                             std::string(kMaxJsonStringBytes, 'w') + R"(", "deep": )" + nested(kMaxJsonDepth - 1) + "}";
    ASSERT_TRUE(parseJsonDocument(text, doc, problem)) << problem.place << ": " << problem.message;
    EXPECT_EQ(doc.begin().key(), "b") << "file order is kept";
    EXPECT_TRUE(doc["b"][0].is_number_unsigned());
}

}  // namespace
