// save.json load: any bytes in save.json end in that save or the backup,
// and whatever loads can be saved again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/save_store.h"
#include "platform/fake/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = "/data/app.sorvane.cafe";
  sorvane::testing::MemoryFiles files;
  files.put(dir + "/save.json", std::string(reinterpret_cast<const char*>(data), size));
  files.put(dir + "/save.bak1.json", R"({"backup":true})");
  auto loaded = sorvane::load_game(files, dir);
  if (!loaded || !loaded->save || !loaded->save->is_object()) std::abort();
  if (!sorvane::save_game(files, dir, *loaded->save)) std::abort();
  return 0;
}
