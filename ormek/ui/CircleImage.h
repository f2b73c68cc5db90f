#pragma once
// CircleImage: draws its sprite cut to a circle fitted into its rectangle: a filled disc or a
// ring `thickness` wide, over `fillPercent` of the full turn (counter-clockwise from +x), with
// `segements` segments for the full circle. Pointer hits count only inside the drawn shape.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "ormek/ui/BaseImage.h"

namespace ormek {

class CircleImage : public BaseImage {
public:
    float fillPercent = 1;
    bool fill = true;
    float thickness = 5;
    int32_t segements = 20;
    // Edge points of the last built mesh, in local space.
    std::vector<glm::vec3> innerVertices;
    std::vector<glm::vec3> outterVertices;

    // Keeps the ring no wider than half the rectangle.
    void Update() override;
    bool IsRaycastLocationValid(glm::vec2 screen, const engine::Camera* eventCamera) const override;
    void Serialize(engine::PrefabArchive& archive) override;

protected:
    void PopulateMesh(engine::VertexHelper& vh) override;

private:
    // Marks the mesh for a rebuild when a setting changed since it was built.
    void RebuildIfChanged();
    struct Built {
        float fillPercent = -1, thickness = -1;
        bool fill = false;
        int32_t segements = -1;
        bool operator==(const Built&) const = default;
    } built_;
};

} // namespace ormek
