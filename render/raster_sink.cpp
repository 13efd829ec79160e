// The replaceable end of software drawing.
#include "render/raster_sink.h"

namespace {

void dropPolygon(const RasterPolygon&) {}

RasterSink currentSink = dropPolygon;
bool parity = false;

}  // namespace

RasterSink setRasterSink(RasterSink sink) {
    RasterSink previous = currentSink;
    currentSink = sink ? sink : dropPolygon;
    return previous;
}

void rasterTriangle(const RasterPolygon& polygon) {
    currentSink(polygon);
}

bool mirrorParity() {
    return parity;
}

void toggleMirrorParity() {
    parity = !parity;
}
