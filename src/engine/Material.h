#pragma once
// A material: the shader a renderer draws with, a tint and a main texture.

#include <memory>
#include <string>

#include "engine/Asset.h"
#include "engine/Color.h"

namespace Engine {

class Texture2D;

class Material final : public Asset {
public:
    static std::shared_ptr<Material> Create(std::string name, std::string shaderName = "Sprites/Default") {
        return std::shared_ptr<Material>(new Material(std::move(name), std::move(shaderName)));
    }

    /// Name of the shader (default "Sprites/Default").
    const std::string& shaderName() const noexcept { return shaderName_; }
    void setShaderName(std::string name) { shaderName_ = std::move(name); }
    /// Tint (default white).
    Color color() const noexcept { return color_; }
    void setColor(Color color) noexcept { color_ = color; }
    /// Main texture (default none).
    const std::shared_ptr<Texture2D>& mainTexture() const noexcept { return mainTexture_; }
    void setMainTexture(std::shared_ptr<Texture2D> texture) { mainTexture_ = std::move(texture); }

private:
    Material(std::string name, std::string shaderName) : Asset(std::move(name)), shaderName_(std::move(shaderName)) {}
    std::string shaderName_;
    Color color_;
    std::shared_ptr<Texture2D> mainTexture_;
};

} // namespace Engine
