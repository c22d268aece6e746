// Assertions of the store's invariants. They stay active in every build that defines
// BDDS_ASSERTIONS (all test builds do), whatever NDEBUG says; the text is the check's own expression.
#pragma once

namespace bdds {
[[noreturn]] void assertion_failed(const char* expr, const char* file, int line);
}

#if defined(BDDS_ASSERTIONS)
#define BDDS_ASSERT(cond, text) \
    ((cond) ? static_cast<void>(0) : ::bdds::assertion_failed(text, __FILE__, __LINE__))
#else
#define BDDS_ASSERT(cond, text) static_cast<void>(0)
#endif
