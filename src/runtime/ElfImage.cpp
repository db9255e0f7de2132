/*
 * Finds a named section in a 64-bit little-endian ELF shared library held in memory, without
 * mapping it. FindElfSection checks the file header, then the section table, then the table of
 * names, since each step relies on offsets the one before has bounded. Its result is a view into
 * image, so it is valid no longer than those bytes.
 */
#include "runtime/ElfImage.h"

#include <elf.h>

#include <cstring>

namespace Runtime::detail {

namespace {

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
#error "the code runtime knows the ELF machine of x86-64 and AArch64 hosts only"
#endif

// Copies a structure out of the image (the bytes need not be aligned).
template <class T>
bool readAt(std::span<const uint8_t> image, uint64_t offset, T& out) {
    if (offset > image.size() || image.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, image.data() + offset, sizeof(T));
    return true;
}

bool inside(std::span<const uint8_t> image, uint64_t offset, uint64_t size) {
    // Adding offset and size could wrap around 64 bits, so size is compared with what is left
    // after offset: in 100 bytes, 20 at offset 90 do not fit.
    return offset <= image.size() && size <= image.size() - offset;
}

} // namespace

std::optional<std::span<const uint8_t>> FindElfSection(std::span<const uint8_t> image, std::string_view name,
                                                       std::string& error) {
    Elf64_Ehdr header;
    if (!readAt(image, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return error = "it is not an ELF shared object", std::nullopt;
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return error = "it is not a 64-bit little-endian ELF object", std::nullopt;
    if (header.e_type != ET_DYN) return error = "it is an ELF object but not a shared library", std::nullopt;
    if (header.e_machine != kMachine)
        return error = "it is built for another machine (ELF machine " + std::to_string(header.e_machine) + ")",
               std::nullopt;
    // Entries are read with a stride of sizeof(Elf64_Shdr), so another entry size is refused, and
    // e_shstrndx has to index the table.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum ||
        !inside(image, header.e_shoff, uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)))
        return error = "its section table is damaged or missing", std::nullopt;

    auto section = [&](uint16_t index, Elf64_Shdr& out) {
        return readAt(image, header.e_shoff + uint64_t{index} * sizeof(Elf64_Shdr), out);
    };
    Elf64_Shdr names;
    if (!section(header.e_shstrndx, names) || !inside(image, names.sh_offset, names.sh_size))
        return error = "its section names are damaged", std::nullopt;

    for (uint16_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr candidate;
        // A header whose name offset lies outside the name table is skipped, not refused, so room
        // below is at least 1.
        if (!section(i, candidate) || candidate.sh_name >= names.sh_size) continue;
        const char* text = reinterpret_cast<const char*>(image.data() + names.sh_offset + candidate.sh_name);
        const std::size_t room = names.sh_size - candidate.sh_name;
        // strnlen stops at the end of the name table even without a NUL, and comparing lengths
        // first rules out prefixes and keeps memcmp inside the table.
        if (strnlen(text, room) != name.size() || std::memcmp(text, name.data(), name.size()) != 0) continue;
        // An SHT_NOBITS section takes up no bytes in the file, so there would be no contents to
        // return.
        if (candidate.sh_type == SHT_NOBITS || !inside(image, candidate.sh_offset, candidate.sh_size))
            return error = "its section " + std::string(name) + " is damaged", std::nullopt;
        return image.subspan(candidate.sh_offset, candidate.sh_size);
    }
    return error = "it has no section " + std::string(name), std::nullopt;
}

} // namespace Runtime::detail
