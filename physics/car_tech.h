// The tech record of a vehicle type (`_Car_V_STR`): every value the tech
// files give and the figures derived from them, in a fixed table of 80
// records indexed by tech index. The record is also the layout of the
// binary tech cache; its fields are visited in file order by
// `visitCarTechFields`, and their offsets are checked at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "engine/math.h"
#include "physics/tech_shape.h"

constexpr int kMaxVehicleTech = 80;
constexpr int kCarTechRecordSize = 2416;
constexpr int kTechWheelSlots = 8;
constexpr int kTechGearCount = 15;
constexpr int kMaxAddColPoints = 20;
constexpr int kMaxWheelCornerMarks = 4;
constexpr int kMaxTvCameras = 5;

// Vehicle classes, in the order the list file names them.
enum VehicleClass {
    kClassCars = 0,
    kClassLorries = 1,
    kClassTractors = 2,
    kClassSemiTrailers = 3,
    kClassTrailers = 4,
    kClassHelicopters = 5,
    kVehicleClassCount = 6,
};

struct _Car_V_STR {
    qvMatrix bodyFrame;         // identity rotation, "CenterMassInB3D" as translation
    qvMatrix bodyFrameInverse;  //
    float mass;
    float rwheel;
    float rwheel1;
    float tank;
    float fuelTime;         // seconds to empty the tank at full throttle and maximum-power engine speed
    float cruiseTime;       // seconds of cruising on a full tank
    float topSpeedTime;     // seconds at top speed on a full tank
    float topSpeed;         // m/s
    float cruiseSpeed;      // economy cruising speed, m/s
    float topSpeedTach;     // engine speed at top speed, rev/s
    float cruiseTach;       // engine speed at cruise, rev/s
    float cruiseThrottle;   // 0..1
    int32_t maxGear;        // highest usable gear index, then the economy gear index
    int32_t topSpeedGear;   // gear number (index - 1)
    int32_t cruiseGear;     // gear number (index - 1)
    float topSpeedFuelUse;  // per km
    float fuelConsumption;  // per km at cruise once derived
    float topSpeedRange;    // km
    float kilometrage;      // range at cruise once derived, km
    float airPressCoeff;
    float airResistCoeff;
    float airSideResistCoeff;
    float frontWheelThickness;
    float rearWheelThickness;
    float maxRotMomentum;  // peak engine torque, N*m
    float engineFriction;
    float breakPower;
    float rearAxleCoeff;
    float gears[kTechGearCount];  // 0 reverse, 1 neutral, 2.. forward gears
    float tachWithMaxPower;       // rev/s
    float cargoAndBodyPickLoad;
    float bodyMass;
    float bodyHeight;
    float bodySquare;
    qvVector centerOfCargoBottom;
    int32_t drivingWheels[kTechWheelSlots];
    int32_t steeringWheels[kTechWheelSlots];
    int32_t touchingRoadWheels[kTechWheelSlots];
    qvVector OV;
    float tangViewer;  // radians
    qvVector I;        // principal moments of inertia
    qvVector wheelPoints[kTechWheelSlots];
    qvVector extraWheelPoints[16];  // filled by the world's node loader
    int32_t rsPresent;
    float reserved716[kTechWheelSlots];
    float suspension[kTechWheelSlots];
    float ks[kTechWheelSlots];
    float cs[kTechWheelSlots];
    float collisionRadius;
    qvVector collisionCenter;
    int32_t centerMassFound;
    float rubberCollisionCoeff;
    float slideCollisionCoeff;
    int32_t cornerMarkCount;
    int32_t addColPointCount;
    qvVector cornerMarks[kMaxCornerMarks];
    qvVector addColPoints[kMaxAddColPoints];
    qvVector cornerExtent;
    qvVector cornerMax;
    qvVector cornerMin;
    int32_t wheelCornerMarkCount;
    qvVector wheelCornerMarks[kMaxWheelCornerMarks];
    float collisionPlanes[kMaxCollisionPlanes][4];  // nx, ny, nz, d
    int32_t collisionPlaneCount;
    float cornerRadius;  // largest distance of a corner mark from the collision centre
    float innerRadius;   // smallest of that and the planes' foot-point distances
    qvVector tvCameraPositions[kMaxTvCameras];
    int32_t tvCameraCount;
    qvVector tvCameraRightConer;
    qvVector smokePosition;
    qvVector smokeDirection;
    qvVector smokePosition2;
    qvVector smokeDirection2;
    qvVector flamePlace;
    qvVector faraFL;
    qvVector faraFR;
    qvVector faraBLs;
    qvVector faraBRs;
    qvVector faraBL;
    qvVector faraBR;
    int32_t horsePower;
    int32_t price;
    int16_t glowwing;
    int16_t unused1998;
    qvVector lowSaddle;
    qvVector topSaddle;
    qvVector towHook;
    qvVector coupler;
    float shiftSaddle;
    float couplerLength;
    float speedScale[2];  // m/s, radians
    float tachScale[2];   // scaled, radians
    float fuelScale;      // radians per unit
    qvVector cabRWindow;
    qvVector cabLWindow;
    float cabFrontWindow[4];
    float driversNeckAngles[7];
    int32_t wheelCount;       // set by the world's node loader
    int32_t nodeLoaderValue;  // set by the world's node loader
    char cockpitSpace[60];
    char techFile[30];     // ".\" + the tech file's name
    char typeName[30];     // the vehicle type's name
    char sectionName[30];  // the same name: the section in the tech file
    char prefix[20];       // node-name prefix of the model
    char prefixCab[20];
    char prefixCopy[30];
    int32_t vehicleClass;
    int32_t trailerType;  // 0 not a trailer, 1 plain, 2 platform, 3 tank
    qvVector faraDir0;
    qvVector faraDir1;
    float faraWidth[3];
};

