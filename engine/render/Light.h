#pragma once
// Light: the scene's directional light (sunlight along the object's forward, +Z). The first
// enabled directional light lights every lit surface; RenderSettings holds the ambient light.
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

enum class LightType { Directional = 1 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Behaviour {
public:
    ~Light() override;

    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1;
    LightShadows shadows = LightShadows::Soft;
    // How dark shadows get: 0 none, 1 only ambient light remains.
    float shadowStrength = 0.7f;

    // The light that currently lights the scene, or null.
    static Light* main();

    void Serialize(PrefabArchive& archive) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool registered_ = false;
};

// Scene-wide lighting values.
struct RenderSettings {
    static Color ambientLight; // added to every lit surface; default a cool grey-blue
};

} // namespace engine
