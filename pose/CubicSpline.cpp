// Spline solution (tridiagonal, unit spacing, clamped ends) and evaluation.
#include "pose/CubicSpline.h"

#include <cmath>

CubicSpline::CubicSpline(const float* pts, int count)
{
    SetPoints(pts, count);
}

// Only the pointer is kept, so the caller's array must outlive its use here. A null array or a
// negative count becomes an empty spline.
void CubicSpline::SetPoints(const float* pts, int count)
{
    if (pts == nullptr || count < 0)
        count = 0;
    points = pts;
    // The buffers are reallocated only when the count changes; otherwise they are overwritten in
    // place.
    if (count != n || differences.size() != static_cast<size_t>(3 * count)) {
        n = count;
        differences.assign(static_cast<size_t>(3 * n), 0.0f);
        secondDerivatives.assign(static_cast<size_t>(3 * n), 0.0f);
    }
    for (int c = 0; c < 3 && n > 0; ++c)
        differences[static_cast<size_t>(c)] = 0.0f;
    for (int i = 1; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            differences[static_cast<size_t>(3 * i + c)] = points[3 * i + c] - points[3 * (i - 1) + c];
    // Solving waits for the next Evaluate or SecondDerivative, so a run of edits costs one solve.
    stale = true;
}

// A point enters two differences, its own and its successor's: changing point 2 refreshes entries
// 2 and 3. Skipping this call would mix the new point with old second derivatives.
void CubicSpline::UpdatePoint(int i)
{
    if (i < 0 || i >= n)
        return;
    for (int c = 0; c < 3; ++c) {
        if (i > 0)
            differences[static_cast<size_t>(3 * i + c)] = points[3 * i + c] - points[3 * (i - 1) + c];
        if (i + 1 < n)
            differences[static_cast<size_t>(3 * (i + 1) + c)] = points[3 * (i + 1) + c] - points[3 * i + c];
    }
    stale = true;
}

// The recurrence coefficient is the same for the three coordinates.  With
// fewer than two points there is no curve: the second derivatives stay 0.
void CubicSpline::Solve()
{
    stale = false;
    // The first row below reads difference 1, which exists only from two points on.
    if (n < 2) {
        for (float& s : secondDerivatives)
            s = 0.0f;
        return;
    }
    std::vector<double> coefficient(static_cast<size_t>(n), 0.0);
    std::vector<double> u(static_cast<size_t>(3 * n), 0.0);
    auto d = [this](int i, int c) { return static_cast<double>(differences[static_cast<size_t>(3 * i + c)]); };
    // The zero slope at the start gives 2*M0 + M1 = 6*d1, where M is the second derivative, hence
    // M0 = -0.5*M1 + 3*d1. The sweep keeps each row in that form, coefficient times the next M
    // plus u.
    coefficient[0] = -0.5f;
    for (int c = 0; c < 3; ++c)
        u[static_cast<size_t>(c)] = static_cast<float>(3.0f * d(1, c));
    // Interior rows are M[i-1] + 4*M[i] + M[i+1] = 6*(d[i+1] - d[i]). The first p is 3.5, and p
    // never drops below that, so the division is well defined.
    for (int i = 1; i <= n - 2; ++i) {
        double p = coefficient[static_cast<size_t>(i - 1)] + 4.0f;
        coefficient[static_cast<size_t>(i)] = static_cast<float>(-1.0f / p);
        for (int c = 0; c < 3; ++c)
            u[static_cast<size_t>(3 * i + c)] = static_cast<float>(
                (6.0f * (d(i + 1, c) - d(i, c)) - u[static_cast<size_t>(3 * (i - 1) + c)]) / p);
    }
    // The zero slope at the end closes the system. For two points at 0 and 1, u is 3 and p is 1.5,
    // so the last M is (-6 - 3) / 1.5 = -6, and the step back gives 6 for the first.
    double p = coefficient[static_cast<size_t>(n - 2)] + 2.0f;
    for (int c = 0; c < 3; ++c)
        secondDerivatives[static_cast<size_t>(3 * (n - 1) + c)] =
            static_cast<float>((-6.0f * d(n - 1, c) - u[static_cast<size_t>(3 * (n - 2) + c)]) / p);
    for (int i = n - 2; i >= 0; --i)
        for (int c = 0; c < 3; ++c)
            secondDerivatives[static_cast<size_t>(3 * i + c)] = static_cast<float>(
                coefficient[static_cast<size_t>(i)] * secondDerivatives[static_cast<size_t>(3 * (i + 1) + c)] +
                u[static_cast<size_t>(3 * i + c)]);
}

float CubicSpline::SecondDerivative(int i, int c)
{
    if (i < 0 || i >= n || c < 0 || c > 2)
        return 0.0f;
    if (stale)
        Solve();
    return secondDerivatives[static_cast<size_t>(3 * i + c)];
}

bool CubicSpline::Evaluate(float t, float out[3])
{
    // This loose upper bound keeps the conversions to int in range; the exact limit is tested
    // below.
    if (out == nullptr || !std::isfinite(t) || t < 0.0f || t > static_cast<float>(n))
        return false;
    if (stale)
        Solve();
    int lo = static_cast<int>(std::floor(t));
    int hi = static_cast<int>(std::ceil(t));
    // With 4 points, t = 3 passes but 3.5 rounds up to 4 and is refused. An empty spline fails
    // here even at t = 0.
    if (hi >= n || lo < 0)
        return false;
    // At a whole t both weights below would be 0 and the result would be the origin, so the point
    // is copied.
    if (lo == hi) {
        for (int c = 0; c < 3; ++c)
            out[c] = points[3 * lo + c];
        return true;
    }
    double a = static_cast<double>(hi) - t;
    double b = t - static_cast<double>(lo);
    for (int c = 0; c < 3; ++c) {
        // The weights a and b sum to 1 and blend the two points linearly; the cubic terms vanish
        // at either end, so the curve passes through its points.
        double value = a * points[3 * lo + c] + b * points[3 * hi + c] +
                       ((a * a * a - a) * secondDerivatives[static_cast<size_t>(3 * lo + c)] +
                        (b * b * b - b) * secondDerivatives[static_cast<size_t>(3 * hi + c)]) *
                           0.16666667f;
        out[c] = static_cast<float>(value);
    }
    return true;
}

bool CubicSpline::Sample(float* out, int m)
{
    if (m < 1)
        return true;
    if (out == nullptr)
        return false;
    // With 5 points and m = 8 the step is 0.5, and t runs from 0 to 3.5.
    float step = static_cast<float>(static_cast<double>(n - 1) / m);
    bool ok = true;
    // Evaluate stands left of the && so that later samples are still computed after a failure; a
    // failed sample leaves its three floats unwritten.
    for (int i = 0; i < m; ++i)
        ok = Evaluate(static_cast<float>(i) * step, out + 3 * i) && ok;
    return ok;
}
