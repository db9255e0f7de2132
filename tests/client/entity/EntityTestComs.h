#pragma once
// Components and entities shared by the entity tests. Each component writes
// "<name>:<event>" to the journal, so tests can check order across entities.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/entity/AEntityCom.h"
#include "client/entity/GameEntity.h"

namespace EntityTests {

using Tech::Vesk::Client::Entity::AEntityCom;
using Tech::Vesk::Client::Entity::GameEntity;

/// Events of every test component, oldest first; cleared by the fixtures.
inline std::vector<std::string> journal;

/// A component that records its life and can be told to fail.
class ProbeCom : public AEntityCom {
public:
    explicit ProbeCom(std::string name = "probe") : name_(std::move(name)) {}

    void OnInit(const std::shared_ptr<GameEntity>& entity) override {
        AEntityCom::OnInit(entity);
        journal.push_back(name_ + ":init");
        if (onInit) onInit(*this);
        if (failInit) throw std::runtime_error("init failed");
    }
    void OnDestroy() override {
        journal.push_back(name_ + ":destroy");
        if (onDestroy) onDestroy(*this);
        if (failDestroy) throw std::runtime_error("destroy failed");
    }
    std::string ToString() const override { return "Probe(" + name_ + ")"; }

    bool failInit = false;
    bool failDestroy = false;
    std::function<void(ProbeCom&)> onInit;    // runs inside OnInit
    std::function<void(ProbeCom&)> onDestroy; // runs inside OnDestroy

private:
    std::string name_;
};

/// An interface that is not a component.
class IScorable {
public:
    virtual ~IScorable() = default;
    virtual int Score() const = 0;
};

/// A small hierarchy: BaseCom <- DerivedCom (also an IScorable); OtherCom beside them.
class BaseCom : public AEntityCom {
public:
    void OnDestroy() override { journal.push_back("base:destroy"); }
};
class DerivedCom : public BaseCom, public IScorable {
public:
    int Score() const override { return 7; }
};
class OtherCom : public AEntityCom {
public:
    void OnDestroy() override { journal.push_back("other:destroy"); }
};

/// Never registered with the type registry.
class UnregisteredCom : public AEntityCom {
public:
    void OnDestroy() override {}
};

/// Its constructor throws.
class ThrowingCom : public AEntityCom {
public:
    ThrowingCom() { throw std::runtime_error("constructor failed"); }
    void OnDestroy() override {}
};

/// Registered, but without a default constructor.
class NoDefaultCom : public AEntityCom {
public:
    explicit NoDefaultCom(int) {}
    void OnDestroy() override {}
};

/// Fails in OnDestroy and has no text form of its own.
class FailingCom : public AEntityCom {
public:
    void OnDestroy() override {
        journal.push_back("failing:destroy");
        throw std::runtime_error("boom");
    }
};

/// An entity subclass that tags itself in its constructor.
class BoardEntity : public GameEntity {
public:
    BoardEntity(std::string id, int size) : GameEntity(std::move(id)), size_(size) { AddTag("board"); }
    int Size() const { return size_; }

private:
    int size_;
};

/// An entity subclass that wrongly adds a component in its constructor.
class EagerEntity : public GameEntity {
public:
    EagerEntity() { NewCom<ProbeCom>(); }
};

} // namespace EntityTests
