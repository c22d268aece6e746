// The few GoogleTest macros the registration test uses, for a target where GoogleTest does
// not build (the win32 thread model has no std::mutex). Each TEST registers itself; main runs
// them all, prints every failed check with its file and line, and returns 1 on any failure.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace bdds_mini_test {

struct test_case {
    const char* name;
    void (*body)();
};

inline std::vector<test_case>& registry() {
    static std::vector<test_case> tests;
    return tests;
}

inline int& failures() {
    static int n = 0;
    return n;
}

struct registrar {
    registrar(const char* name, void (*body)()) { registry().push_back({name, body}); }
};

// Reports one failed check when it goes out of scope, with whatever was streamed into it.
class failure {
public:
    failure(const char* file, int line, const std::string& what) {
        text_ << file << ":" << line << ": " << what;
    }
    ~failure() {
        std::printf("%s\n", text_.str().c_str());
        ++failures();
    }
    failure(const failure&) = delete;
    failure& operator=(const failure&) = delete;
    template <typename T>
    failure& operator<<(const T& v) {
        text_ << (streamed_ ? "" : ": ") << v;
        streamed_ = true;
        return *this;
    }

private:
    std::ostringstream text_;
    bool streamed_ = false;
};

template <typename A, typename B>
std::string describe(const char* expr, const A& a, const B& b) {
    std::ostringstream s;
    s << "check failed: " << expr << " (" << a << " vs " << b << ")";
    return s.str();
}

}  // namespace bdds_mini_test

#define TEST(suite, name)                                                                                \
    static void suite##_##name();                                                                        \
    static const bdds_mini_test::registrar suite##_##name##_registrar(#suite "." #name, suite##_##name); \
    static void suite##_##name()

#define BDDS_MINI_CHECK(a, op, b, on_fail)                                           \
    if (const auto [bdds_a, bdds_b] = std::make_tuple((a), (b)); bdds_a op bdds_b) { \
    } else                                                                           \
        on_fail bdds_mini_test::failure(__FILE__, __LINE__,                          \
                                        bdds_mini_test::describe(#a " " #op " " #b, bdds_a, bdds_b))

#define EXPECT_EQ(a, b) BDDS_MINI_CHECK(a, ==, b, )
#define EXPECT_NE(a, b) BDDS_MINI_CHECK(a, !=, b, )
#define EXPECT_LT(a, b) BDDS_MINI_CHECK(a, <, b, )
#define ASSERT_EQ(a, b) BDDS_MINI_CHECK(a, ==, b, return (void))
#define ASSERT_NE(a, b) BDDS_MINI_CHECK(a, !=, b, return (void))
#define ASSERT_LT(a, b) BDDS_MINI_CHECK(a, <, b, return (void))
#define ADD_FAILURE() bdds_mini_test::failure(__FILE__, __LINE__, "failure")
