/*
 * Reads the first bytes of /proc/self/exe and compares the ELF identity, machine and type of a
 * package with them. The one-byte fields come first, because only an equal byte order lets the
 * wider fields be copied straight into native integers. Nothing of the package is run; a refusal
 * carries the text of the first check that failed.
 */
#include "updater/elf_check.h"

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>

namespace sorvane {
namespace {

Error refuse(const std::string& why) { return fail("the update is not a program for this computer: " + why); }

// A field in the header's own byte order, which check_runs_here has already
// found equal to ours.
template <class T>
T field_at(std::string_view header, size_t offset) {
  // Copied with memcpy because the header's bytes need not be aligned for T. No bounds are tested
  // here: the caller has made sure that offset + sizeof(T) fits.
  T value{};
  std::memcpy(&value, header.data() + offset, sizeof(T));
  return value;
}

// Requiring EI_NIDENT bytes, not just the four of the magic, lets callers index EI_CLASS and
// EI_DATA directly.
bool is_elf(std::string_view bytes) { return bytes.size() >= EI_NIDENT && bytes.substr(0, SELFMAG) == ELFMAG; }

}  // namespace

Status check_runs_here(std::string_view package, std::string_view own_header) {
  if (!is_elf(own_header) || own_header.size() < sizeof(Elf64_Ehdr))
    return fail("cannot read this program's own header");
  if (!is_elf(package)) return refuse("it is not an ELF executable");
  if (package[EI_CLASS] != own_header[EI_CLASS]) return refuse("it is built for another word size");
  if (package[EI_DATA] != own_header[EI_DATA]) return refuse("it is built for another byte order");
  bool wide = package[EI_CLASS] == ELFCLASS64;
  // The full header is 64 bytes for the 64-bit class and 52 for the 32-bit one, and the reads
  // below stay within that.
  if (package.size() < (wide ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr))) return refuse("its header is cut short");
  // e_type, e_machine and e_entry sit at the same offsets in both classes.
  if (field_at<uint16_t>(package, offsetof(Elf64_Ehdr, e_machine)) !=
      field_at<uint16_t>(own_header, offsetof(Elf64_Ehdr, e_machine))) {
    return refuse("it is built for another processor");
  }
  auto type = field_at<uint16_t>(package, offsetof(Elf64_Ehdr, e_type));
  uint64_t entry = wide ? field_at<uint64_t>(package, offsetof(Elf64_Ehdr, e_entry))
                        : field_at<uint32_t>(package, offsetof(Elf32_Ehdr, e_entry));
  // ET_DYN is also the type of shared libraries; the test for a zero entry turns away those with
  // no start address.
  if ((type != ET_EXEC && type != ET_DYN) || entry == 0) return refuse("it is not an executable");
  return {};
}

Result<std::string> read_own_header() {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  std::string header(kElfHeaderBytes, '\0');
  // A short read counts as a failure too, so a returned header is always kElfHeaderBytes long.
  if (!in.read(header.data(), static_cast<std::streamsize>(header.size()))) {
    return fail("cannot read this program's own header");
  }
  return header;
}

Status runs_like_this_program(std::string_view package) {
  auto own = read_own_header();
  if (!own) return fail(own.error());
  return check_runs_here(package, *own);
}

}  // namespace sorvane
