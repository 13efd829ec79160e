// Drawing inside a space: its world matrix is pushed for the children and
// popped after them. Without a space (the link missing or of another kind)
// nothing is pushed and the children draw untransformed.
#pragma once

#include "engine/math.h"
#include "render/group_nodes.h"
#include "render/render_context.h"

class EnteredSpace {
public:
    EnteredSpace(qvNode* link, RenderContext* ctx) : ctx_(ctx) {
        qvSpace* space = asSpace(link);
        if (!space) return;
        relative_ = space->worldMatrix(matrix_);
        ctx_->pushMatrix(matrix_, relative_);
        pushed_ = true;
    }
    ~EnteredSpace() {
        if (pushed_) ctx_->popMatrix();
    }
    EnteredSpace(const EnteredSpace&) = delete;
    EnteredSpace& operator=(const EnteredSpace&) = delete;

    bool pushed() const { return pushed_; }
    const qvMatrix& matrix() const { return matrix_; }

private:
    RenderContext* ctx_;
    qvMatrix matrix_;
    int relative_ = 0;
    bool pushed_ = false;
};
