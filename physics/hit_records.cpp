// Views of the tags that query hits carry.
#include "physics/hit_records.h"

#include <cstring>

#include "render/collision_shape.h"

float SurfaceRecord::param(int i) const {
    if (!words || i < 0 || i >= paramCount()) return 0.0f;
    float f;
    std::memcpy(&f, &words[i], sizeof f);
    return f;
}

SurfaceRecord surfaceRecordOf(const TagRecord* tag) {
    SurfaceRecord r;
    if (!tag) return r;
    r.type = tag->code;
    r.kind = tag->value;
    // Parameters are only read as far as the tag holds words.
    r.count = tag->words ? tag->wordCount : 0;
    r.words = tag->words.get();
    return r;
}

NodeEventRecord eventRecordOf(const TagRecord* tag) {
    NodeEventRecord r;
    if (!tag) return r;
    r.kind = tag->code;
    r.subKind = tag->value;
    r.flag = tag->words ? tag->wordCount : 0;
    r.data = tag->words.get();
    return r;
}
