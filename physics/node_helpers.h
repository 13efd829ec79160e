// Checked access to the scene graph for the game code: named nodes, case
// (switch) nodes and space (matrix) nodes. A wrong node is a fault of the
// game code or its models, so every checked helper ends the program through
// fatalDynamicError with the node's name and type; the "Safe" form quietly
// does nothing instead.
#pragma once

#include "engine/math.h"

class qvNode;

// Reports "\n <name> (type==<type>) <text>\n" (or "\n node==NULL/<text>\n"
// for a null node) as a fatal error.
[[noreturn]] void nodeError(qvNode* node, const char* text);

// The node named `name` below `root` (the global name table without a
// root); fatal when there is none, the report led by the caller's text.
qvNode* findNode(qvNode* root, const char* name, const char* callerText);

// Selects child list i of a case node; fatal for a null node, another kind
// of node or an index outside the node's lists.
void SetCaseSwitch(qvNode* node, int i);
// The same selection when all of that holds, else nothing.
void SetCaseSwitchSafe(qvNode* node, int i);

// Mode 0 sets the space node's matrix, 1 pre-multiplies and 2
// post-multiplies it; fatal for a null node or another kind of node.
void ReplaceSpace(qvNode* node, int mode, const qvMatrix& matrix);
// The space node's own matrix; fatal as above.
void GetRelSpace(qvNode* node, qvMatrix& out);
