// A fixture shared by the mesh drawing tests: a pool of corners and a mesh
// of faces over them, prepared for a device or not.
#pragma once

#include <memory>
#include <vector>

#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/mesh_preparation.h"

// Builds a MeshNode by hand for drawing tests. The constructor copies the corner positions into an
// owned pool and points the mesh's vertex table at it, so the mesh depends on the fixture staying
// alive. Calls to face() then append faces that index that pool, and prepare() hands the finished
// mesh to prepareMesh, so it comes after the last face.
struct FaceMesh {
    std::unique_ptr<MeshVertex[]> pool;
    MeshNode mesh{"mesh"};

    explicit FaceMesh(const std::vector<qvVector>& corners)
        : pool(std::make_unique<MeshVertex[]>(corners.size())) {
        for (size_t i = 0; i < corners.size(); ++i) pool[i].position = corners[i];
        mesh.vertexTable = pool.get();
        mesh.vertexTableSize = static_cast<int>(corners.size());
    }
    void face(int storedFormat, float value, int material, std::vector<int> indices, int threshold = 0,
              std::vector<float> intensities = {}) {
        Face f;
        f.format = storedFormat;
        f.value = value;
        f.material = static_cast<int16_t>(material);
        f.threshold = static_cast<int16_t>(threshold);
        f.vertexCount = static_cast<uint16_t>(indices.size());
        // Taken before the loop appends, so it marks where this face's run starts: after a
        // triangle, the next face starts at 3.
        f.firstVertex = static_cast<int>(mesh.faceVertices.size());
        for (size_t k = 0; k < indices.size(); ++k) {
            FaceVertex fv;
            fv.index = indices[k];
            // Corners beyond the end of a shorter intensities list keep their default colour.
            if (k < intensities.size()) fv.colour.x = intensities[k];
            mesh.faceVertices.push_back(fv);
        }
        mesh.faces.push_back(f);
    }
    void prepare(const std::vector<MaterialRecord>& materials, bool device) {
        MeshPreparation s;
        s.materials = materials.data();
        s.materialCount = static_cast<int>(materials.size());
        s.deviceVertices = device;
        prepareMesh(mesh, s);
    }
};
