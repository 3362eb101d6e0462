// Serving cost of the embedded client: every request decompresses its file
// afresh, so the largest script module is the one to watch.
#include <benchmark/benchmark.h>

#include <string>

#include "context/asset_table.h"
#include "context/context.h"

namespace {

using namespace sorvane;

void BM_ServeLargestAsset(benchmark::State& state) {
  const AppContext context = generated_context(embedded_assets());
  std::string largest;
  size_t largest_size = 0;
  for (const AssetEntry& entry : embedded_assets().all_assets()) {
    if (entry.stored.size() > largest_size) {
      largest_size = entry.stored.size();
      largest = std::string(entry.path);
    }
  }
  size_t bytes = 0;
  for (auto _ : state) {
    auto response = serve_asset(context, largest);
    bytes += response ? response->body.size() : 0;
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetLabel(largest);
}
BENCHMARK(BM_ServeLargestAsset);

void BM_ServeOverlayPage(benchmark::State& state) {
  const AppContext context = generated_context(embedded_assets());
  for (auto _ : state) benchmark::DoNotOptimize(serve_asset(context, "/overlay.html"));
}
BENCHMARK(BM_ServeOverlayPage);

}  // namespace

BENCHMARK_MAIN();
