// The replaceable end of software drawing.
#include "render/raster_sink.h"

namespace {

void dropPolygon(const RasterPolygon&) {}

RasterSink currentSink = dropPolygon;

}  // namespace

RasterSink setRasterSink(RasterSink sink) {
    RasterSink previous = currentSink;
    currentSink = sink ? sink : dropPolygon;
    return previous;
}

void rasterTriangle(const RasterPolygon& polygon) {
    currentSink(polygon);
}
