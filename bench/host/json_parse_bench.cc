// The host's bounded JSON parse over the shapes the page and the save files
// send: one array of many small objects (a hit mask, a save's lists), and one
// deep but allowed nesting. The parse must stay linear: a depth bound kept
// through the library's parse callback once took 1.4 s for 10,000 mask
// rectangles and 13 s for 60,000.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/json_limits.h"
#include "platform/page_calls.h"

namespace {

using namespace sorvane;

std::string mask_call(int64_t rects) {
  std::string text = R"({"command":"set_hit_mask","args":{"scale":2,"origin":{"x":0,"y":0},"rects":[)";
  for (int64_t i = 0; i < rects; ++i) {
    if (i > 0) text += ',';
    text += R"({"x":)" + std::to_string(i % 800) + R"(,"y":4,"w":10,"h":10})";
  }
  return text + "]}}";
}

void BM_ParseMaskRectangles(benchmark::State& state) {
  const std::string text = mask_call(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(parse_json_bounded(text));
  state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
  state.SetLabel(std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_ParseMaskRectangles)->Arg(10'000)->Arg(60'000)->Unit(benchmark::kMillisecond);

// The largest call the host takes, refused or parsed, never much longer than
// one pass over its bytes.
void BM_ParseLargestCall(benchmark::State& state) {
  const std::string head = R"({"command":"save_game","args":{"save":{"pad":")";
  const std::string text = head + std::string(kMaxCallBytes - head.size() - 4, 'x') + R"("}}})";
  for (auto _ : state) benchmark::DoNotOptimize(parse_json_bounded(text));
  state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ParseLargestCall)->Unit(benchmark::kMillisecond);

void BM_RefuseTooDeep(benchmark::State& state) {
  const std::string text = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  for (auto _ : state) benchmark::DoNotOptimize(parse_json_bounded(text));
}
BENCHMARK(BM_RefuseTooDeep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
