/*
 * Builds, and caches by qualified type name, the list of names made of a type and its chain of
 * base types whose short names end in "Com".
 */
#include "client/client_utils/ComUtils.h"

namespace Tech::Vesk::Client::Utils {

ComUtils::State& ComUtils::state() {
    return FacadeContext<State>::Get();
}

std::shared_ptr<const std::vector<std::string>> ComUtils::GetComIds(const Reflection::TypeDescriptor* type) {
    if (!type) return nullptr;
    auto& cache = state().idsCache;
    if (auto it = cache.find(type->QualifiedName()); it != cache.end()) return it->second;
    auto ids = std::make_shared<std::vector<std::string>>();
    ids->push_back(type->QualifiedName());
    // The walk stops at the first base without the suffix, so a matching type further up is not
    // listed.
    for (const auto* base = type->Base(); base && base->ShortName().ends_with("Com"); base = base->Base())
        ids->push_back(base->QualifiedName());
    cache.emplace(ids->front(), ids);
    return ids;
}

} // namespace Tech::Vesk::Client::Utils
