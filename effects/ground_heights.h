// Laying effect geometry on the ground under a few contacts: the height
// rules the projected shadows and the lamp reflections share. The polygons
// the contacts stand on are split into world triangles (at most 40); a
// point takes the height of the first triangle that holds it, else of the
// terrain or a plane the contacts stand on, else of the tangent plane of
// the nearest contact.
#pragma once

#include "effects/trace_geometry.h"
#include "engine/plane.h"

inline constexpr int kGroundTriangles = 40;

struct GroundTriangle {
    qvVector a, b, c;  // world corners, in the polygon's order
    qvPlane plane;     // the polygon's plane in the world
};

struct GroundTriangles {
    GroundTriangle items[kGroundTriangles];
    int count = 0;

    // Splits the contact's polygon (a polygon surface with a polygon
    // number inside its shape and at least three corners) into a fan of
    // world triangles; nothing for another surface or a number outside
    // the shape's polygons. False once 40 triangles are held and more
    // were offered.
    bool addPolygonOf(const ContactInfo& contact);
    // The height of the first triangle that holds (x, y) in plan, or
    // kNoHeight.
    float firstTriangleHeight(float x, float y) const;
};

// The height of the tangent plane (position and normal) of the contact
// nearest to (x, y) in plan; kNoHeight without contacts or for a contact
// whose normal lies flat. `tie`, when given, gets the tangent height of a
// later contact exactly as near (kNoHeight when there is none).
float nearestContactHeight(const ContactInfo* contacts, int count, float x, float y, float* tie = nullptr);
// The tangent-plane height of one contact over (x, y).
float tangentHeight(const ContactInfo& contact, float x, float y);
