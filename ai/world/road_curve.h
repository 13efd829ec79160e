// The curves that roads are chained from. A place on a curve is a segment
// index s and a parameter t from 0 to 1; curves run from their road's start
// node to its end node. `SplineCurve` (kind A) holds polynomial segments,
// `BlineCurve` (kind B) a polyline. Searches share a running `best`, the
// squared distance of the nearest point found so far, and report true only
// when they improved it (having then written t and s).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/world/bline.h"
#include "ai/world/curve_segment.h"

struct AI_Room;
struct AI_Module;

// Curve flag bits.
constexpr uint32_t kCurveTaken = 0x01;  // taken by a road while roads are built
constexpr uint32_t kCurveClosedAgainst = 0x04;
constexpr uint32_t kCurveClosedAlong = 0x08;
// From the road file: driving here does not mark the road as driven; the
// position search for vehicles skips the curve; closed both ways (the road
// file sets both of the last two together).
constexpr uint32_t kCurveNoDrivenMark = 0x10;
constexpr uint32_t kCurveSkippedBySearch = 0x20;
constexpr uint32_t kCurveClosedBothWays = 0x40;
constexpr uint32_t kCurveClosedBothWaysMark = 0x80;

class RoadCurve {
public:
    virtual ~RoadCurve() = default;

    virtual dvector3 point(double t, int s) const = 0;
    // Not normalised.
    virtual dvector3 tangent(double t, int s) const = 0;
    virtual bool nearestPointInRange(const dvector3& q, double& best, double& t, int& s, double t0, int s0,
                                     double t1, int s1) const = 0;
    virtual bool nearestPoint(const dvector3& q, double& best, double& t, int& s) const = 0;
    // Moves by the signed distance d: 0 when d was used up (d becomes 0),
    // 1 when the curve's end or start came first (d keeps what is left).
    virtual int advanceByDistance(double& t, double& d, double& guess, int& s) const = 0;
    // Visits places at a fixed parameter step; 1 when no move was possible.
    virtual int advanceByStep(double& t, double h, int& s) const = 0;
    virtual int segmentCount() const = 0;
    // Runs the curve the other way: t on segment s becomes 1 - t on
    // segmentCount() - 1 - s, and the closed-direction flags swap.
    virtual void reverse() = 0;
    // From (t0, s0) to (t1, s1), the start not after the end; a segment of
    // segmentCount() means the end of the last one.
    virtual double lengthBetween(double t0, int s0, double t1, int s1) const = 0;
    virtual double length() const = 0;
    // A box that holds every point of the curve (the bounding spheres the
    // searches test need not: they are fitted to samples).
    virtual Box3 holdingBox() const = 0;

    uint32_t flags = 0;
    int roadIndex = -1;
    AI_Room* room = nullptr;
    AI_Module* module = nullptr;
    int placeInRoad = -1;
    int curveClass = 0;
    double value = 1.0;
    // Width at the start and at the end first.
    std::vector<double> widths;

protected:
    void swapClosedFlags();
};

class SplineCurve final : public RoadCurve {
public:
    static constexpr size_t kControlPoints = 4;

    // The cubic through the first four control points; null with fewer.
    static std::unique_ptr<SplineCurve> fromControlPoints(const std::vector<dvector3>& points);
    explicit SplineCurve(std::vector<CurveSegment> segments);

    const std::vector<CurveSegment>& segments() const { return segments_; }

    dvector3 point(double t, int s) const override { return segments_[s].point(t); }
    dvector3 tangent(double t, int s) const override { return segments_[s].tangent(t); }
    bool nearestPointInRange(const dvector3& q, double& best, double& t, int& s, double t0, int s0, double t1,
                             int s1) const override;
    bool nearestPoint(const dvector3& q, double& best, double& t, int& s) const override;
    int advanceByDistance(double& t, double& d, double& guess, int& s) const override;
    int advanceByStep(double& t, double h, int& s) const override;
    int segmentCount() const override { return static_cast<int>(segments_.size()); }
    void reverse() override;
    double lengthBetween(double t0, int s0, double t1, int s1) const override;
    double length() const override;
    Box3 holdingBox() const override;

private:
    void updateBounds();

    std::vector<CurveSegment> segments_;
    // Holds every segment's sphere: a search that this sphere rules out
    // skips the segments without touching them.
    BoundingSphere bounds_;
};

class BlineCurve final : public RoadCurve {
public:
    // Null with fewer than two points.
    static std::unique_ptr<BlineCurve> fromPoints(std::vector<dvector3> points);
    explicit BlineCurve(Bline bline) : bline_(std::move(bline)) {}

    const Bline& bline() const { return bline_; }

    dvector3 point(double t, int s) const override { return bline_.point(t, s); }
    dvector3 tangent(double, int s) const override { return bline_.tangent(s); }
    bool nearestPointInRange(const dvector3& q, double& best, double& t, int& s, double t0, int s0, double t1,
                             int s1) const override {
        return bline_.nearestPointInRange(q, best, t, s, t0, s0, t1, s1);
    }
    bool nearestPoint(const dvector3& q, double& best, double& t, int& s) const override {
        return bline_.nearestPoint(q, best, t, s);
    }
    int advanceByDistance(double& t, double& d, double&, int& s) const override {
        return bline_.advanceByDistance(t, d, s);
    }
    int advanceByStep(double& t, double h, int& s) const override { return bline_.advanceByStep(t, h, s); }
    int segmentCount() const override { return bline_.segmentCount(); }
    void reverse() override;
    double lengthBetween(double t0, int s0, double t1, int s1) const override {
        return bline_.lengthBetween(t0, s0, t1, s1);
    }
    double length() const override { return bline_.length(); }
    Box3 holdingBox() const override;

private:
    Bline bline_;
};
