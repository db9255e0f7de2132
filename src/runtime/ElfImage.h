#pragma once
// Reading a shared object's sections from its bytes, before anything maps
// it. The bytes have passed the signature check, but a module built for
// another machine, or cut short before signing, must still be refused with
// a reason rather than read out of bounds. Not part of the public interface.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Runtime::detail {

/// The contents of the section named `name` of the ELF shared object in
/// `image`; nothing, with the reason in `error`, when `image` is not a
/// shared object for this machine, is damaged, or has no such section.
std::optional<std::span<const uint8_t>> FindElfSection(std::span<const uint8_t> image, std::string_view name,
                                                       std::string& error);

} // namespace Runtime::detail
