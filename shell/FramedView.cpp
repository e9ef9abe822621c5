// The framing arithmetic; see FramedView.h.
#include "shell/FramedView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegree = M_PI / 180.0;

// A point in the eye's frame before the view scale: x right, y up, z towards
// the eye, relative to the centre of interest (the view transform with
// heading 0 and the given pitch).
void EyeFrame(const double p[3], const FramedPose& pose, double e, double out[3]) {
    const double u = p[0] - pose.position[0];
    const double v = e * (p[2] - pose.position[2]);
    const double w = -(p[1] - pose.position[1]);
    const double c = std::cos(pose.pitch * kDegree), s = std::sin(pose.pitch * kDegree);
    out[0] = u;
    out[1] = v * c - w * s;
    out[2] = v * s + w * c;
}

}  // namespace

void FramedView::HalfSizes(const Camera& camera, double& halfW, double& halfH) {
    const double aspect = camera.width > 0 && camera.height > 0 ? double(camera.width) / camera.height : 1.0;
    halfW = aspect > 1.0 ? aspect * camera.screenHalfSize : camera.screenHalfSize;
    halfH = aspect > 1.0 ? camera.screenHalfSize : camera.screenHalfSize / aspect;
}

bool FramedView::ScreenPoint(const double point[3], const FramedPose& pose, const Camera& camera, double out[2],
                             double* eyeDistance) {
    double q[3];
    EyeFrame(point, pose, camera.exaggeration, q);
    const double distance = camera.eyeDistance + camera.focusDepth - pose.scale * q[2];
    if (eyeDistance) *eyeDistance = distance;
    if (!(distance > camera.eyeDistance)) return false;
    double halfW, halfH;
    HalfSizes(camera, halfW, halfH);
    out[0] = pose.scale * q[0] * camera.eyeDistance / (halfW * distance);
    out[1] = pose.scale * q[1] * camera.eyeDistance / (halfH * distance);
    return true;
}

// Each corner at eye-frame (x, y, z) lands inside when s |x| <= k (F - s z)
// with F the eye's distance to the centre of interest and k the fill's half
// width over the eye distance: s <= k F / (|x| + k z) wherever the divisor
// is positive.  It must also stay behind the screen plane, by kNearest:
// s z <= F - kNearest x eye distance.  A box deep towards the eye is held
// by that before it fills the window.
double FramedView::FitScale(const double corners[8][3], const FramedPose& pose, const Camera& camera) {
    double halfW, halfH;
    HalfSizes(camera, halfW, halfH);
    const double far = camera.eyeDistance + camera.focusDepth;
    const double kx = kFill * halfW / camera.eyeDistance, ky = kFill * halfH / camera.eyeDistance;
    const double nearest = far - kNearest * camera.eyeDistance;
    double scale = 1e12;
    for (int i = 0; i < 8; ++i) {
        double q[3];
        EyeFrame(corners[i], pose, camera.exaggeration, q);
        const double dx = std::fabs(q[0]) + kx * q[2], dy = std::fabs(q[1]) + ky * q[2];
        if (dx > 0) scale = std::min(scale, kx * far / dx);
        if (dy > 0) scale = std::min(scale, ky * far / dy);
        if (q[2] > 0) scale = std::min(scale, nearest / q[2]);
    }
    return scale;
}

double FramedView::Corners(const double bounds[6], const Camera& camera, double corners[8][3], double lo[3],
                           double hi[3]) {
    lo[0] = bounds[3], lo[1] = bounds[1], lo[2] = bounds[5];
    hi[0] = bounds[2], hi[1] = bounds[0], hi[2] = bounds[4];
    for (int a = 0; a < 3; ++a) {
        if (lo[a] > hi[a]) std::swap(lo[a], hi[a]);
        if (!std::isfinite(lo[a]) || !std::isfinite(hi[a])) lo[a] = hi[a] = 0;
    }
    const double e = camera.exaggeration > 0 && std::isfinite(camera.exaggeration) ? camera.exaggeration : 1.0;
    const double size = std::max({hi[0] - lo[0], hi[1] - lo[1], e * (hi[2] - lo[2])});
    if (!(size > 1e-6)) {
        for (int a = 0; a < 3; ++a) {
            lo[a] -= a == 2 ? 50.0 / e : 50.0;
            hi[a] += a == 2 ? 50.0 / e : 50.0;
        }
    }
    for (int i = 0; i < 8; ++i) {
        corners[i][0] = (i & 1) ? hi[0] : lo[0];
        corners[i][1] = (i & 2) ? hi[1] : lo[1];
        corners[i][2] = (i & 4) ? hi[2] : lo[2];
    }
    return e;
}

double FramedView::ScaleToShow(const double bounds[6], const Camera& camera, const double centre[3], double pitch) {
    double corners[8][3], lo[3], hi[3];
    Camera cam = camera;
    cam.exaggeration = Corners(bounds, camera, corners, lo, hi);
    FramedPose pose;
    pose.pitch = pitch;
    for (int a = 0; a < 3; ++a) pose.position[a] = std::isfinite(centre[a]) ? centre[a] : 0.0;
    return FitScale(corners, pose, cam);
}

FramedPose FramedView::Frame(const double bounds[6], const Camera& camera, double pitch) {
    double corners[8][3], lo[3], hi[3];
    const double e = Corners(bounds, camera, corners, lo, hi);
    Camera cam = camera;
    cam.exaggeration = e;
    FramedPose pose;
    pose.pitch = pitch;
    for (int a = 0; a < 3; ++a) pose.position[a] = 0.5 * (lo[a] + hi[a]);
    // In perspective the near side of the box looks larger than the far
    // side: move the centre of interest across the screen until the box's
    // picture is centred, fitting the scale again at each step.
    double halfW, halfH;
    HalfSizes(cam, halfW, halfH);
    const double far = cam.eyeDistance + cam.focusDepth;
    const double c = std::cos(pitch * kDegree), s = std::sin(pitch * kDegree);
    for (int step = 0; step < 8; ++step) {
        pose.scale = FitScale(corners, pose, cam);
        double xlo = 1e9, xhi = -1e9, ylo = 1e9, yhi = -1e9;
        for (const auto& corner : corners) {
            double p[2];
            if (!ScreenPoint(corner, pose, cam, p)) continue;
            xlo = std::min(xlo, p[0]);
            xhi = std::max(xhi, p[0]);
            ylo = std::min(ylo, p[1]);
            yhi = std::max(yhi, p[1]);
        }
        if (xlo > xhi) break;
        // One unit across the window at the centre of interest's depth, in
        // world units: moving the centre by it moves the picture by a unit.
        const double unitX = halfW * far / (cam.eyeDistance * pose.scale);
        const double unitY = halfH * far / (cam.eyeDistance * pose.scale);
        const double mx = 0.5 * (xlo + xhi), my = 0.5 * (ylo + yhi);
        if (std::fabs(mx) < 1e-4 && std::fabs(my) < 1e-4) break;
        pose.position[0] += mx * unitX;
        // The screen's up direction in the scene: north and up, tilted by
        // the pitch.
        pose.position[1] += my * unitY * s;
        pose.position[2] += my * unitY * c / e;
    }
    pose.scale = FitScale(corners, pose, cam);
    return pose;
}