// The live tables.
extern _Car_V_STR vehicleTech[kMaxVehicleTech];
extern int vehicleCount;
// Record count, the first index of each class (CARS .. HELICOPTERS), total.
extern int vehicleClassStart[8];

// Visits every field in file order: v.f32(float&), v.i32(int32_t&),
// v.i16(int16_t&), v.vec(qvVector&), v.mat(qvMatrix&), v.text(char*, size).
template <class V>
void visitCarTechFields(_Car_V_STR& r, V& v) {
    v.mat(r.bodyFrame);
    v.mat(r.bodyFrameInverse);
    for (float* f : {&r.mass, &r.rwheel, &r.rwheel1, &r.tank, &r.fuelTime, &r.cruiseTime, &r.topSpeedTime,
                     &r.topSpeed, &r.cruiseSpeed, &r.topSpeedTach, &r.cruiseTach, &r.cruiseThrottle})
        v.f32(*f);
    v.i32(r.maxGear);
    v.i32(r.topSpeedGear);
    v.i32(r.cruiseGear);
    for (float* f :
         {&r.topSpeedFuelUse, &r.fuelConsumption, &r.topSpeedRange, &r.kilometrage, &r.airPressCoeff,
          &r.airResistCoeff, &r.airSideResistCoeff, &r.frontWheelThickness, &r.rearWheelThickness,
          &r.maxRotMomentum, &r.engineFriction, &r.breakPower, &r.rearAxleCoeff})
        v.f32(*f);
    for (float& f : r.gears) v.f32(f);
    for (float* f : {&r.tachWithMaxPower, &r.cargoAndBodyPickLoad, &r.bodyMass, &r.bodyHeight, &r.bodySquare})
        v.f32(*f);
    v.vec(r.centerOfCargoBottom);
    for (int32_t& i : r.drivingWheels) v.i32(i);
    for (int32_t& i : r.steeringWheels) v.i32(i);
    for (int32_t& i : r.touchingRoadWheels) v.i32(i);
    v.vec(r.OV);
    v.f32(r.tangViewer);
    v.vec(r.I);
    for (qvVector& p : r.wheelPoints) v.vec(p);
    for (qvVector& p : r.extraWheelPoints) v.vec(p);
    v.i32(r.rsPresent);
    for (float& f : r.reserved716) v.f32(f);
    for (float& f : r.suspension) v.f32(f);
    for (float& f : r.ks) v.f32(f);
    for (float& f : r.cs) v.f32(f);
    v.f32(r.collisionRadius);
    v.vec(r.collisionCenter);
    v.i32(r.centerMassFound);
    v.f32(r.rubberCollisionCoeff);
    v.f32(r.slideCollisionCoeff);
    v.i32(r.cornerMarkCount);
    v.i32(r.addColPointCount);
    for (qvVector& p : r.cornerMarks) v.vec(p);
    for (qvVector& p : r.addColPoints) v.vec(p);
    v.vec(r.cornerExtent);
    v.vec(r.cornerMax);
    v.vec(r.cornerMin);
    v.i32(r.wheelCornerMarkCount);
    for (qvVector& p : r.wheelCornerMarks) v.vec(p);
    for (auto& plane : r.collisionPlanes)
        for (float& f : plane) v.f32(f);
    v.i32(r.collisionPlaneCount);
    v.f32(r.cornerRadius);
    v.f32(r.innerRadius);
    for (qvVector& p : r.tvCameraPositions) v.vec(p);
    v.i32(r.tvCameraCount);
    for (qvVector* p :
         {&r.tvCameraRightConer, &r.smokePosition, &r.smokeDirection, &r.smokePosition2, &r.smokeDirection2,
          &r.flamePlace, &r.faraFL, &r.faraFR, &r.faraBLs, &r.faraBRs, &r.faraBL, &r.faraBR})
        v.vec(*p);
    v.i32(r.horsePower);
    v.i32(r.price);
    v.i16(r.glowwing);
    v.i16(r.unused1998);
    for (qvVector* p : {&r.lowSaddle, &r.topSaddle, &r.towHook, &r.coupler}) v.vec(*p);
    v.f32(r.shiftSaddle);
    v.f32(r.couplerLength);
    for (float& f : r.speedScale) v.f32(f);
    for (float& f : r.tachScale) v.f32(f);
    v.f32(r.fuelScale);
    v.vec(r.cabRWindow);
    v.vec(r.cabLWindow);
    for (float& f : r.cabFrontWindow) v.f32(f);
    for (float& f : r.driversNeckAngles) v.f32(f);
    v.i32(r.wheelCount);
    v.i32(r.nodeLoaderValue);
    v.text(r.cockpitSpace, sizeof r.cockpitSpace);
    v.text(r.techFile, sizeof r.techFile);
    v.text(r.typeName, sizeof r.typeName);
    v.text(r.sectionName, sizeof r.sectionName);
    v.text(r.prefix, sizeof r.prefix);
    v.text(r.prefixCab, sizeof r.prefixCab);
    v.text(r.prefixCopy, sizeof r.prefixCopy);
    v.i32(r.vehicleClass);
    v.i32(r.trailerType);
    v.vec(r.faraDir0);
    v.vec(r.faraDir1);
    for (float& f : r.faraWidth) v.f32(f);
}
