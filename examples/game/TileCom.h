#pragma once
// TileCom: the component of a tile entity. It knows its cell and kind, and
// shows them with a sprite on the entity's scene object (SceneObjectCom),
// dropping to its cell from wherever a fall left it.

#include <memory>
#include <vector>

#include "Board.h"
#include "client/entity/AEntityCom.h"

namespace Engine {
class Sprite;
class SpriteRenderer;
} // namespace Engine

namespace Game {

class TileCom final : public Tech::Vesk::Client::Entity::AEntityCom {
public:
    /// World units from one cell's centre to the next.
    static constexpr float kPitch = 1.2f;
    /// World units a falling tile drops per second.
    static constexpr float kFallSpeed = 14.0f;

    /// Adds a sprite renderer to the entity's scene object.
    void OnInit(const std::shared_ptr<Tech::Vesk::Client::Entity::GameEntity>& entity) override;
    void OnDestroy() override;

    Cell cell() const noexcept { return cell_; }
    int kind() const noexcept { return kind_; }
    /// Places the tile on `cell` of a board whose bottom-left cell centre is `origin`.
    void Place(Cell cell, float originX, float originY);
    /// Shows `kind` with its sprite (none for Board::kEmpty).
    void SetKind(int kind, const std::vector<std::shared_ptr<Engine::Sprite>>& sprites);
    /// Lifts the tile `cells` cells above its cell, to fall back into it.
    void Drop(int cells);
    /// Moves a falling tile `seconds` further; true while it is still falling.
    bool Fall(float seconds);
    bool falling() const noexcept { return lift_ > 0; }

private:
    void show();

    std::weak_ptr<Engine::SpriteRenderer> renderer_;
    Cell cell_;
    int kind_ = Board::kEmpty;
    float x_ = 0, y_ = 0;  // the cell's centre
    float lift_ = 0;       // world units above it
};

} // namespace Game
