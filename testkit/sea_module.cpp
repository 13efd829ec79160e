// The coast module "bd".
#include "testkit/sea_module.h"

#include "testkit/tree_nodes.h"

namespace testkit {

// Builds a fresh module on each call, filling the group completely before moving it in, as `shore`
// is spent afterwards.
B3dWriter seaModule() {
    B3dWriter module;
    for (const char* name : {"mat_sea0", "mat_horizon", "tree23", "tree3", "shadtree1", "shadtree0"})
        module.material(name);
    using T = SeaModuleTree;
    B3dNode shore = b3d::group("shore");
    // The tag takes number before kind, the reverse of their declaration: 3, then 1.
    shore.add(treeNode(T::kName, T::centre, T::size, loadedTreeTag({false, true, T::number, T::kind})));
    module.add(std::move(shore));
    return module;
}

}  // namespace testkit
