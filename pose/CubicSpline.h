// CubicSpline: a cubic spline through n 3-D points with unit parameter
// spacing and zero first derivative at both ends.  t runs from 0 (first
// point) to n - 1 (last point).  The points are borrowed: callers change a
// point in place and then call UpdatePoint.
#ifndef KV_POSE_CUBICSPLINE_H
#define KV_POSE_CUBICSPLINE_H

#include <vector>

class CubicSpline {
public:
    CubicSpline() = default;
    // points holds n points of 3 floats each.
    CubicSpline(const float* points, int n);

    void SetPoints(const float* points, int n);
    // Point i changed: recompute its differences to both neighbours.
    void UpdatePoint(int i);
    // The spline at t; false (out unchanged) outside [0, n - 1].
    bool Evaluate(float t, float out[3]);
    // m points at t = i × (n - 1) / m, i = 0 .. m - 1 (the last point itself is
    // not produced); the AND of the evaluations, true for m < 1.
    bool Sample(float* out, int m);

    int GetCount() const { return n; }
    // Second derivative of coordinate c at point i (solving first if needed).
    float SecondDerivative(int i, int c);

private:
    void Solve();

    const float* points = nullptr;
    std::vector<float> differences;        // 3n: point[i] - point[i-1], [0] = 0
    std::vector<float> secondDerivatives;  // 3n
    int n = 0;
    bool stale = true;
};

#endif
