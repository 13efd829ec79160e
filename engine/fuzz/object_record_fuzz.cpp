// Saved engine records of any content read through the binary helpers:
// object links, matrices, vector-and-float records and plain numbers, in
// the order the input's kind bytes give, up to and past the stream's end
// (where every read gives 0). What was read is then used as the engine uses
// it: planes through the points, matrices inverted and applied.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/binary_io.h"
#include "engine/matrix.h"
#include "engine/plane.h"
#include "engine/qv_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    qvVector points[3];
    qvMatrix m = identityMatrix;
    float sum = 0;
    for (int step = 0; step < 64; ++step) {
        const int kind = std::fgetc(file);
        if (kind == EOF) break;
        switch (kind % 5) {
            case 0: {
                // A record without its marker is the fatal "Illegal format",
                // which ends the program: only records with it are loaded.
                const long at = std::ftell(file);
                const bool marked = (readShort(file) & 0xffff) == kObjectMarker;
                std::fseek(file, at, SEEK_SET);
                if (marked) {
                    qvObject o;
                    o.load(file);
                    if ((o.next() != nullptr) != (o.next() == reinterpret_cast<qvObject*>(1)))
                        __builtin_trap();
                }
                break;
            }
            case 1:
                m.read(file);
                break;
            case 2: {
                float d = 0;
                readVectorAndFloat(file, points[step % 3], d);
                sum += d;
                break;
            }
            case 3:
                sum += static_cast<float>(static_cast<int64_t>(readInt(file)) + readShort(file)) +
                       readFloat(file);
                break;
            case 4: {
                qvPlane plane;
                plane.fromPoints(points[0], points[1], points[2]);
                qvVector hit;
                plane.intersectSegment(points[0], m.transformPoint(points[1]), hit);
                plane = transformPlane(plane, inverse(m));
                sum += plane.d + m.determinant();
                break;
            }
        }
    }
    std::fclose(file);
    return sum == 12345.0f;
}
