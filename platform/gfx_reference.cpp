// The GL device's reference drawing: a frame's triangles captured as they
// were drawn, put into buffers on the device once, and drawn again with one
// GL draw call per buffer.
#include "platform/gfx_reference.h"

#include <cstring>

#include "platform/app.h"
#include "platform/gfx_pipeline.h"
#include "platform/result_codes.h"

namespace platform {

namespace {

// p · m for a point (w = 1) or a direction (w = 0), in place.
void transform(float* v, const GfxMatrix& m, float w) {
    // The inputs are read out first because v is overwritten component by component. With w = 0
    // the translation row drops out, so a direction is only turned and scaled; its length is not
    // restored here.
    const float x = v[0], y = v[1], z = v[2];
    for (int c = 0; c < 3; ++c) v[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + w * m.m[3][c];
}

}  // namespace

// The order of the tests matters: the flag is shared and stays readable after its other owners are
// gone, while window_ is a plain reference, used only once the flag says it may be. When a test
// fails no GL call is made.
GfxReference::~GfxReference() {
    if (!*alive_ || window_.destroyed() || !window_.makeGlCurrent()) return;
    for (const List& list : lists_) {
        const GLuint buffers[2] = {list.vertexBuffer, list.indexBuffer};
        glDeleteBuffers(2, buffers);
    }
}

// Strips and fans were turned into triangle lists on capture, so every three indices are one
// triangle: lists of 6 and 9 indices give 2 + 3 = 5.
int GfxReference::triangles() const {
    int n = 0;
    for (const List& list : lists_) n += list.indexCount / 3;
    return n;
}

// Starting again while a capture is running throws away the triangles kept so far.
void GfxDevice::beginCapture() {
    capture_ = std::make_unique<Capture>();
}

// Adds one draw to the list of its texture and format, with its vertices taken into world space.
// capture_ must be set, since it is used without a test.
void GfxDevice::captureTriangles(GfxPrimitive primitive, uint32_t format, const void* vertices,
                                 const GfxStridedData* strided, int vertexCount, const uint16_t* indices,
                                 int indexCount) {
    Capture& capture = *capture_;
    const gfxgl::FixedState& state = gl_->state;
    const uintptr_t texture = state.stages[0].texture;
    Capture::List* list = nullptr;
    for (Capture::List& l : capture.lists)
        if (l.texture == texture && l.format == format) list = &l;
    if (!list) {
        Capture::List& added = capture.lists.emplace_back();
        added.texture = texture;
        added.format = format;
        // The state is copied from the first draw of the list alone; later draws that share
        // texture and format join it whatever their other states are.
        added.state = std::make_unique<gfxgl::FixedState>(state);
        // The vertices are stored in world space, so a world transform left here would be applied
        // a second time.
        added.state->world = GfxMatrix();
        list = &added;
    }
    const gfxgl::Layout layout(format);
    const size_t stride = static_cast<size_t>(layout.size);
    const size_t at = list->vertices.size();
    list->vertices.resize(at + stride * static_cast<size_t>(vertexCount));
    // Taken after the resize, which may move the storage.
    uint8_t* out = list->vertices.data() + at;
    gfxgl::packVertices(out, layout, vertices, strided, vertexCount);
    // Pre-transformed vertices are where they are drawn already.
    if (format & kGfxFvfXyz)
        for (int i = 0; i < vertexCount; ++i) {
            // The elements are copied out and back because the buffer is raw bytes, not an array
            // of floats.
            uint8_t* vertex = out + stride * static_cast<size_t>(i);
            float v[3];
            std::memcpy(v, vertex, sizeof v);
            transform(v, state.world, 1.0f);
            std::memcpy(vertex, v, sizeof v);
            if (layout.normal < 0) continue;
            std::memcpy(v, vertex + layout.normal, sizeof v);
            transform(v, state.world, 0.0f);
            std::memcpy(vertex + layout.normal, v, sizeof v);
        }
    // The list's vertex count before this draw is the base: after a first draw of 4 vertices,
    // index 0 of the next one becomes 4. It must therefore grow only afterwards. Draws without
    // indices take their vertices in order.
    gfxgl::appendTriangles(list->indices, primitive, indexCount > 0 ? indices : nullptr,
                           indexCount > 0 ? indexCount : vertexCount, list->vertexCount);
    list->vertexCount += static_cast<uint32_t>(vertexCount);
}

std::unique_ptr<GfxReference> GfxDevice::endCapture() {
    // Moved out before the tests, so the capture has ended even when nullptr is returned.
    std::unique_ptr<Capture> capture = std::move(capture_);
    if (!capture || !window_.makeGlCurrent() || !prepareDrawing()) return nullptr;
    flushDraws();
    std::unique_ptr<GfxReference> reference(new GfxReference(window_, alive_));
    glBindVertexArray(0);
    for (Capture::List& list : capture->lists) {
        if (list.indices.empty()) continue;
        GfxReference::List& made = reference->lists_.emplace_back();
        made.format = list.format;
        // The shared pointer takes over the deleter along with the state, so a reference can be
        // destroyed where FixedState is only declared.
        made.state = std::move(list.state);
        made.state->stages[0].texture = list.texture;
        made.indexCount = static_cast<int>(list.indices.size());
        GLuint buffers[2] = {};
        glGenBuffers(2, buffers);
        made.vertexBuffer = buffers[0];
        made.indexBuffer = buffers[1];
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size()), list.vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // The element binding belongs to a vertex array: filled through the
        // device's own, whose index binding every draw sets again.
        glBindVertexArray(gl_->vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint32_t) * list.indices.size()),
                     list.indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }
    touchedGlState();
    return reference;
}

// Draws with the view and projection of the captured frame, since each list brings its whole state
// along. The result is OK even if a list was passed over for want of a program.
uint32_t GfxDevice::drawReference(const GfxReference& reference) {
    if (!window_.makeGlCurrent() || !prepareDrawing()) return kErrGeneric;
    flushDraws();
    Gl& gl = *gl_;
    // The device's state as the first draw of each list had it, and as it
    // was before afterwards.
    const gfxgl::FixedState kept = gl.state;
    for (const GfxReference::List& list : reference.lists_) {
        gl.state = *list.state;
        // Uniforms belong to a program and the state was replaced without the usual commands, so
        // each program's copies count as stale.
        gl.markDirty(gfxgl::kDirtyAll);
        gl.lightsChanged = true;
        touchedGlState();
        // The element binding is stored in the vertex array, so the array is bound first.
        // setLayout describes the vertex buffer bound at the time, so that one has to be in place
        // before the attributes are set.
        glBindVertexArray(gl.vao);
        glBindBuffer(GL_ARRAY_BUFFER, list.vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list.indexBuffer);
        if (!prepareProgram(list.format)) continue;
        ++drawCalls_;
        if (!discardPixels_) glDrawElements(GL_TRIANGLES, list.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    gl.state = kept;
    // The state was swapped as a whole, so no part's kept hash can be relied on.
    gl.stateKey.changed(gfxgl::kKeyAllParts);
    gl.markDirty(gfxgl::kDirtyAll);
    gl.lightsChanged = true;
    touchedGlState();
    glBindVertexArray(0);
    return kResultOk;
}

}  // namespace platform
