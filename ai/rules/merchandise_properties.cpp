// A merchandise class as the game reads it.
#include "ai/rules/merchandise_properties.h"

#include "ai/world/ai_report.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

int getMerchandiseProperties(MerchandiseId id, MerchandiseProperties& properties) {
    TraceScope trace("getMerchandiseProperties(MerchandiseId id, MerchandiseProperties & mp)");
    // A refused id returns the same 0 as success and leaves the properties untouched, so the
    // result does not tell the two apart.
    if (!requireValidId(id)) return 0;
    const MerchandiseRecord& m = merchandiseAt(id);
    // The name is borrowed, not copied, and stays valid only while the record's string is
    // unchanged.
    properties.name = m.displayName.empty() ? nullptr : m.displayName.c_str();
    properties.propertyNumber = m.propertyNumber;
    properties.flags = m.flags;
    properties.massPerUnit = m.massPerUnit;
    properties.volumePerUnit = m.volumePerUnit;
    properties.robustness = m.robustness;
    return 0;
}
