// Runs every TEST of compat/gtest/gtest.h in the order registered and prints a closing line.
#include <gtest/gtest.h>

int main() {
    int failed_tests = 0;
    for (const auto& t : bdds_mini_test::registry()) {
        const int before = bdds_mini_test::failures();
        t.body();
        const bool ok = bdds_mini_test::failures() == before;
        failed_tests += ok ? 0 : 1;
        std::printf("[ %s ] %s\n", ok ? "    OK" : "FAILED", t.name);
    }
    const int total = static_cast<int>(bdds_mini_test::registry().size());
    std::printf("%d passed, %d failed\n", total - failed_tests, failed_tests);
    return failed_tests == 0 && total > 0 ? 0 : 1;
}
