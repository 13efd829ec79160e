// The installed viewer link and its defaults.
#include "viewer/viewer_link.h"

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
