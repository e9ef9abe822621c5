// The process-wide MT19937 generator and its normal variant.  The state is
// shared and unlocked: only the Tk thread draws numbers.
#include "textures/RandomNumbers.h"

namespace {
// Draws tempered 32-bit words from a shared state, scales them to doubles and turns one uniform
// draw into one normal number. stateIndex steers it: below N it names the next word, at N the
// state is regenerated first, and at NeverSeeded it is seeded before that. The first
// GaussianRandom call reseeds, so uniform numbers drawn earlier do not affect what follows.
const int N = 624;
const int M = 397;
const int NeverSeeded = 625;

uint32_t state[N];
int stateIndex = NeverSeeded;
bool gaussianSeedPending = true;

// Regenerates all 624 words by the MT19937 recurrence.
void Regenerate() {
    // Works in place: from k = 227 on, (k + M) % N names a word already renewed in this pass, as
    // the recurrence requires, so the order of k matters.
    for (int k = 0; k < N; ++k) {
        uint32_t y = (state[k] & 0x80000000u) | (state[(k + 1) % N] & 0x7fffffffu);
        uint32_t next = state[(k + M) % N] ^ (y >> 1);
        if (y & 1u) next ^= 0x9908b0dfu;
        state[k] = next;
    }
    stateIndex = 0;
}
}  // namespace

const double GaussianTable[21] = {
    0,        0.06275,  0.125641, 0.189,    0.253333, 0.318684, 0.385405,
    0.453889, 0.524412, 0.597647, 0.674375, 0.755333, 0.841482, 0.934615,
    1.03652,  1.15048,  1.28167,  1.43933,  1.645,    1.96,     3.87};

void SeedRandom(uint32_t seed) {
    // Each word joins the high 16 bits of two successive seeds; the unsigned products wrap modulo
    // 2^32.
    for (int i = 0; i < N; ++i) {
        uint32_t word = seed & 0xffff0000u;
        seed = 69069u * seed + 1u;
        word |= seed >> 16;
        seed = 69069u * seed + 1u;
        state[i] = word;
    }
    stateIndex = N;
}

uint32_t RandomInt32() {
    if (stateIndex >= N) {
        if (stateIndex == NeverSeeded) SeedRandom(4357);
        Regenerate();
    }
    uint32_t y = state[stateIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

double UniformRandom() { return RandomInt32() * 2.3283064370807974e-10; }

// With mean 0 and deviation 1, u = 0.75 gives t = 10 and 0.674375, while u = 0.125 gives t = 5 and
// -0.318684. In the lower half the magnitude grows with u, so the result does not rise steadily
// across the whole range.
double GaussianFromUniform(double u, double mean, double deviation) {
    double t;
    double sign;
    if (u >= 0.5) {
        t = (u - 0.5) * 40.0;
        sign = 1.0;
    } else {
        t = u * 40.0;
        sign = -1.0;
    }
    int i = static_cast<int>(t);
    if (i < 0) i = 0;  // u is never negative; guard the table all the same
    double g;
    // u = 1 gives t = 20, where entry i + 1 would lie past the table.
    if (i >= 20)
        g = GaussianTable[20];
    else
        g = GaussianTable[i] + (GaussianTable[i + 1] - GaussianTable[i]) * (t - i);
    return sign * g * deviation + mean;
}

bool GaussianSeedIsPending() { return gaussianSeedPending; }

void ResetRandomForTests() {
    stateIndex = NeverSeeded;
    gaussianSeedPending = true;
}

double GaussianRandom(double mean, double deviation, uint32_t seed) {
    if (gaussianSeedPending) {
        SeedRandom(seed);
        gaussianSeedPending = false;
    }
    return GaussianFromUniform(UniformRandom(), mean, deviation);
}
