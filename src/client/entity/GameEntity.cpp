#include "client/entity/GameEntity.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "lite/core/Exception.h"
#include "lite/core/TypeName.h"
#include "lite/core/TypeRegistry.h"
#include "client/entity/AEntityCom.h"
#include "client/entity/GameEntities.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Entity {

using Logger::Log;

VESK_TYPE(IGameCom);
VESK_TYPE(GameEntity, Msg::MsgDispatcher, Sys::IDestroyable);

namespace {

// Whether `com` is of the described type: every component is an IGameCom;
// otherwise its own type, or the bases declared where its run-time type is
// registered.
bool isOfType(const IGameCom& com, const Reflection::TypeDescriptor& type) {
    const std::type_info& actual = typeid(com);
    if (type.Type() == actual || type.Type() == typeid(IGameCom)) return true;
    const Reflection::TypeDescriptor* registered = Reflection::TypeRegistry::Find(actual);
    return registered && registered->IsA(type);
}

} // namespace

std::shared_ptr<GameEntity> GameEntity::Create() {
    auto entity = std::make_shared<GameEntity>(Token());
    registerEntity(entity);
    return entity;
}

std::shared_ptr<GameEntity> GameEntity::Create(std::string id) {
    auto entity = std::make_shared<GameEntity>(Token(), std::move(id));
    registerEntity(entity);
    return entity;
}

std::shared_ptr<GameEntity> GameEntity::Create(std::string id, const std::vector<std::string>& tags) {
    auto entity = Create(std::move(id));
    for (const auto& tag : tags) entity->AddTag(tag);
    return entity;
}

GameEntity::GameEntity() : id_("GameEntity_" + std::to_string(GameEntities::nextIDIndex())) {}

GameEntity::GameEntity(std::string id) : id_(std::move(id)) {}

GameEntity::~GameEntity() = default;

void GameEntity::registerEntity(const std::shared_ptr<GameEntity>& entity) {
    entity->self_ = entity;
    GameEntities::Add(entity);
    // Tags that a subclass constructor added could not be indexed before the
    // entity had an owner.
    for (const auto& tag : entity->tags_) GameEntities::AddTag(entity, tag);
}

std::shared_ptr<GameEntity> GameEntity::requireCreated() const {
    auto self = self_.lock();
    if (!self)
        throw std::logic_error("GameEntity " + id_ +
                               ": components are added once GameEntity::Create has returned the entity");
    return self;
}

void GameEntity::Destroy() {
    if (isDestroyed_) return;
    isDestroyed_ = true;
    // Leaving the registry may drop the last owner while this call still runs.
    std::shared_ptr<GameEntity> keepAlive = self_.lock();
    CancelCurrentMsg();
    ClearListener();
    for (const auto& tag : tags_) GameEntities::RemoveTag(this, tag);
    GameEntities::Remove(this);
    // By index, re-reading the size: a callee may look at the list meanwhile.
    for (size_t i = 0; i < coms_.size(); ++i) {
        std::shared_ptr<IGameCom> com = coms_[i];
        destroyCom(com);
    }
    // The entity lets go of its components, so those that remember it may
    // now hold it: a component that lives on (an active frame component, say)
    // still reaches its destroyed entity, and no cycle can form.
    for (const auto& com : coms_)
        if (auto* entityCom = dynamic_cast<AEntityCom*>(com.get())) entityCom->keepEntity(keepAlive);
    coms_.clear();
}

void GameEntity::destroyCom(const std::shared_ptr<IGameCom>& com) {
    if (!com) return;
    try {
        com->OnDestroy();
    } catch (...) {
        auto ex = std::current_exception();
        Log::Error(fmt::format("Desotry {} in {} error : {}", com->ToString(), id_, ExceptionMessage(ex)), ex);
    }
}

std::shared_ptr<IGameCom> GameEntity::NewCom(const Reflection::TypeDescriptor* componentType) {
    if (!componentType || isDestroyed_) return nullptr;
    std::shared_ptr<GameEntity> self = requireCreated();
    std::shared_ptr<IGameCom> com;
    try {
        com = componentType->Create<IGameCom>();
    } catch (...) {
        logCreateError(componentType->QualifiedName(), std::current_exception());
        return nullptr;
    }
    if (!com) {
        // No reachable default constructor, or not declared as an IGameCom.
        logCreateError(componentType->QualifiedName(), nullptr);
        return nullptr;
    }
    addAndInitCom(self, com);
    return com;
}

std::shared_ptr<IGameCom> GameEntity::AddCom(const std::shared_ptr<IGameCom>& com) {
    if (!com || isDestroyed_) return nullptr;
    addAndInitCom(requireCreated(), com);
    return com;
}

void GameEntity::addAndInitCom(const std::shared_ptr<GameEntity>& self, const std::shared_ptr<IGameCom>& com) {
    if (coms_.empty()) coms_.reserve(4); // entities mostly carry a few components
    coms_.push_back(com);
    try {
        com->OnInit(self);
    } catch (...) {
        auto ex = std::current_exception();
        Log::Error("Call OnInit() error, id=" + id_ + ", comType=" + QualifiedTypeNameOf(*com) +
                       ", error=" + ExceptionMessage(ex),
                   ex);
    }
}

void GameEntity::logCreateError(const std::type_info& type, const std::exception_ptr& ex) const {
    logCreateError(QualifiedName(type), ex);
}

void GameEntity::logCreateError(const std::string& typeName, const std::exception_ptr& ex) const {
    Log::Error("Create component error, id=" + id_ + ", comType=" + typeName, ex);
}

std::shared_ptr<IGameCom> GameEntity::GetCom(const Reflection::TypeDescriptor* componentType) const {
    if (!componentType) return nullptr;
    for (const auto& com : coms_)
        if (com && isOfType(*com, *componentType)) return com;
    return nullptr;
}

std::shared_ptr<IGameCom> GameEntity::GetOrNewCom(const Reflection::TypeDescriptor* componentType) {
    if (auto found = GetCom(componentType)) return found;
    return NewCom(componentType);
}

bool GameEntity::HasCom(const Reflection::TypeDescriptor* componentType) const {
    return GetCom(componentType) != nullptr;
}

void GameEntity::AddTag(std::string_view tag) {
    if (isDestroyed_ || tag.empty() || HasTag(tag)) return;
    tags_.emplace_back(tag);
    if (auto self = self_.lock()) GameEntities::AddTag(self, tags_.back());
}

void GameEntity::RemoveTag(std::string_view tag) {
    if (tag.empty()) return;
    auto it = std::find(tags_.begin(), tags_.end(), tag);
    if (it == tags_.end()) return;
    GameEntities::RemoveTag(this, *it);
    tags_.erase(it);
}

bool GameEntity::HasTag(std::string_view tag) const {
    return !tag.empty() && std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

std::string GameEntity::ToString() const {
    std::string text = QualifiedTypeNameOf(*this);
    text += '(';
    text += id_;
    for (const auto& com : coms_) {
        if (!com) continue;
        text += ',';
        text += ShortTypeNameOf(*com);
    }
    text += ')';
    return text;
}

} // namespace Tech::Vesk::Client::Entity
