// Entity life: create an entity with three components, then destroy it,
// in batches of 1 and 1,000 live entities. Beside it the floor: a plain
// struct with three heap-allocated components in a std::unordered_map
// registry, doing the same calls. Reports the cost and the allocations per
// entity.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/AllocationCounter.h"
#include "client/entity/AEntityCom.h"
#include "client/entity/GameEntities.h"
#include "client/entity/GameEntity.h"

namespace {

using namespace Tech::Vesk;
using namespace Tech::Vesk::Client::Entity;

// The three components carry little data and reset it in OnDestroy, so the timing is mostly that
// of creating, attaching and destroying them.
class PosCom final : public AEntityCom {
public:
    void OnDestroy() override { x = y = 0; }
    float x = 0, y = 0;
};
class HealthCom final : public AEntityCom {
public:
    void OnDestroy() override { hp = 0; }
    int hp = 100;
};
class TagCom final : public AEntityCom {
public:
    void OnDestroy() override { kind = 0; }
    int kind = 1;
};

// Call after the timing loop, with an allocation count read just before it. The divisor is
// iterations times batch: 10 iterations of 1,000 make 10,000 entities, so 50,000 allocations would
// report 5 per entity.
void reportPerEntity(benchmark::State& state, uint64_t allocsBefore) {
    const auto entities = static_cast<double>(state.iterations() * state.range(0));
    state.counters["allocs_per_entity"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - allocsBefore) / entities);
    // The rate flag divides entities by elapsed seconds and the invert flag flips that, giving
    // seconds per entity.
    state.counters["ns_per_entity"] =
        benchmark::Counter(entities, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(entities));
}

void BM_GameEntityCreateDestroy(benchmark::State& state) {
    const auto batch = static_cast<size_t>(state.range(0));
    std::vector<std::shared_ptr<GameEntity>> live;
    // Reserved before the count is read, and clear() keeps the capacity, so growth of this vector
    // never shows up as an entity's allocation.
    live.reserve(batch);
    uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        for (size_t i = 0; i < batch; ++i) {
            auto entity = GameEntity::Create();
            entity->NewCom<PosCom>();
            entity->NewCom<HealthCom>();
            entity->NewCom<TagCom>();
            live.push_back(std::move(entity));
        }
        // Destruction starts only once the whole batch exists, so all its entities are alive
        // together. The vector's shared references last through every Destroy call and are dropped
        // by clear().
        for (auto& entity : live) entity->Destroy();
        live.clear();
    }
    reportPerEntity(state, before);
}
BENCHMARK(BM_GameEntityCreateDestroy)->Arg(1)->Arg(1000)->ArgName("batch");

// The floor: the same work without dispatcher, tags, shared ownership or
// failure guards.
struct PlainCom {
    // Components are deleted through unique_ptr<PlainCom>, which needs a virtual destructor to be
    // well defined.
    virtual ~PlainCom() = default;
    virtual void OnInit(void* owner) = 0;
    virtual void OnDestroy() = 0;
};
template <class Data>
struct PlainComOf final : PlainCom {
    void OnInit(void* entity) override { owner = entity; }
    void OnDestroy() override { data = Data{}; }
    // A plain back pointer: the entity owns its components, so it outlives them.
    void* owner = nullptr;
    Data data{};
};
struct PlainEntity {
    std::string id;
    std::vector<std::unique_ptr<PlainCom>> coms;
};

// The registry owns each entity while live holds raw pointers for the destroy pass, in place of
// the shared pointers used above.
void BM_PlainEntityFloor(benchmark::State& state) {
    const auto batch = static_cast<size_t>(state.range(0));
    std::unordered_map<std::string, std::unique_ptr<PlainEntity>> registry;
    std::vector<PlainEntity*> live;
    live.reserve(batch);
    // Runs on across batches and iterations, so no id matches one still registered. A duplicate
    // key would make emplace insert nothing, and raw could then point at a freed entity.
    uint32_t next = 0;
    uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        for (size_t i = 0; i < batch; ++i) {
            auto entity = std::make_unique<PlainEntity>();
            entity->id = "GameEntity_" + std::to_string(next++);
            // Taken before the move, because the unique_ptr is empty once the registry has the
            // entity.
            PlainEntity* raw = entity.get();
            registry.emplace(raw->id, std::move(entity));
            raw->coms.push_back(std::make_unique<PlainComOf<float>>());
            raw->coms.back()->OnInit(raw);
            raw->coms.push_back(std::make_unique<PlainComOf<int>>());
            raw->coms.back()->OnInit(raw);
            raw->coms.push_back(std::make_unique<PlainComOf<long>>());
            raw->coms.back()->OnInit(raw);
            live.push_back(raw);
        }
        for (PlainEntity* entity : live) {
            for (auto& com : entity->coms) com->OnDestroy();
            // Erasing frees the entity and its components, so OnDestroy has to run first. The
            // pointer left in live dangles until clear() and is not read again.
            registry.erase(entity->id);
        }
        live.clear();
    }
    reportPerEntity(state, before);
}
BENCHMARK(BM_PlainEntityFloor)->Arg(1)->Arg(1000)->ArgName("batch");

} // namespace

BENCHMARK_MAIN();
