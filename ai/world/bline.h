// A polyline of at least two points with the bounding sphere of its points.
// Segment i runs from point i (parameter 0) to point i + 1 (parameter 1).
#pragma once

#include <vector>

#include "ai/world/bounds.h"

class Bline {
public:
    // Needs at least two points; `valid` is false otherwise and every
    // operation then treats the line as empty.
    explicit Bline(std::vector<dvector3> points);

    bool valid() const { return points_.size() >= 2; }
    const std::vector<dvector3>& points() const { return points_; }
    const BoundingSphere& sphere() const { return sphere_; }
    // The box of the points; reversal keeps it, as it keeps the points.
    const Box3& box() const { return box_; }
    int segmentCount() const { return static_cast<int>(points_.size()) - 1; }
    double segmentLength(int s) const { return distance(points_[s], points_[s + 1]); }

    dvector3 point(double t, int s) const { return lerp(points_[s], points_[s + 1], t); }
    dvector3 tangent(int s) const { return points_[s + 1] - points_[s]; }
    bool nearestPoint(const dvector3& q, double& best, double& t, int& s) const;
    bool nearestPointInRange(const dvector3& q, double& best, double& t, int& s, double t0, int s0, double t1,
                             int s1) const;
    int advanceByDistance(double& t, double& d, int& s) const;
    int advanceByStep(double& t, double h, int& s) const;
    void reverse();
    // Kept from construction (and reversal): route searches ask for it for
    // every road they pass.
    double length() const { return length_; }
    double lengthBetween(double t0, int s0, double t1, int s1) const;

private:
    std::vector<dvector3> points_;
    BoundingSphere sphere_;
    // The box of the points, which holds every segment: a nearest search
    // passes by a line whose box lies beyond the best found, which the
    // sphere of a long bent line rarely tells.
    Box3 box_;
    double length_ = 0.0;

    double sumOfSegmentLengths() const;
};
