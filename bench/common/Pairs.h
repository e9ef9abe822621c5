// Pairs: two sides of a benchmark timed in turn, A B A B ..., and their
// figures as a median with its range: a burst of the machine's other work
// then weighs on both sides alike, and the ratio is taken pair by pair.
#ifndef KV_BENCH_PAIRS_H
#define KV_BENCH_PAIRS_H

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct Pairs {
    std::vector<double> a, b, ratio;  // seconds of each side; a / b
    bool ok = true;                   // false when any run failed

    // Runs a() and then b() n times in turn; each returns its seconds, or a
    // negative number when it failed (then ok is false and the run stops).
    static Pairs Run(int n, const std::function<double()>& a, const std::function<double()>& b) {
        Pairs p;
        for (int i = 0; i < n && p.ok; ++i) {
            const double x = a(), y = b();
            if (x < 0 || y <= 0) {
                p.ok = false;
                break;
            }
            p.a.push_back(x);
            p.b.push_back(y);
            p.ratio.push_back(x / y);
        }
        return p;
    }
};

// The median of v (0 for none).
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "MEDIAN (MIN-MAX)" with digits after the point and unit after the median
// (unit "" for a ratio): "0.42 s (0.40-0.47)".
inline std::string MedianRange(const std::vector<double>& v, int digits, const char* unit) {
    if (v.empty()) return "failed";
    char text[128];
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    std::snprintf(text, sizeof text, "%.*f%s%s (%.*f-%.*f)", digits, Median(v), *unit ? " " : "", unit, digits, *lo,
                  digits, *hi);
    return text;
}

#endif
