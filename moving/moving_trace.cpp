// Diagnostics of the moving bodies: trace lines, report texts, the matrix
// check and the road-trace mark.
#include "moving/moving_trace.h"

#include <cstdio>
#include <string>

#include "moving/moving_item.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"
#include "render/group_nodes.h"

namespace {

// Turns a body's state into text and screen marks, and stops the program when its matrices go bad.
// Small local helpers format names, rows and positions into bounded buffers, so long text is cut
// rather than overrun. The place report, the position trace and the matrix check build on them and
// read the committed M, not the tentative matrix of a running move step. On the screen side, a
// world point is first projected to a pixel and then drawn as four lines, which the render
// operation does after the node itself.
constexpr float kAxisLow = 0.99f;
constexpr float kAxisHigh = 1.01f;

// A null node and a null name both give "", so the result can go straight to a %s.
const char* nodeName(const qvNode* node) {
    const char* n = node ? node->getName() : nullptr;
    return n ? n : "";
}

void appendRows(std::string& text, const qvMatrix& m) {
    char line[96];
    for (int r = 0; r < 3; ++r) {
        std::snprintf(line, sizeof line, "\n %6.3f %6.3f %6.3f", static_cast<double>(m.row[r].x),
                      static_cast<double>(m.row[r].y), static_cast<double>(m.row[r].z));
        text += line;
    }
}

// The format must take exactly three floating-point values, in the order x, y, z.
void appendPosition(std::string& text, const char* format, const qvVector& p) {
    char line[128];
    std::snprintf(line, sizeof line, format, static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    text += line;
}

bool unitAxes(const qvMatrix& m) {
    for (int r = 0; r < 3; ++r) {
        const float l = lengthSquared(m.row[r]);
        // The bounds apply to squared lengths, so an axis may be about 0.995 to 1.005 long: 1.004
        // squares to 1.008 and passes, 1.006 to 1.012 and fails. Written as a negated range, the
        // test also rejects NaN, which fails every comparison.
        if (!(l >= kAxisLow && l <= kAxisHigh)) return false;
    }
    return true;
}

}  // namespace

const char* itemName(const _MovingItem& item) {
    return nodeName(item.refNode.object);
}

void placeReport(const _MovingItem& item, char* out, size_t size) {
    MovingWorld& w = movingWorld();
    const qvVector p = item.M.row[3];
    int n = std::snprintf(out, size, "\n%s mass=%f room=%s \npos=%6.3f %6.3f %6.3f", itemName(item),
                          static_cast<double>(item.mass), nodeName(item.room), static_cast<double>(p.x),
                          static_cast<double>(p.y), static_cast<double>(p.z));
    // snprintf returns the length the whole text needs. With a size of 64 and a need of 80, the
    // first part is already cut, and going on would write past the buffer and wrap the remaining
    // size.
    if (n < 0 || static_cast<size_t>(n) >= size) return;
    if (w.hasViewer()) {
        const qvVector v = w.viewerPosition();
        std::snprintf(out + n, size - static_cast<size_t>(n), "\nVIEW room=%s pos=%6.3f %6.3f %6.3f",
                      w.viewerRoomName(), static_cast<double>(v.x), static_cast<double>(v.y),
                      static_cast<double>(v.z));
    } else {
        std::snprintf(out + n, size - static_cast<size_t>(n), "\nno VIEW");
    }
}

void tracePositions(const _MovingItem& item, const char* title) {
    const char* name = itemName(item);
    const qvVector node = item.getNodeMatrix().row[3], body = item.M.row[3];
    char text[512];
    std::snprintf(text, sizeof text, "\n%s\n  %s_M0 %6.3f %6.3f %6.3f \n  %s_M %6.3f %6.3f %6.3f ", title,
                  name, static_cast<double>(node.x), static_cast<double>(node.y), static_cast<double>(node.z),
                  name, static_cast<double>(body.x), static_cast<double>(body.y),
                  static_cast<double>(body.z));
    errlog(text);
}

bool traceMarkAt(const qvMatrix& camera, int width, int height, const qvVector& point, TraceMark& mark) {
    const qvVector seen = inverse(camera).transformPoint(point);
    // Besides dropping points behind the camera, this keeps the divisions below away from zero.
    // The mark stays untouched on false.
    if (seen.y < 1.0f) return false;
    const float halfW = width * 0.5f, halfH = height * 0.5f;
    // Sideways offset over distance ahead, scaled by half the surface: on 640 x 480, a seen point
    // (2, 4, 1) lands at x = 320 + 0.5 * 320 = 480 and y = 240 - 0.25 * 240 = 180. Arms and
    // colours stay as the caller set them.
    mark.x = static_cast<int>(halfW + seen.x / seen.y * halfW);
    mark.y = static_cast<int>(halfH - seen.z / seen.y * halfH);
    return true;
}

void drawTraceMark(const TraceMark& m) {
    MovingWorld& w = movingWorld();
    const int a = m.crossArm, d = m.diagonalArm;
    w.traceLine(m.x, m.y - a, m.x, m.y + a, m.crossColour);
    w.traceLine(m.x - a, m.y, m.x + a, m.y, m.crossColour);
    w.traceLine(m.x - d, m.y - d, m.x + d, m.y + d, m.diagonalColour);
    w.traceLine(m.x - d, m.y + d, m.x + d, m.y - d, m.diagonalColour);
}

int _MovingItem::renderNode(int flags, RenderContext* context) {
    const int r = refNode.renderReference(flags, context);
    MovingWorld& w = movingWorld();
    if (w.prnDynamics()) {
        // Worked out from the current M, so both traced positions belong to the same moment.
        const qvMatrix nodeMatrix = multiplyMatrix(nodeFromBody, M);
        const char* name = itemName(*this);
        char text[512];
        std::snprintf(text, sizeof text, "\nShow\n  %s_M0 %6.3f %6.3f %6.3f \n  %s_M %6.3f %6.3f %6.3f ",
                      name, static_cast<double>(nodeMatrix.row[3].x),
                      static_cast<double>(nodeMatrix.row[3].y), static_cast<double>(nodeMatrix.row[3].z),
                      name, static_cast<double>(M.row[3].x), static_cast<double>(M.row[3].y),
                      static_cast<double>(M.row[3].z));
        errlog(text);
    }
    if (w.roadTraceLevel() >= 2) {
        qvMatrix camera;
        int width = 0, height = 0;
        TraceMark mark;
        // The camera and size are used only once traceView has succeeded.
        if (w.traceView(camera, width, height) && traceMarkAt(camera, width, height, M.row[3], mark))
            drawTraceMark(mark);
    }
    return r;
}

void _MovingItem::testAM(const qvMatrix& matrix, const char* text, int number) {
    const qvMatrix nodeMatrix = getNodeMatrix();
    // The stored matrices are tested with the given one, so a good argument still ends in the
    // report when prevM, M or the node's matrix has lost its unit axes.
    if (!unitAxes(matrix) || !unitAxes(prevM) || !unitAxes(M) || !unitAxes(nodeMatrix)) {
        char stamp[64];
        timeStamp(stamp, sizeof stamp);
        char head[512];
        std::snprintf(head, sizeof head, "\n\ntestAM %s\n(%d %0X) %s \nwhile %s in room=%s", stamp, number,
                      static_cast<unsigned>(number), text ? text : "", itemName(*this), nodeName(room));
        std::string report = head;
        appendPosition(report, "\nViewer Pos=%6.3f %6.3f %6.3f ", movingWorld().viewerPosition());
        appendPosition(report, "\ntestM\n%6.3f %6.3f %6.3f", matrix.row[3]);
        appendRows(report, matrix);
        appendPosition(report, "\nM pos=%6.3f %6.3f %6.3f ", M.row[3]);
        appendRows(report, M);
        appendPosition(report, "\nplaceNode pos=%6.3f %6.3f %6.3f ", nodeMatrix.row[3]);
        appendRows(report, nodeMatrix);
        // The full report goes to the log first, because the fatal call ends the program and its
        // own text just points there.
        errlog(report.c_str());
        char fatal[512];
        std::snprintf(fatal, sizeof fatal, "testAM: while %s\nsee log", text ? text : "");
        fatalDynamicError(fatal);
    }
    // Here the given matrix alone is judged; prevM's position is printed to show where the body
    // came from.
    if (vecOutOfCube(matrix.row[3], kMaxPosition)) {
        char head[512];
        std::snprintf(head, sizeof head, "testAM v[3] (%d %0X) %s\n%s in room=%s", number,
                      static_cast<unsigned>(number), text ? text : "", itemName(*this), nodeName(room));
        std::string report = head;
        appendPosition(report, "\nold pos=%6.3f %6.3f %6.3f ", prevM.row[3]);
        appendPosition(report, "\ntestM:\n%6.3f %6.3f %6.3f", matrix.row[3]);
        appendRows(report, matrix);
        report += "\n";
        fatalDynamicError(report.c_str());
    }
}
