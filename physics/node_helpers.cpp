// Checked node helpers of the game code.
#include "physics/node_helpers.h"

#include <cstdio>
#include <string>

#include "physics/fatal_report.h"
#include "render/node.h"

// Builds the whole report in a string and hands it to fatalDynamicError. It does not return, so
// the checked helpers below may use the node right after their tests without an else or a return.
void nodeError(qvNode* node, const char* text) {
    const char* t = text ? text : "";
    std::string report;
    if (!node) {
        report = "\n node==NULL/";
        report += t;
        report += "\n";
    } else {
        // A name too long for the 128 bytes is cut off by snprintf; the caller's text is appended
        // to the string afterwards and stays whole.
        char head[128];
        std::snprintf(head, sizeof head, "\n %s (type==%d) ", node->getName() ? node->getName() : "",
                      node->getType());
        report = head;
        report += t;
        report += "\n";
    }
    fatalDynamicError(report.c_str());
}

qvNode* findNode(qvNode* root, const char* name, const char* callerText) {
    // A null name skips the search and goes straight to the report, where it prints as an empty
    // name.
    qvNode* found = name ? findNodeIn(root, name) : nullptr;
    if (found) return found;
    std::string report;
    if (callerText) {
        report = callerText;
        report += "\n";
    }
    // Names are at most 31 characters; the buffer leaves room for longer
    // ones that a caller might pass by mistake.
    char line[512];
    if (root)
        std::snprintf(line, sizeof line, "There is NO any node with name \"%s\" in the node \"%s\" ",
                      name ? name : "", root->getName() ? root->getName() : "");
    else
        std::snprintf(line, sizeof line, "There is NO any node with name \"%s\" in the B3D ",
                      name ? name : "");
    report += line;
    fatalDynamicError(report.c_str());
}

// The tests must keep this order, since the type is read through the pointer and the list count
// has meaning only for a case node. With 3 lists, i may be 0 to 2; i = 3 reports
// "i==3.(i<0||i>=3)".
void SetCaseSwitch(qvNode* node, int i) {
    if (!node) nodeError(nullptr, "SetCaseSwitch");
    if (node->getType() != ntCase) nodeError(node, "SetCaseSwitch (n->getType()!=ntCase)");
    const int lists = node->listCount();
    if (i < 0 || i >= lists) {
        char text[96];
        std::snprintf(text, sizeof text, "SetCaseSwitch. i==%d.(i<0||i>=%d)", i, lists);
        nodeError(node, text);
    }
    setSwitchIndex(node, i);
}

void SetCaseSwitchSafe(qvNode* node, int i) {
    // Short-circuit evaluation keeps a null node from being dereferenced by the later tests.
    if (!node || node->getType() != ntCase || i < 0 || i >= node->listCount()) return;
    setSwitchIndex(node, i);
}

void ReplaceSpace(qvNode* node, int mode, const qvMatrix& matrix) {
    if (!node) nodeError(nullptr, "ReplaceSpace");
    if (node->getType() != ntSpace) nodeError(node, "ReplaceSpace(n->getType()!=ntSpace)");
    setNodeMatrix(node, mode, matrix);
}

void GetRelSpace(qvNode* node, qvMatrix& out) {
    if (!node) nodeError(nullptr, "GetRelSpace");
    if (node->getType() != ntSpace) nodeError(node, "GetRelSpace(n->getType()!=ntSpace)");
    getNodeMatrix(node, out);
}
