// Pedestrians and welding sparkles: two kinds of callback nodes of the
// world's modules whose look the effects make.
//
// A "$$People" node (22 data words) is a pedestrian: four corners given as
// offsets along the right, view and up axes with their texture
// coordinates, and the number n of its material "people%d". Each drawn
// node only queues its quad, turned about the vertical to face the camera,
// with the one PeopleNode, which draws every queued quad later in the
// frame. A pedestrian's material is looked up once and then kept in a
// record of the effects per node (a data word cannot hold a pointer).
//
// A "$$WeldingSparkles" node (6 data words: a position and a direction)
// throws a burst of sparks in about 40 % of the frames it is drawn, and
// announces it to the other stations.
#pragma once

#include <cstdint>

#include "render/group_nodes.h"

class RenderContext;
struct MaterialRecord;

inline constexpr const char* kPeopleName = "$$People";
inline constexpr const char* kWeldingSparklesName = "$$WeldingSparkles";
inline constexpr int kPeopleWords = 22;
inline constexpr int kWeldingWords = 6;

// A vertex of position, normal and one texture pair (format 0x112).
struct PeopleVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

class PeopleNode : public qvGroupNode {
public:
    static constexpr int kQuads = 100;

    PeopleNode();
    // Unhooks itself from its parent.
    ~PeopleNode() override;

    // Queues a quad for this frame's drawing; false (dropped) once 100 are
    // queued.
    bool add(const PeopleVertex (&quad)[4], const MaterialRecord* material);
    // The group's own drawing, then every queued quad as a fan with culling
    // off; the queue is emptied either way. 1 when quads were drawn.
    int render(int flags, RenderContext* ctx) override;

    int count() const { return count_; }
    const PeopleVertex* quad(int i) const { return quads_[i]; }

private:
    PeopleVertex quads_[kQuads][4] = {};
    const MaterialRecord* materials_[kQuads] = {};
    int count_ = 0;
};

// The one PeopleNode (null when there is none).
PeopleNode* peopleNode();
// Makes it at the head of `parent`'s first list.
void makePeopleNode(qvGroup* parent);
// Deletes it and forgets the pedestrians' materials.
void releasePeopleNode();

// The callbacks of "$$People" and "$$WeldingSparkles" nodes.
int peopleGenerator(int flags, RenderContext* ctx, qvNode* node);
int weldingSparklesGenerator(int flags, RenderContext* ctx, qvNode* node);

// Puts the pedestrians' node and the loader names ("$$StaticGlow", "$$DynamicGlow",
// "$$WeldingSparkles", "$$People") into the room's steps.
void installPedestrianSteps();
