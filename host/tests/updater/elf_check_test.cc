/*
 * Checks that a package is accepted only if its ELF header describes a program this computer can
 * run. The header of the running test program is the yardstick: each row passes it with a package
 * made from it, mostly with one field altered, and compares the exact refusal.
 */
#include "updater/elf_check.h"

#include <elf.h>
#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(ElfCheck, OnlyProgramsForThisComputerPass) {
  const std::string own = *read_own_header();
  // Changes one byte of a good header. The offsets 16 and 18 used below are the low bytes of the
  // type and machine fields, which is enough because the values fit in one byte.
  auto changed = [&](size_t at, char value) {
    std::string h = own + "payload";
    h[at] = value;
    return h;
  };
  auto without_entry = own;
  // Bytes 24 to 31 hold the entry address in a 64-bit ELF header; zero means there is none.
  for (size_t i = 24; i < 32; ++i) without_entry[i] = 0;
  const std::string kNotElf = "the update is not a program for this computer: it is not an ELF executable";
  struct Row {
    const char* name;
    std::string package;
    std::string error;  // empty: passes
  } rows[] = {
      {"this program's own kind", own + "payload", ""},
      {"a Windows program", "MZ\x90" + std::string(100, '\0'), kNotElf},
      {"a script", "#!/bin/sh\nexec true\n", kNotElf},
      {"empty", "", kNotElf},
      {"32-bit", changed(EI_CLASS, ELFCLASS32),
       "the update is not a program for this computer: it is built for another word size"},
      {"big-endian", changed(EI_DATA, ELFDATA2MSB),
       "the update is not a program for this computer: it is built for another byte order"},
      {"another processor", changed(18, static_cast<char>(EM_AARCH64)),
       "the update is not a program for this computer: it is built for another processor"},
      {"an object file", changed(16, ET_REL), "the update is not a program for this computer: it is not an executable"},
      {"no entry point", without_entry, "the update is not a program for this computer: it is not an executable"},
      {"cut short", own.substr(0, 40), "the update is not a program for this computer: its header is cut short"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto checked = check_runs_here(row.package, own);
    if (row.error.empty()) {
      EXPECT_TRUE(checked) << checked.error();
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error(), row.error);
    }
  }
  // The yardstick is checked too: even a good package is refused when the header to compare with
  // is not one.
  EXPECT_FALSE(check_runs_here(own, "not a header"));
}

}  // namespace
}  // namespace sorvane
