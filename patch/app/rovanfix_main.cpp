// rovanfix: the patch installer, started from the patch's folder.
#include "patch/patch_app.h"

int main() {
    return runPatchApp();
}
