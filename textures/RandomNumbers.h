// RandomNumbers: the one process-wide random generator.  Uniform numbers come
// from MT19937 (1998 form, seeded by the 69069 linear congruential method);
// normal numbers by interpolating a short inverse-normal table.
#ifndef KV_TEXTURES_RANDOMNUMBERS_H
#define KV_TEXTURES_RANDOMNUMBERS_H

#include <cstdint>

// Inverse of the standard normal distribution at 0.5 + i/40 (i < 20); entry
// 20 closes the last interval.
extern const double GaussianTable[21];

// Fills the state from seed and makes the next draw regenerate it.
void SeedRandom(uint32_t seed);
// Returns the next tempered MT19937 word; seeds with 4357 when never seeded.
uint32_t RandomInt32();
// Returns a number in [0, 1], both ends included (divided by 2^32 - 1).
double UniformRandom();
// Returns a normally distributed number; seed is used only by the first call
// of the run, which seeds (and so restarts) the generator.
double GaussianRandom(double mean, double deviation, uint32_t seed);
// True until the first GaussianRandom call has seeded the generator.
bool GaussianSeedIsPending();
// The table interpolation GaussianRandom applies to one uniform draw u.
double GaussianFromUniform(double u, double mean, double deviation);
// Back to the start-up state, never seeded and with the first normal draw
// still to seed, so that each unit test draws the same numbers whatever ran
// before it (tests only).
void ResetRandomForTests();

#endif
