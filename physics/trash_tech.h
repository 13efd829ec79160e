// The tech records of the roadside objects that vehicles can knock over
// (`TrashBoxTech`), read from the "TECH%02d" sections of the tech list file
// into a fixed table of 35, and their reader.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math.h"
#include "physics/tech_shape.h"

constexpr int kMaxTrashTech = 35;
constexpr int kTrashTechRecordSize = 876;
constexpr int kTrashClassCount = 8;
constexpr int kTrashFootprintCorners = 4;

struct TrashBoxTech {
    char node[35];       // the object's model node
    char className[37];  // "Class_trash_box%02d"
    qvMatrix bodyFrame;
    qvMatrix bodyFrameInverse;
    qvVector I;
    qvVector collisionCenter;
    float mass;
    float collisionRadius;
    float rubberCollisionCoeff;
    qvVector cornerMarks[kMaxCornerMarks];
    qvVector cornerExtent;
    qvVector cornerMax;
    qvVector cornerMin;
    int32_t cornerMarkCount;
    int32_t footprintCount;
    qvVector footprint[kTrashFootprintCorners];  // at Z = 0
    float collisionPlanes[kMaxCollisionPlanes][4];
    int32_t collisionPlaneCount;
    float cornerRadius;
    float innerRadius;
    int32_t textureBytes;
    int32_t circularShadow;  // 1 x, 2 y, 3 z, 0 none
};

extern TrashBoxTech trashTech[kMaxTrashTech];
extern int trashCount;
// First record index of classes 0..6 (class 7 has none).
extern int trashClassStart[7];

// The section number of the a-th object (from 1) of class c.
int trashSectionNumber(int trashClass, int a);

// Reads the roadside tables from the list file. With `useHull`, each
// object's hull planes are first computed from its corner marks and written
// into its section. Then appends the roadside part of the tech cache.
void readTrashTech(const std::string& listFile, bool useHull);

template <class V>
void visitTrashTechFields(TrashBoxTech& r, V& v) {
    v.text(r.node, sizeof r.node);
    v.text(r.className, sizeof r.className);
    v.mat(r.bodyFrame);
    v.mat(r.bodyFrameInverse);
    v.vec(r.I);
    v.vec(r.collisionCenter);
    v.f32(r.mass);
    v.f32(r.collisionRadius);
    v.f32(r.rubberCollisionCoeff);
    for (qvVector& p : r.cornerMarks) v.vec(p);
    v.vec(r.cornerExtent);
    v.vec(r.cornerMax);
    v.vec(r.cornerMin);
    v.i32(r.cornerMarkCount);
    v.i32(r.footprintCount);
    for (qvVector& p : r.footprint) v.vec(p);
    for (auto& plane : r.collisionPlanes)
        for (float& f : plane) v.f32(f);
    v.i32(r.collisionPlaneCount);
    v.f32(r.cornerRadius);
    v.f32(r.innerRadius);
    v.i32(r.textureBytes);
    v.i32(r.circularShadow);
}
