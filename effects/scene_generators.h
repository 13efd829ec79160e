// The generator callbacks "$$TreeGenerator" and "$$SeaGenerator" that the
// system view defines for callback nodes of the world's modules. An old tree
// node is only reported (in the pass of drawing mode 1) and the sea
// generator draws nothing: the sea draws through its own node. Both answer
// 0 (nothing drawn).
#pragma once

class RenderContext;
class qvNode;

int oldTreeCallback(int flags, RenderContext* context, qvNode* node);
int seaCallback(int flags, RenderContext* context, qvNode* node);

// Defines "$$TreeGenerator" and "$$SeaGenerator" in the name table, so the
// callback nodes of modules that name them are linked to these callbacks
// when the links are next resolved. The system view lies below this library
// and calls it through the hook the game installs when it builds the view.
void defineSceneGenerators();
