// The installed viewer link and its defaults.
#include "viewer/viewer_link.h"

#include "physics/fatal_report.h"

namespace {
ViewerLink defaultLink;
ViewerLink* installed = &defaultLink;
}  // namespace

ViewerLink& viewerLink() {
    return *installed;
}

void setViewerLink(ViewerLink* link) {
    installed = link ? link : &defaultLink;
}

FrameStatistics ViewerLink::frameStatistics() {
    FrameStatistics f;
    f.frameTime = frameLength();
    f.groundQueries = CarV_get_ground_num;
    f.groundTime = CarV_get_ground_time;
    return f;
}
