// The world's vehicles as the registry's load hook builds them: four small
// classes over the vehicle object (lorries, cars) and over the tractor and
// semitrailer, which differ only in their construction, their frame and the
// record they leave behind. `createVehicle` chooses the class by the tech
// class of the vehicle's model.
//
// A lorry's, car's and tractor's frame: the player's flags, the vehicle
// taking its player's wishes, for a car the police and racketeer behaviour
// (police_car.h), the vehicle's own step, its place reported back.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"
#include "vehicles/coupling/semitrailer.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/traffic/police_car.h"
#include "vehicles/vehicle/vehicle.h"

class _SecondCar;
class qvNetWorld;

// The record a recording gets when the local player's truck is made, so a
// replay knows which truck is the player's: 4 bytes, the truck's anm id.
constexpr int kPlayerTruckRecordId = 959;
// The scene-node flag of a vehicle `createVehicle` made.
constexpr uint8_t kWorldVehicleNodeFlag = 0x10;
constexpr int kPlayerTruckRecordSize = 4;
void encodePlayerTruckRecord(int32_t anmId, uint8_t out[kPlayerTruckRecordSize]);
// The anm id a record of `length` bytes names; false when it is too short.
bool decodePlayerTruckRecord(const void* data, int length, int32_t* anmId);

class _LorryVehicle : public _Vehicle {
public:
    _LorryVehicle(qvNetWorld* world, _SecondCar* car, PlayerId player);
    // The record goes back to the registry.
    ~_LorryVehicle() override;
    void run() override;
    int reparent(qvNode* room, const char* moduleName) override;
    // The computer drivers' overlay, then the vehicle's own drawing.
    int renderNode(int flags, RenderContext* context) override;
};

class _CarVehicle : public _ChaserVehicle {
public:
    _CarVehicle(qvNetWorld* world, _SecondCar* car, PlayerId player);
    ~_CarVehicle() override;
    void run() override;
    int reparent(qvNode* room, const char* moduleName) override;
    // The computer drivers' overlay, then the vehicle's own drawing.
    int renderNode(int flags, RenderContext* context) override;
    // A police car shows its light bar while it chases.
    int renderNodeAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                     RenderContext* context) override;
};

class _TractorVehicle : public _VEH_Tractor {
public:
    _TractorVehicle(qvNetWorld* world, _SecondCar* car, PlayerId player);
    ~_TractorVehicle() override;
    void run() override;
    int reparent(qvNode* room, const char* moduleName) override;
    // The computer drivers' overlay, then the vehicle's own drawing.
    int renderNode(int flags, RenderContext* context) override;
};

class _TrailerVehicle : public _VEH_SemiTrailer {
public:
    _TrailerVehicle(qvNetWorld* world, _SecondCar* car, PlayerId player);
    // A fresh placement record goes back to the registry.
    ~_TrailerVehicle() override;
};

// The world vehicle of a simulation vehicle or the player's truck on its
// physical vehicle (owned by the vehicle from now on), its task running
// from the next frame. Fatal "Can not create _Vehicle" when none can be
// made.
_Vehicle* createVehicle(qvNetWorld* world, _SecondCar* car, PlayerId player);

// The class `createVehicle` makes for a tech index: kClassTractors,
// kClassCars or kClassLorries (anything outside the cars and tractors).
int worldVehicleClassOf(int techIndex);
