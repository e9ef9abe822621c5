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
        // Normal half: rebias the exponent (127 -> 15) and round away the
        // 13 mantissa bits a half lacks; a carry moves into the exponent.
        uint32_t half = (magnitude >> 13) - (112u << 10);
        const uint32_t rest = magnitude & 0x1fffu;
        if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half;
        return static_cast<uint16_t>(sign | half);
    }
    if (magnitude <= 0x33000000u) return sign;  // at most 2^-25: rounds to zero
    // Subnormal half, a multiple of 2^-24: the float's mantissa with its
    // leading bit, shifted by 14 to 24 places, rounded to nearest even.
    const uint32_t exponent = magnitude >> 23;
    const uint32_t mantissa = (magnitude & 0x7fffffu) | 0x800000u;
    const uint32_t shift = 126u - exponent;
    uint32_t half = mantissa >> shift;
    const uint32_t rest = mantissa & ((1u << shift) - 1u);
    const uint32_t middle = 1u << (shift - 1u);
    if (rest > middle || (rest == middle && (half & 1u))) ++half;
    return static_cast<uint16_t>(sign | half);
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
