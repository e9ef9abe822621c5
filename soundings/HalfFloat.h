// Conversions between float and IEEE half precision (binary16), written out
// bit by bit so that every compiler of this system gives the same halves
// without hardware conversion instructions or a half type of its own.
#ifndef KV_SOUNDINGS_HALFFLOAT_H
#define KV_SOUNDINGS_HALFFLOAT_H

#include <cstdint>
#include <cstring>

// Returns the half nearest to value, ties to even.  Anything beyond the
// largest finite half (65504), infinities included, becomes that largest
// half of the value's sign, so a far offset stays a number; a NaN becomes
// the quiet half NaN.
inline uint16_t ToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7fffffffu;
    if (magnitude > 0x7f800000u) return static_cast<uint16_t>(sign | 0x7e00u);  // NaN
    if (magnitude >= 0x477fe000u) return static_cast<uint16_t>(sign | 0x7bffu);  // >= 65504
    if (magnitude >= 0x38800000u) {
        // Normal half: round away the 13 mantissa bits a half lacks, then
        // rebias the exponent (127 -> 15); a carry moves into the exponent.
        // Adding just under half a step, plus the kept last bit, carries
        // exactly when the rest is past half or is half with that bit odd:
        // the rest of a survey's offsets is random, so a branch on it would
        // be mispredicted every other time.
        const uint32_t rounded = magnitude + 0xfffu + ((magnitude >> 13) & 1u);
        return static_cast<uint16_t>(sign | ((rounded >> 13) - (112u << 10)));
    }
    if (magnitude <= 0x33000000u) return sign;  // at most 2^-25: rounds to zero
    // Subnormal half, a multiple of 2^-24: the float's mantissa with its
    // leading bit, shifted by 14 to 24 places, rounded the same way.
    const uint32_t exponent = magnitude >> 23;
    const uint32_t mantissa = (magnitude & 0x7fffffu) | 0x800000u;
    const uint32_t shift = 126u - exponent;
    const uint32_t rounded = mantissa + ((1u << (shift - 1u)) - 1u) + ((mantissa >> shift) & 1u);
    return static_cast<uint16_t>(sign | (rounded >> shift));
}

// Returns the float equal to half (every half is a float exactly).
inline float FromHalf(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1fu;
    const uint32_t mantissa = half & 0x3ffu;
    uint32_t bits;
    if (exponent == 0x1fu) {
        bits = sign | 0x7f800000u | (mantissa << 13);
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    } else {
        const float tiny = static_cast<float>(mantissa) * 0x1p-24f;  // exact
        std::memcpy(&bits, &tiny, sizeof bits);
        bits |= sign;
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

#endif
