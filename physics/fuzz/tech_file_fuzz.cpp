// Tech list files and vehicle tech files of any content: the readers of
// both, and of the roadside objects' sections (with and without their hull
// planes), report what is wrong through the tech error and never read or
// write outside their tables.
//
// Input: the list file's text; after a zero byte, the text of a second
// tech file, "trucks2.tch", that the list may name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "physics/car_tech.h"
#include "physics/tech_file.h"
#include "physics/tech_values.h"
#include "physics/trash_tech.h"
#include "platform/profile.h"
#include "testkit/temp_dir.h"

namespace {

int errors = 0;
void countError(const char*) {
    ++errors;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    techErrorCallback = countError;
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t listSize = zero ? static_cast<size_t>(zero - data) : size;
    dir.write("trucks.tch", data, listSize);
    if (zero)
        dir.write("trucks2.tch", zero + 1, size - listSize - 1);
    else
        dir.write("trucks2.tch", "", 0);
    std::remove("vehicle.tech");
    platform::profileFlushCache();

    // Every section of both files read as a vehicle of some class.
    int n = 0;
    for (const char* file : {".\\trucks.tch", ".\\trucks2.tch"}) {
        for (const std::string& section : platform::profileSectionNames(file)) {
            _Car_V_STR rec{};
            rec.vehicleClass = n++ % 6;
            copyField(rec.sectionName, sizeof rec.sectionName, section);
            readCarTechRecord(rec, file);
        }
    }
    // The whole list with its cache now and then: writing the cache of the
    // full tables costs far more than reading.
    if (size > 0 && (data[size - 1] & 15) == 0) {
        readTechFile(".\\trucks.tch");
        if (vehicleCount < 0 || vehicleCount > kMaxVehicleTech) __builtin_trap();
    }
    // With hull planes (written back into the list) for one input in four.
    readTrashTech(".\\trucks.tch", (size & 3) == 0);
    if (trashCount < 0 || trashCount > kMaxTrashTech) __builtin_trap();
    return 0;
}
