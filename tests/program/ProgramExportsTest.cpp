// What tvapp shows the libraries loaded into it: the web engine's system libraries (SQLite, libxml2,
// ICU, zlib) bind to whatever the program exports under their names. A program copy they bound to
// split each library's state between two copies, gave ICU the program's empty data package, and, in
// the sanitized build, ran the engine's shared pointers through the program's type-checked code.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace program_exports {
namespace {

// The names of the symbols the program's dynamic symbol table defines (read where the section
// headers say, not the whole program).
std::vector<std::string> definedDynamicSymbols(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  auto read = [&in](uint64_t at, uint64_t size) {
    std::string bytes(size, '\0');
    in.seekg(static_cast<std::streamoff>(at));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<uint64_t>(in.gcount()) != size) bytes.clear();
    in.clear();
    return bytes;
  };
  std::vector<std::string> names;
  const std::string head = read(0, sizeof(Elf64_Ehdr));
  if (head.size() != sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  std::memcpy(&header, head.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shentsize != sizeof(Elf64_Shdr))
    return names;
  const std::string table = read(header.e_shoff, uint64_t(header.e_shnum) * sizeof(Elf64_Shdr));
  std::vector<Elf64_Shdr> sections(table.size() / sizeof(Elf64_Shdr));
  if (!sections.empty()) std::memcpy(sections.data(), table.data(), sections.size() * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& symbols : sections) {
    if (symbols.sh_type != SHT_DYNSYM || symbols.sh_entsize != sizeof(Elf64_Sym) || symbols.sh_link >= sections.size())
      continue;
    const std::string entries = read(symbols.sh_offset, symbols.sh_size);
    const std::string strings = read(sections[symbols.sh_link].sh_offset, sections[symbols.sh_link].sh_size);
    for (size_t at = 0; at + sizeof(Elf64_Sym) <= entries.size(); at += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      std::memcpy(&sym, entries.data() + at, sizeof sym);
      if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strings.size()) continue;
      names.emplace_back(strings.c_str() + sym.st_name);
    }
  }
  return names;
}

// A library's copy by its name: SQLite, libxml2, ICU (its functions carry the version, "u…_72", its
// data package is icudtNN_dat), zlib, LZMA, protobuf.
bool carriedLibrarySymbol(const std::string& name) {
  auto starts = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
  if (starts("sqlite3_") || starts("lzma_") || starts("_ZN6google8protobuf") || starts("icudt")) return true;
  if ((starts("xml") || starts("html")) && name.size() > 4 &&
      std::isupper(static_cast<unsigned char>(name[starts("xml") ? 3 : 4])))
    return true;
  if (name == "inflate" || name == "deflate" || name == "gzopen") return true;
  const size_t last = name.rfind('_');
  return (starts("u") || starts("U")) && last != std::string::npos && last + 3 == name.size() &&
         std::isdigit(static_cast<unsigned char>(name[last + 1])) &&
         std::isdigit(static_cast<unsigned char>(name[last + 2]));
}

TEST(ProgramExports, TheLibrariesItCarriesStayItsOwn) {
  const auto names = definedDynamicSymbols(testing_support::binaryDir() + "/app/tvapp");
  ASSERT_FALSE(names.empty()) << "tvapp's dynamic symbols could not be read";
  std::vector<std::string> found;
  for (const auto& name : names)
    if (carriedLibrarySymbol(name)) found.push_back(name);
#if defined(__SANITIZE_ADDRESS__)
  // The shared pointer's count code, whose type check cannot know the engine's objects.
  for (const auto& name : names)
    if (name.rfind("_ZNSt16_Sp_counted_baseILN9__gnu_cxx12_Lock_policyE2EE", 0) == 0) found.push_back(name);
#endif
  EXPECT_TRUE(found.empty()) << found.size() << " exported, the first: " << found.front();
}

}  // namespace
}  // namespace program_exports
