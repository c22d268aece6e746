// The constant set and the two byte tables of `bitset`, computed from their rule at compile time.
#include <array>

#include "projection/projection.hpp"

namespace bdds {

namespace {
constexpr std::array<unsigned char, 256> bit_table(bool lowest) {
    std::array<unsigned char, 256> t{};
    t[0] = 255;
    for (int b = 1; b < 256; ++b) {
        int pos = lowest ? 0 : 7;
        while (((b >> pos) & 1) == 0) pos += lowest ? 1 : -1;
        t[b] = static_cast<unsigned char>(pos);
    }
    return t;
}
constexpr auto kFirst = bit_table(true);
constexpr auto kLast = bit_table(false);
static_assert(kFirst[12] == 2 && kLast[12] == 3 && kFirst[128] == 7 && kLast[128] == 7);
}  // namespace

const bitset emptyset = {{0, 0, 0, 0}};

const std::array<unsigned char, 256> first_one_bit = kFirst;
const std::array<unsigned char, 256> last_one_bit = kLast;

}  // namespace bdds
