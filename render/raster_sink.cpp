// The replaceable end of software drawing.
#include "render/raster_sink.h"

#include "engine/task_trace.h"
#include "render/rasteriser.h"

namespace {

// Passes polygons to one program-wide sink, timing each call; null is replaced on installing, so
// currentSink can be called without a check.
RasterSink currentSink = rasterisePolygon;

}  // namespace

RasterSink setRasterSink(RasterSink sink) {
    RasterSink previous = currentSink;
    currentSink = sink ? sink : rasterisePolygon;
    return previous;
}

void rasterTriangle(const RasterPolygon& polygon) {
    RenderStopwatch fill(RenderClock::Fill);
    currentSink(polygon);
}
